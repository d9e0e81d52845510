#pragma once

#include "support/ClientFolder.h"
#include "support/PrefsFile.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

namespace TestSupport {

// The folders of a program a test starts: `base`/client with one client's files,
// `base`/config with a preference file naming that client (main window hidden, the given
// group and port, sending every minute) and `base`/runtime for the program alone.
struct ProgramHome
{
    QString base;

    // Returns false when a file or folder could not be made.
    bool write(const QString &id, const QString &group, const QString &port, const QByteArray &cfg,
               const QByteArray &unitinfo) const
    {
        const QString cfgPath = writeClientFolder(base + QStringLiteral("/client"), cfg, unitinfo);
        if (cfgPath.isEmpty() || !QDir().mkpath(base + QStringLiteral("/config")) ||
            !QDir().mkpath(base + QStringLiteral("/runtime")))
            return false;
        QFile prefs(base + QStringLiteral("/config/ProteinSentinel.prefs"));
        const QByteArray text = hiddenMainPrefs(id, 1, group, port, {cfgPath});
        return prefs.open(QIODevice::WriteOnly | QIODevice::Truncate) && prefs.write(text) == text.size() &&
               QFile::setPermissions(base + QStringLiteral("/runtime"),
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The caller's environment pointed at these folders, offscreen.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), base + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), base + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }
};

} // namespace TestSupport
