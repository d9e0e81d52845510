#pragma once

#include <QSize>
#include <optional>

// The main window's frame rules: where a stored frame is put back on the screen, which
// stored sort column the list can show, and how the stored transparency becomes the
// window's opacity. Plain functions; the main window applies what they return.
namespace MainWindowFrame {

// The window's top, left, width and height in screen pixels; 0 means "not set".
struct Frame
{
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Frame &) const = default;
};

inline constexpr int MinimumTop = 44;
// Applied values are at most this (the window's largest size; a damaged file's huge
// values stay within what a window can take).
inline constexpr int MaximumCoordinate = 32000;

struct Placement
{
    // The stored values after the screen corrections (written back into the preferences).
    Frame corrected;
    // What is applied to the window, in this order: top, width, height, left. A value
    // that is not applied leaves the window's own value.
    std::optional<int> top, width, height, left;
};

// A left edge beyond the screen's width moves the window so that its stored width ends at
// the screen's right edge, a negative left edge centres it, a top beyond the screen's
// height moves the window so that its stored height ends at the screen's bottom edge, and
// a top below 44 becomes 44. Only values greater than 0 are applied.
Placement place(const Frame &stored, const QSize &screen);

// The stored sort column the visible list can show: a column at or beyond the column
// count becomes the last column; a negative one (no visible column carried the sort) stays -1. std::nullopt when the
// list has no column at all (the stored value is then kept).
std::optional<int> sortColumn(int storedColumn, int columnCount);

// The stored transparency 0..180 as the window's opacity (0 is opaque; values outside
// the range count as the nearest end).
double opacity(int transparencyValue);

} // namespace MainWindowFrame
