#pragma once

#include <QString>

namespace Paths {

// The user's preferences folder ($XDG_CONFIG_HOME, by default ~/.config).
QString preferencesFolder();
// The user's runtime folder ($XDG_RUNTIME_DIR), for the program's local socket.
QString runtimeFolder();

inline constexpr auto PrefsFileName = "ProteinSentinel.prefs";
inline constexpr auto StatisticsFileName = "ProteinSentinel.statistics";

QString prefsFile();
QString statisticsFile();

} // namespace Paths
