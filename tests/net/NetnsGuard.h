#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

// Socket tests must never reach this machine's real network. They run inside a private network
// namespace (scripts/netns.sh, or namespaces a test made itself), and fail outside one.
namespace NetnsGuard {

// The interfaces of the current network namespace (from /proc, which follows the namespace;
// /sys/class/net shows the namespace sysfs was mounted in).
inline QStringList interfaces()
{
    QFile f(QStringLiteral("/proc/self/net/dev"));
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<unreadable /proc/self/net/dev>")};
    QStringList names;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QByteArray name = lines.at(i).split(':').value(0).trimmed();
        if (!name.isEmpty())
            names << QString::fromLatin1(name);
    }
    return names;
}

// Empty when this process is in a private namespace: only the loopback, plus the veth ends
// that the tests create (named "psv...").
inline QString whyNotPrivate()
{
    const QStringList names = interfaces();
    QStringList foreign;
    for (const QString &n : names)
        if (n != QLatin1String("lo") && !n.startsWith(QLatin1String("psv")))
            foreign << n;
    if (foreign.isEmpty())
        return {};
    return QStringLiteral("not inside a private network namespace (interfaces: %1); run through "
                          "scripts/netns.sh")
        .arg(names.join(QLatin1String(", ")));
}

} // namespace NetnsGuard
