#include "state/MainWindowFrame.h"

#include <algorithm>
#include <limits>

namespace MainWindowFrame {

namespace {
// Values from a damaged preference file may lie anywhere in the 32-bit range: compute in
// 64 bits and keep the results in range.
int saturated(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
} // namespace

Placement place(const Frame &stored, const QSize &screen)
{
    Frame f = stored;
    if (screen.width() < f.left)
        f.left = saturated(qint64(screen.width()) - f.width);
    if (f.left < 0)
        f.left = saturated((qint64(screen.width()) - f.width) / 2); // centred, fraction dropped
    if (screen.height() < f.top)
        f.top = saturated(qint64(screen.height()) - f.height);
    if (f.top < MinimumTop)
        f.top = MinimumTop;

    Placement p;
    p.corrected = f;
    auto applied = [](int value) { return std::min(value, MaximumCoordinate); };
    if (f.top > 0)
        p.top = applied(f.top);
    if (f.width > 0)
        p.width = applied(f.width);
    if (f.height > 0)
        p.height = applied(f.height);
    if (f.left > 0)
        p.left = applied(f.left);
    return p;
}

std::optional<int> sortColumn(int storedColumn, int columnCount)
{
    if (columnCount <= 0)
        return std::nullopt;
    if (storedColumn < 0)
        return -1; // no visible column carried the sort: the list keeps its own
    return std::min(storedColumn, columnCount - 1);
}

double opacity(int transparencyValue)
{
    const int v = std::clamp(transparencyValue, 0, 180);
    return 1.0 - v / 255.0;
}

} // namespace MainWindowFrame
