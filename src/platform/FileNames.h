#pragma once

#include <QByteArray>
#include <QString>

// File names on Linux are bytes, mostly but not always UTF-8 (an old folder may carry a
// Latin-1 name). A path taken from bytes keeps them all: valid UTF-8 is read as such, and
// every byte that is not part of valid UTF-8 is carried in the text as one character of
// U+DC80..U+DCFF, which turns back into that very byte. So a path read from a file and
// written back, or handed to the system, names the same file.
namespace FileNames {

// The path of these bytes (lossless, see above).
QString fromBytes(const QByteArray &bytes);

// The bytes of a path: the inverse of fromBytes; other characters as UTF-8.
QByteArray toBytes(const QString &path);

// The bytes to hand to the system for a path; empty when the path cannot name a file (it
// holds a NUL character), so that it is never cut short into another file's name.
QByteArray encodeName(const QString &path);

// True when the path carries bytes that are not valid UTF-8.
bool carriesRawBytes(const QString &path);

// The path for the user's eyes: carried bytes are shown as Latin-1 characters.
QString displayName(const QString &path);

} // namespace FileNames
