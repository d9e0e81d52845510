#pragma once

#include <QString>
#include <QStringView>

// Reading and writing numbers in texts.
namespace Numbers {

// The number at the start of a text: optional leading blanks, optional sign,
// digits, optional "." and digits. Anything else (empty text included) gives 0.
double Val(QStringView text);

// Conversions that saturate at the integer's limits; NaN gives 0.
qint32 toInt32(double value);
qint64 toInt64(double value);

// Val followed by a saturating conversion.
inline qint32 ValInt(QStringView text)
{
    return toInt32(Val(text));
}

// The plain decimal text of an integer (digits, a minus sign when negative).
inline QString Str(qint64 value)
{
    return QString::number(value);
}

enum class Marks {
    German, // "." groups thousands, "," is the decimal mark: for the user's eyes
    Record, // "," groups thousands, "." is the decimal mark: for texts in files and records
};

// Formats a number by a pattern: "#" optional digit, "0" required digit,
// "," asks for grouping by thousands, "." places the decimal mark, a backslash
// makes the next character literal, every other character stands as it is.
// The pattern "#" writes 0 as "0".
QString Format(double value, QStringView pattern, Marks marks = Marks::German);

} // namespace Numbers
