/*
 * Each Prefs function here returns at once: reading gives a default ReadResult, writing returns
 * true, and the ID and parsed config are empty.
 */
#include "app/Prefs.h"
namespace Prefs {
ReadResult ReadPrefs(const QString &) { return {}; }
bool WritePrefs(const QString &, QString *) { return true; }
QString CalculateID() { return {}; }
void addLocalClientFromConfig(const QString &) {}
ClientConfig parseClientConfig(const QString &) { return {}; }
}
