#include "platform/TextIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TextIO {

QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QByteArray encode(const QString &text) { return text.toUtf8(); }

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\n' || c == u'\r') {
            lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

bool readTextFile(const QString &path, QString *text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (text)
            text->clear();
        return false;
    }
    if (text)
        *text = decode(file.readAll());
    return true;
}

RegularFileRead readRegularFile(const QString &path, qint64 maxBytes, QString *text, LinkPolicy links)
{
    const bool follow = links == LinkPolicy::Follow;
    if (text)
        text->clear();
    const QByteArray native = QFile::encodeName(path);
    struct stat before = {};
    if (native.isEmpty())
        return RegularFileRead::Missing;
    if ((follow ? ::stat(native.constData(), &before) : ::lstat(native.constData(), &before)) != 0)
        return errno == EACCES ? RegularFileRead::Unreadable : RegularFileRead::Missing;
    if (!S_ISREG(before.st_mode))
        return RegularFileRead::NotRegular;
    if (before.st_size > maxBytes)
        return RegularFileRead::TooLarge;

    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return errno == ELOOP ? RegularFileRead::NotRegular : RegularFileRead::Unreadable;
    // The file may have been replaced between the look and the opening.
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return RegularFileRead::NotRegular;
    }
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return RegularFileRead::Unreadable;
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
        if (bytes.size() > maxBytes) { // the file grew while it was read
            ::close(fd);
            return RegularFileRead::TooLarge;
        }
    }
    ::close(fd);
    if (text)
        *text = decode(bytes);
    return RegularFileRead::Ok;
}

bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot create folder %1").arg(info.absolutePath());
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(data) != data.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QByteArray joinLines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines) {
        out += encode(line);
        out += '\n';
    }
    return out;
}

} // namespace TextIO
