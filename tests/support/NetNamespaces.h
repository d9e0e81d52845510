#pragma once

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <unistd.h>

namespace TestSupport {

// Runs `ip` with these arguments. False, with the reason in *error, when it failed.
inline bool ip(const QStringList &args, QString *error = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("ip %1: %2").arg(args.join(u' '), QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

// The named network namespaces of one test (root only): each name starts with the test's tag
// and process ID, so that namespaces a killed run left behind are recognised and removed by
// the next run. All are removed when this goes.
class NetNamespaces
{
public:
    explicit NetNamespaces(const QString &tag) : m_tag(tag), m_prefix(tag + QString::number(::getpid())) {}
    ~NetNamespaces() { removeAll(); }
    NetNamespaces(const NetNamespaces &) = delete;
    NetNamespaces &operator=(const NetNamespaces &) = delete;

    // The full name of a namespace of this test.
    QString name(const QString &suffix) const { return m_prefix + suffix; }

    // Makes a namespace with its loopback up.
    bool make(const QString &ns, QString *error)
    {
        if (!ip({QStringLiteral("netns"), QStringLiteral("add"), ns}, error))
            return false;
        m_made << ns;
        return ip({QStringLiteral("-n"), ns, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
                   QStringLiteral("up")},
                  error);
    }

    // Removes the namespaces of earlier runs of this test whose process is gone.
    void removeStale() const
    {
        const QStringList entries = QDir(QStringLiteral("/run/netns")).entryList(QDir::Files | QDir::System);
        for (const QString &ns : entries) {
            if (!ns.startsWith(m_tag))
                continue;
            const QString pid = ns.mid(m_tag.size()).section(QRegularExpression(QStringLiteral("[^0-9]")), 0, 0);
            if (!pid.isEmpty() && !QFileInfo::exists(QStringLiteral("/proc/") + pid))
                ip({QStringLiteral("netns"), QStringLiteral("del"), ns});
        }
    }

    void removeAll()
    {
        for (const QString &ns : std::as_const(m_made))
            ip({QStringLiteral("netns"), QStringLiteral("del"), ns});
        m_made.clear();
    }

private:
    QString m_tag;
    QString m_prefix;
    QStringList m_made;
};

} // namespace TestSupport
