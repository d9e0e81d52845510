#pragma once

#include <QString>
#include <optional>

// The running program's version and the "Version " first line of its two settings files.
namespace Version {

// "1.7.0".
QString text();
// "Version 170": the three parts in decimal without separators.
QString fileLine();
// The number the first line of a settings file gives after the first "Version " (letter
// case ignored), or std::nullopt when the line has no "Version ".
std::optional<double> numberInLine(const QString &line);
// The number fileLine() carries (170).
double fileNumber();

} // namespace Version
