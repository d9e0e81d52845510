/*
 * Reads and writes numbers by hand rather than through the locale. Val scans a leading decimal
 * number, and the saturating conversions clamp doubles into integer ranges. Format first reads its
 * pattern into a prefix, counts of required and optional digits, a grouping flag and a suffix. It
 * then rounds the value to the pattern's decimals and assembles the text.
 */
#include "platform/Numbers.h"

#include <cmath>
#include <limits>

namespace Numbers {

double Val(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    double value = 0;
    bool anyDigit = false;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        value = value * 10 + (text[i].unicode() - u'0');
        anyDigit = true;
        ++i;
    }
    // Digits after the point alone count as a number (".5" gives 0.5); an exponent is not read, so
    // "1e5" gives 1.
    if (i < n && text[i] == u'.') {
        ++i;
        double scale = 0.1;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            value += (text[i].unicode() - u'0') * scale;
            scale /= 10;
            anyDigit = true;
            ++i;
        }
    }
    if (!anyDigit)
        return 0;
    return negative ? -value : value;
}

template <typename Int> static Int saturate(double value)
{
    if (std::isnan(value))
        return 0;
    // The double of qint64's maximum rounds up to 2^63, which a qint64 cannot hold, so equality
    // must clamp too.
    if (value >= double(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    if (value <= double(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    // Truncates toward zero: 2.9 gives 2, -2.9 gives -2.
    return Int(value);
}

qint32 toInt32(double value)
{
    return saturate<qint32>(value);
}
qint64 toInt64(double value)
{
    return saturate<qint64>(value);
}

QString Format(double value, QStringView pattern, Marks marks)
{
    const QChar groupMark = marks == Marks::German ? u'.' : u',';
    const QChar decimalMark = marks == Marks::German ? u',' : u'.';

    // Split the pattern into the text before the number, the number's placeholders
    // and the text after it. Literal characters between placeholders go after.
    // Integer part: every position from the first "0" to the decimal mark is required
    // ("0#" writes 7 as "07", "#0" as "7"). Decimals: up to the last "0" are required.
    QString prefix, suffix;
    int minInt = 0, minDec = 0, maxDec = 0;
    bool grouping = false, seenPlaceholder = false, inDecimals = false, requiredFromHere = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\\') {
            if (i + 1 < pattern.size())
                (seenPlaceholder ? suffix : prefix) += pattern[++i];
            continue;
        }
        if (c == u'#' || c == u'0') {
            seenPlaceholder = true;
            if (inDecimals) {
                ++maxDec;
                if (c == u'0')
                    minDec = maxDec;
            } else {
                // Example: "#0.0#" gives minInt 1, maxDec 2 and minDec 1.
                requiredFromHere = requiredFromHere || c == u'0';
                if (requiredFromHere)
                    ++minInt;
            }
            continue;
        }
        if (c == u'.' && !inDecimals) {
            inDecimals = true;
            seenPlaceholder = true;
            continue;
        }
        if (c == u',' && !inDecimals) {
            grouping = true;
            continue;
        }
        (seenPlaceholder ? suffix : prefix) += c;
    }

    if (!std::isfinite(value))
        value = 0;
    const bool negative = value < 0;
    double magnitude = std::fabs(value);
    const double scale = std::pow(10.0, maxDec);
    double rounded = std::round(magnitude * scale);
    QString digits;
    // Below 9e15 a qint64 holds the rounded value exactly; larger values are written by the double
    // formatter with no decimals.
    if (rounded < 9.0e15) {
        digits = QString::number(qint64(rounded));
    } else {
        digits = QString::number(rounded, 'f', 0);
    }
    // Padding keeps one integer digit: 0.05 with two decimals rounds to 5, is padded to "005", and
    // splits into "0" and "05".
    while (digits.size() < maxDec + 1)
        digits.prepend(u'0');
    QString intPart = digits.left(digits.size() - maxDec);
    QString decPart = digits.right(maxDec);
    // Drop leading zeros of the integer part down to the required digits (at least one).
    const int keep = std::max(1, minInt);
    while (intPart.size() > keep && intPart.front() == u'0')
        intPart.remove(0, 1);
    while (intPart.size() < minInt)
        intPart.prepend(u'0');
    // Pattern "0.0#" on 1.5 gives decimals "50", chopped to "5".
    while (decPart.size() > minDec && decPart.endsWith(u'0'))
        decPart.chop(1);
    if (grouping) {
        // Marks go in from the right: "1234567" takes them at positions 4 and then 1, giving
        // "1.234.567" with German marks.
        for (qsizetype pos = intPart.size() - 3; pos > 0; pos -= 3)
            intPart.insert(pos, groupMark);
    }
    // A negative value that rounds to zero, as -0.004 under "0.00", prints without a minus.
    const bool isZero = rounded == 0;
    QString out = prefix;
    if (negative && !isZero)
        out += u'-';
    out += intPart;
    if (!decPart.isEmpty()) {
        out += decimalMark;
        out += decPart;
    }
    out += suffix;
    return out;
}

} // namespace Numbers
