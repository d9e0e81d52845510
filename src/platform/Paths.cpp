#include "platform/Paths.h"

#include "platform/FileNames.h"

#include <QStandardPaths>

namespace Paths {

namespace {

// A folder named by the environment, as the bytes stand there (a name that is not UTF-8
// names the same folder); empty when the variable is unset or not an absolute path, which
// the desktop's rules say to pass over. Trailing slashes are dropped, so that names joined
// to it read plainly.
QString folderFromEnvironment(const char *variable, const QByteArray &below = {})
{
    QByteArray path = qgetenv(variable);
    if (!path.startsWith('/'))
        return {};
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    if (!below.isEmpty())
        path += (path.endsWith('/') ? "" : "/") + below;
    return FileNames::fromBytes(path);
}

} // namespace

QString inFolder(const QString &folder, const QString &name)
{
    return folder + (folder.endsWith(u'/') ? QString() : QStringLiteral("/")) + name;
}

QString preferencesFolder()
{
    QString folder = folderFromEnvironment("XDG_CONFIG_HOME");
    if (folder.isEmpty())
        folder = folderFromEnvironment("HOME", ".config");
    return folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) : folder;
}

QString runtimeFolder()
{
    const QString folder = folderFromEnvironment("XDG_RUNTIME_DIR");
    return folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : folder;
}

QString prefsFile()
{
    return inFolder(preferencesFolder(), QLatin1String(PrefsFileName));
}
QString statisticsFile()
{
    return inFolder(preferencesFolder(), QLatin1String(StatisticsFileName));
}

} // namespace Paths
