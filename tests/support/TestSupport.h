#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace TestSupport {

// The network interfaces of this process's network namespace (/proc/net/dev shows the
// namespace of the reader; /sys/class/net shows the one sysfs was mounted in).
inline QStringList networkInterfaces()
{
    QFile f(QStringLiteral("/proc/net/dev"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            names.append(QString::fromLatin1(line.left(colon).trimmed()));
    }
    return names;
}

// True inside a private network namespace: loopback is the only interface.
inline bool insidePrivateNetns()
{
    return networkInterfaces() == QStringList{QStringLiteral("lo")};
}

// A private preferences folder for one test ($XDG_CONFIG_HOME points at it).
class TempConfig
{
public:
    TempConfig() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path())); }
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace TestSupport
