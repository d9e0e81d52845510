#include "platform/FileNames.h"

namespace FileNames {

namespace {

constexpr char16_t CarriedFirst = 0xDC80;
constexpr char16_t CarriedLast = 0xDCFF;

bool isContinuation(uchar b, uchar low = 0x80, uchar high = 0xBF)
{
    return b >= low && b <= high;
}

// The length of the valid UTF-8 sequence at `at` (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0 when the byte there does not start one.
int validSequenceLength(const QByteArray &bytes, qsizetype at)
{
    const qsizetype left = bytes.size() - at;
    const auto b = [&](qsizetype k) { return uchar(bytes[at + k]); };
    const uchar first = b(0);
    if (first < 0x80)
        return 1;
    if (first >= 0xC2 && first <= 0xDF)
        return left >= 2 && isContinuation(b(1)) ? 2 : 0;
    if (first >= 0xE0 && first <= 0xEF) {
        const uchar low = first == 0xE0 ? 0xA0 : 0x80;
        const uchar high = first == 0xED ? 0x9F : 0xBF;
        return left >= 3 && isContinuation(b(1), low, high) && isContinuation(b(2)) ? 3 : 0;
    }
    if (first >= 0xF0 && first <= 0xF4) {
        const uchar low = first == 0xF0 ? 0x90 : 0x80;
        const uchar high = first == 0xF4 ? 0x8F : 0xBF;
        return left >= 4 && isContinuation(b(1), low, high) && isContinuation(b(2)) && isContinuation(b(3)) ? 4 : 0;
    }
    return 0;
}

// A carried byte: a low surrogate of the carried range that is not the second half of a pair.
bool isCarried(QStringView path, qsizetype i)
{
    const char16_t c = path[i].unicode();
    return c >= CarriedFirst && c <= CarriedLast && !(i > 0 && path[i - 1].isHighSurrogate());
}

} // namespace

QString fromBytes(const QByteArray &bytes)
{
    QString path;
    path.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int n = validSequenceLength(bytes, i);
        if (n == 0) {
            path.append(QChar(char16_t(0xDC00 + uchar(bytes[i]))));
            ++i;
        } else {
            // Decoded here, not by a text decoder: one would drop U+FEFF (EF BB BF) as a
            // byte order mark, and the path would name another file.
            char32_t c = n == 1 ? uchar(bytes[i]) : uchar(bytes[i]) & (0xFF >> (n + 1));
            for (int k = 1; k < n; ++k)
                c = (c << 6) | (uchar(bytes[i + k]) & 0x3F);
            path.append(QChar::fromUcs4(c));
            i += n;
        }
    }
    return path;
}

QByteArray toBytes(const QString &path)
{
    const QStringView view(path);
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < view.size(); ++i) {
        if (!isCarried(view, i))
            continue;
        bytes += view.sliced(runStart, i - runStart).toUtf8();
        bytes += char(view[i].unicode() - 0xDC00);
        runStart = i + 1;
    }
    bytes += view.sliced(runStart).toUtf8();
    return bytes;
}

QByteArray encodeName(const QString &path)
{
    if (path.contains(QChar(0)))
        return {};
    return toBytes(path);
}

bool carriesRawBytes(const QString &path)
{
    for (qsizetype i = 0; i < path.size(); ++i)
        if (isCarried(path, i))
            return true;
    return false;
}

QString displayName(const QString &path)
{
    QString shown = path;
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (isCarried(path, i))
            shown[i] = QChar(char16_t(path[i].unicode() - 0xDC00));
    return shown;
}

} // namespace FileNames
