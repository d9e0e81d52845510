#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

// The tray's form of the tile. A tray icon is 16 to 32 pixels: the tile's panel of text
// lines cannot be read there. The tray shows the program icon with the progress the tile
// shows (in mode 2 the highest of all clients) as a ring along its rim and, where there is
// room, as a number in its middle; the tile's lines go into the tooltip. Plain functions of
// their inputs: tests inspect the images.
namespace TrayIconRenderer {

// Below this size the icon holds the ring only (a number would be a smudge).
inline constexpr int MinimumNumberSize = 20;
// Nor is a number drawn whose type would be smaller than this (in pixels) to fit the disc:
// "100" at 22 pixels; the ring alone shows it there.
inline constexpr int MinimumNumberPixels = 8;
inline constexpr QRgb RingColour = 0xFF6BE05A;  // the done part
inline constexpr QRgb TrackColour = 0xFF5E6673; // the rest of the ring
inline constexpr QRgb DiscColour = 0xFF142A4C;  // behind the number
inline constexpr QRgb NumberColour = 0xFFFFFFFF;

// What the tray shows beside the program icon.
struct Badge
{
    std::optional<int> percent; // none: the plain program icon
    QStringList lines;          // the tooltip's lines below the program's name
    bool operator==(const Badge &other) const = default;
};

// The ring's thickness at a size.
int ringWidth(int size);

// The program icon at size x size pixels with the badge's progress (0 to 100; values
// outside are brought into range). Without a progress: the plain icon, scaled.
QImage render(const QImage &plainIcon, int size, std::optional<int> percent);

// An icon that draws itself with render() at whatever size it is asked for.
QIcon icon(const QImage &plainIcon, std::optional<int> percent);

// Mode 1's badge: one local client's whole percent (DockIconRenderer::progressValue, as the
// status line takes it) on the icon, and the same figure in its tooltip line ("Client 1: 99 %").
Badge localClientBadge(const QString &machineID, int percent);

// Mode 2's tooltip lines: each of the tile's lines with the computer name of the client it
// stands for ("1. 80 % – rechner"), the names in the tile's order (the rows of
// ProgressTally::topRows); a line without a name stays as it is.
QStringList allClientsLines(const QStringList &computerNames, const QStringList &tileLines);

// The tooltip: the program's name, then one line each. Lines are shown as written: markup
// in them (a peer's computer name) is escaped, never rendered.
QString toolTip(const QStringList &lines);

} // namespace TrayIconRenderer
