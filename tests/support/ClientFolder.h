#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace TestSupport {

// The client.cfg text of a client with these values (an empty value leaves its line out).
inline QByteArray clientCfg(const QString &machineID, const QString &user = QString(), const QString &team = QString())
{
    QByteArray text = "[settings]\n";
    if (!user.isEmpty())
        text += "username=" + user.toUtf8() + "\n";
    if (!team.isEmpty())
        text += "team=" + team.toUtf8() + "\n";
    if (!machineID.isEmpty())
        text += "machineid=" + machineID.toUtf8() + "\n";
    return text;
}

// Writes a client folder as the client leaves it: `folder`/client.cfg with `cfg` and, unless
// `unitinfo` is null, `folder`/unitinfo.txt with `unitinfo`. Returns the path of client.cfg,
// or an empty text when a file could not be written.
inline QString writeClientFolder(const QString &folder, const QByteArray &cfg,
                                 const QByteArray &unitinfo = QByteArray())
{
    if (!QDir().mkpath(folder))
        return QString();
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };
    const QString cfgPath = folder + QStringLiteral("/client.cfg");
    if (!write(cfgPath, cfg))
        return QString();
    if (!unitinfo.isNull() && !write(folder + QStringLiteral("/unitinfo.txt"), unitinfo))
        return QString();
    return cfgPath;
}

} // namespace TestSupport
