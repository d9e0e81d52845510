#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class TextTable;

// The rules and the drawing of the progress panel laid over the program's tile. Plain
// functions of their inputs: App::DrawDockIcon feeds them from the shared state and hands
// the result to the tile; tests inspect the images they return.
namespace DockIconRenderer {

inline constexpr int TileSize = 128;
inline constexpr int TextSize = 20;  // pixels
inline constexpr int BoxRight = 125; // every box ends here
inline constexpr int BoxHeight = 34;
inline constexpr int FirstBoxTop = 10;
inline constexpr int LineSpacing = 24;  // boxes of adjacent lines overlap by 10 pixels
inline constexpr int TextTopOffset = 5; // text top is 5 pixels below its box top
inline constexpr int ArcSize = 20;      // width and height of the corner arcs
inline constexpr int MaxLines = 3;
inline constexpr QRgb BoxColour = 0xFFE3ECF7; // RGB 227, 236, 247
inline constexpr QRgb TextColour = 0xFF000000;

// The three highest progress values of the all-clients table and how many real rows it has.
struct Progress
{
    qint32 max1 = 0;
    qint32 max2 = 0;
    qint32 max3 = 0;
    int count = 0;
};

// The progress of one FcaProgress text as a whole percent, by the client list's rule
// (ClientListRules::shownProgress and progressPercent): a value above 100 counts as 100, one
// below 0 as 0, any other the number before its " %" ending cut to a whole number, as the list's
// bar and status line take it (99.95 % is 99); "?" gives 0.
qint32 progressValue(const QString &progressText);
// One pass over the real rows of the table; equal values keep their places (80, 80, 45).
Progress highestProgress(const TextTable &foldingClientArray);

// What one drawing shows: the lines from the panel line firstLine (0 = the top line)
// downward, one box and one text each.
struct Overlay
{
    int firstLine = 0;
    QStringList texts;
    bool isEmpty() const { return texts.isEmpty(); }
    bool operator==(const Overlay &other) const = default;
};

// Mode 1: one box, on line 1 for machine ID "1" and on line 2 for "2"; empty otherwise. The
// box shows the progress as the list shows it (ClientListRules::shownProgress: "120 %" as
// "100 %", any text within 0..100 as it came).
Overlay localOverlay(const QString &machineID, const QString &progressText);
// Mode 2: "1. 80 %", "2. 80 %", "3. 45 %", as many lines as the table has rows, at most three.
Overlay allClientsOverlay(const Progress &progress);
// Mode 2's change key: the three values' decimal texts joined, "/" and the number of lines
// ("4500/1"); empty when no client is known.
QString allClientsKey(const Progress &progress);

// The panel's geometry for an overlay.
struct Layout
{
    int textWidth = 0;         // W: the width of the first line's text
    QList<QRect> boxes;        // one per line
    QList<QPoint> textOrigins; // left edge and baseline of each line's text
};
QFont font();
Layout layout(const Overlay &overlay);

// The overlay alone: a transparent 128 x 128 picture holding the boxes and their texts
// (nothing outside the boxes, as if masked by a picture of the boxes in black).
QImage renderOverlay(const Overlay &overlay);
// The tile: the plain icon (scaled to 128 x 128; transparent when there is none) with
// the overlay drawn over it.
QImage renderTile(const QImage &plainIcon, const Overlay &overlay);

// The change rule of one call. State is the pair kept in the shared state between calls.
struct State
{
    QString lastString; // the change key of the overlay drawn last
    bool clear = false; // the plain tile was put back in mode 0 and nothing drawn since
};
enum class Action { None, Restore, Draw };
struct Decision
{
    Action action = Action::None;
    Overlay overlay; // for Draw
};
// Decides what a call in the given mode does and updates the state.
Decision decide(int mode, const QString &machineID, const QString &progressText, const Progress &progress,
                State &state);

} // namespace DockIconRenderer
