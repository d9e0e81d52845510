#pragma once

#include "platform/TextIO.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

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

// The variables that name the locale (LC_ALL, LC_TIME, LANG) as one test sets them (an empty
// value unsets one), put back as they were found when the test ends.
class LocaleVariables
{
public:
    LocaleVariables(const QByteArray &all, const QByteArray &time, const QByteArray &lang)
    {
        const QByteArray values[Count] = {all, time, lang};
        for (int i = 0; i < Count; ++i) {
            if (qEnvironmentVariableIsSet(Names[i]))
                m_found[i] = qgetenv(Names[i]);
            set(Names[i], values[i]);
        }
    }
    ~LocaleVariables()
    {
        for (int i = 0; i < Count; ++i)
            set(Names[i], m_found[i]);
    }
    LocaleVariables(const LocaleVariables &) = delete;
    LocaleVariables &operator=(const LocaleVariables &) = delete;

private:
    static constexpr int Count = 3;
    static constexpr const char *Names[Count] = {"LC_ALL", "LC_TIME", "LANG"};
    static void set(const char *name, const std::optional<QByteArray> &value)
    {
        if (value && !value->isEmpty())
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    std::optional<QByteArray> m_found[Count];
};

// A whole file as a test reads it back (any kind of file, through Qt): false, and nothing,
// when it cannot be read.
inline bool readFile(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    const bool ok = file.open(QIODevice::ReadOnly);
    QByteArray all = ok ? file.readAll() : QByteArray();
    const bool read = ok && file.error() == QFileDevice::NoError;
    if (bytes)
        *bytes = read ? all : QByteArray();
    return read;
}
// The same as text, decoded as the program decodes its files.
inline bool readTextFile(const QString &path, QString *text)
{
    QByteArray bytes;
    const bool read = readFile(path, &bytes);
    if (text)
        *text = read ? TextIO::decode(bytes) : QString();
    return read;
}

// Rewrites a file in place, as cp copies over an existing file: the same file (its inode)
// with these bytes. False when it could not be written.
inline bool rewriteInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace TestSupport
