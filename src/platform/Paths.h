#pragma once

#include <QString>

namespace Paths {

// The user's preferences folder ($XDG_CONFIG_HOME, by default ~/.config).
QString preferencesFolder();

inline constexpr auto PrefsFileName = "ProteinSentinel.prefs";
inline constexpr auto StatisticsFileName = "ProteinSentinel.statistics";

QString prefsFile();
QString statisticsFile();

} // namespace Paths
