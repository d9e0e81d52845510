#pragma once

#include <QString>
#include <QtGlobal>

namespace Paths {

// The user's preferences folder ($XDG_CONFIG_HOME, by default ~/.config), as a path that
// keeps the bytes the environment gives (FileNames). Not made when it is missing.
QString preferencesFolder();
// The user's runtime folder ($XDG_RUNTIME_DIR), for the program's local socket, the same way.
QString runtimeFolder();

inline constexpr auto PrefsFileName = "ProteinSentinel.prefs";
inline constexpr auto StatisticsFileName = "ProteinSentinel.statistics";

// The largest preference or statistics file that is read (and kept aside as ".unread").
// Real ones are far smaller: a client path is a line of some hundred bytes, so 16 MiB holds
// tens of thousands of them; a work unit takes about 60 bytes of the statistics file, so
// 16 MiB holds a quarter of a million units, decades of a busy computer. The limit only keeps
// a link to an endless device or a runaway file from filling the memory.
inline constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

// A name in a folder, joined as text (no cleaning of "." or ".." as QDir does: the system
// resolves the path as it stands).
QString inFolder(const QString &folder, const QString &name);

QString prefsFile();
QString statisticsFile();

} // namespace Paths
