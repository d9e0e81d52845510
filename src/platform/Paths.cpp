#include "platform/Paths.h"

#include <QDir>
#include <QStandardPaths>

namespace Paths {

QString preferencesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString runtimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString prefsFile()
{
    return QDir(preferencesFolder()).filePath(QLatin1String(PrefsFileName));
}
QString statisticsFile()
{
    return QDir(preferencesFolder()).filePath(QLatin1String(StatisticsFileName));
}

} // namespace Paths
