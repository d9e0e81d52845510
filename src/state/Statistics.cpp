#include "state/Statistics.h"

#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/TextIO.h"
#include "state/Eigenschaften.h"
#include "state/Version.h"

namespace Statistics {

namespace {
// A cell is one line of the file: a line break inside it would shift every later line.
QString oneLine(QString cell)
{
    cell.replace(QLatin1Char('\r'), QString());
    cell.replace(QLatin1Char('\n'), QString());
    return cell;
}
} // namespace

ReadResult ReadStatistics(EigenschaftenState &state, const TextIO::FileAt &path)
{
    ReadResult result;
    QString text;
    TextIO::KnownFile read;
    result.fileRead = TextIO::readRegularFile(path, Paths::MaxFileBytes, &text, TextIO::LinkPolicy::Follow, &read);
    if (result.fileRead != TextIO::RegularFileRead::Ok)
        return result;
    TextIO::LineReader in(text);
    const QString first = in.readLine();
    // Without "Version " the number is read from the line's eighth character on.
    const double version = Version::numberInLine(first).value_or(Numbers::Val(QStringView(first).mid(7)));
    if (version != Version::fileNumber())
        return result;
    result.known = read;
    // The count only bounds the rows read: the rows present are read, never more.
    const qint32 count = Numbers::ValInt(in.readLine());
    TextTable &cache = state.LocalClientsProgPerHCache;
    cache.clear();
    for (qint32 k = 0; k < count && !in.atEnd(); ++k) {
        QStringList row;
        for (int c = 0; c < PphColumnCount; ++c)
            row.append(in.readLine());
        cache.addRow(row);
    }
    return result;
}

bool WriteStatistics(const EigenschaftenState &state, const TextIO::FileAt &path, TextIO::KnownFile *known,
                     QString *error, QString *keptAs)
{
    const TextTable &cache = state.LocalClientsProgPerHCache;
    QStringList lines{Version::fileLine(), QString::number(cache.rowCount())};
    for (int r = 0; r < cache.rowCount(); ++r)
        for (int c = 0; c < PphColumnCount; ++c)
            lines.append(oneLine(cache.cell(r, c)));
    const QByteArray bytes = TextIO::joinLines(lines);
    return TextIO::replaceKnownFile(path, bytes, known, Paths::MaxFileBytes, error, keptAs);
}

} // namespace Statistics
