/*
 * Converts between local wall-clock fields and seconds since 1904, treating the fields as UTC so
 * no time-zone rule shifts them. While tests hold a fixed "now", every reader here, including the
 * steady milliseconds, derives from it.
 */
#include "platform/Clock.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace {
// When set, it replaces the system clock for every reader here.
std::optional<qint64> g_fixedNow;
}

namespace Clock {

qint64 totalSecondsFromFields(const QDate &date, const QTime &time)
{
    // An invalid time counts as midnight; 1970-01-01 00:00 gives 0 + 2082844800.
    const QDateTime asUtc(date, time.isValid() ? time : QTime(0, 0), Qt::UTC);
    return asUtc.toSecsSinceEpoch() + EpochOffset1904;
}

qint64 totalSecondsFromLocal(const QDateTime &local)
{
    return totalSecondsFromFields(local.date(), local.time());
}

qint64 nowTotalSeconds()
{
    if (g_fixedNow)
        return *g_fixedNow;
    return totalSecondsFromLocal(QDateTime::currentDateTime());
}

QDateTime nowLocal()
{
    if (g_fixedNow) {
        // The fixed fields are relabelled as local time, not converted.
        const QDateTime f = fieldsFromTotalSeconds(double(*g_fixedNow));
        return QDateTime(f.date(), f.time(), Qt::LocalTime);
    }
    return QDateTime::currentDateTime();
}

qint64 steadyMilliseconds()
{
    // Follows the fixed seconds, so advance() moves intervals as well.
    if (g_fixedNow)
        return *g_fixedNow * 1000;
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void setFixedNow(std::optional<qint64> totalSeconds)
{
    g_fixedNow = totalSeconds;
}

void advance(qint64 seconds)
{
    if (g_fixedNow)
        *g_fixedNow += seconds;
}

QDateTime fieldsFromTotalSeconds(double totalSeconds)
{
    // Keep the value inside what QDateTime can represent; NaN counts as 0.
    constexpr double limit = 1.0e14;
    if (!std::isfinite(totalSeconds))
        totalSeconds = 0;
    totalSeconds = std::clamp(totalSeconds, -limit, limit);
    // Floor, not truncation: -0.5 becomes -1, the second it lies in.
    const qint64 whole = qint64(std::floor(totalSeconds));
    return QDateTime::fromSecsSinceEpoch(whole - EpochOffset1904, Qt::UTC);
}

} // namespace Clock
