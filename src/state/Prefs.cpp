/*
 * Reads and writes the preference file, a fixed sequence of lines whose meaning depends on the
 * layout named in the first line. ReadPrefs picks a Layout, an ordered list of Line kinds, for
 * that version, and readLayout walks it through PrefLines, storing each value into
 * EigenschaftenState. The client paths at the end become LocalClientsArray rows via
 * parseClientConfig, or are kept as unavailable, or reported as dropped. WritePrefs writes the
 * lines in layout16's order, then the client paths with the bytes they were read with, so a
 * written file reads back through that list.
 */
#include "state/Prefs.h"

#include "platform/Clock.h"
#include "platform/FileNames.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/TextIO.h"
#include "state/Eigenschaften.h"
#include "state/Version.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextStream>

#include <sys/stat.h>

#include <vector>

namespace Prefs {

namespace {

// What one line of a layout holds.
enum class Line {
    Version,              // read and discarded
    Ignored,              // read and discarded
    ID,                   // PrefID
    SendDataTimer,        // PrefSendDataTimer
    SendDataTimerCapped,  // PrefSendDataTimer, at most 600000 (oldest layout)
    UDPGroup,             // PrefUDPGroupString
    UDPPort,              // PrefUDPPortString
    RouterHops,           // PrefRouterHops
    RequestNilObjects,    // flag
    HideMainOnStart,      // flag
    HideMainOnDeactivate, // flag
    DockMode,             // PrefDockMode as a number
    DockKeyword,          // PrefDockMode 1 when the line is "ShowInfoInDock"
    GroupSetting,         // PrefGroupSettingInteger
    ExtendedColors,       // flag
    OldWidths,            // width list of layouts 1.1 and 1.2, kept as it is
    OldWidths13,          // width list of layout 1.0: 13 widths, rebuilt to 15
    Widths,               // PrefMainWindowListBoxColumnWidths, 15 values each followed by ","
    EnabledColumns,       // PrefMainListBoxEnabledColums
    ListBoxSortedColumn,
    ListBoxSortDirection,
    TimeFormatAll, // one date style for download, due and update times
    StartTimeFormat,
    DueTimeFormat,
    UpdateTimeFormat,
    MainSortDirection,
    MainSortedColumn,
    Transparency,
    MainTop,
    MainLeft,
    MainWidth,
    MainHeigth,
    PathCount, // N, then N client.cfg paths
};

// What readPaths does with a listed client.cfg that is not there: older layouts report it in
// droppedPaths, newer ones keep it in the unavailable list so that WritePrefs writes it back.
enum class MissingPath { MessageAndDrop, KeepAsUnavailable };

struct Layout
{
    // Line kinds in file order; readLayout uses up one file line per entry, and PathCount also
    // uses up the path lines it counts.
    std::vector<Line> lines;
    MissingPath missing;
    // Whether ReadPrefs turns the stored width line into enabled-column flags after reading (set
    // for layouts 1.0 to 1.2, which have no EnabledColumns line).
    bool convertOldWidths;
};

using L = Line;

// Lines shared by the layouts from 1.4 on, after the dock mode line.
const std::vector<Line> &layout16()
{
    // WritePrefs writes its lines in this same order.
    static const std::vector<Line> lines{L::Version,
                                         L::ID,
                                         L::SendDataTimer,
                                         L::UDPGroup,
                                         L::UDPPort,
                                         L::RouterHops,
                                         L::RequestNilObjects,
                                         L::HideMainOnStart,
                                         L::HideMainOnDeactivate,
                                         L::DockMode,
                                         L::GroupSetting,
                                         L::ExtendedColors,
                                         L::Widths,
                                         L::EnabledColumns,
                                         L::ListBoxSortedColumn,
                                         L::ListBoxSortDirection,
                                         L::StartTimeFormat,
                                         L::DueTimeFormat,
                                         L::UpdateTimeFormat,
                                         L::MainSortDirection,
                                         L::MainSortedColumn,
                                         L::Transparency,
                                         L::MainTop,
                                         L::MainLeft,
                                         L::MainWidth,
                                         L::MainHeigth,
                                         L::PathCount};
    return lines;
}

// Layout 1.0 has no version line: ReadPrefs takes it when the first line carries no version
// number, so its first line is already the send-data timer.
const Layout layout10{{L::SendDataTimerCapped, L::UDPGroup, L::UDPPort, L::RouterHops, L::RequestNilObjects,
                       L::HideMainOnStart, L::GroupSetting, L::ExtendedColors, L::OldWidths13, L::MainSortDirection,
                       L::MainSortedColumn, L::MainTop, L::MainLeft, L::MainWidth, L::MainHeigth, L::PathCount},
                      MissingPath::MessageAndDrop,
                      true};
// 1.1 and 1.2 differ only in the HideMainOnDeactivate line; the Ignored line after the port is
// read and dropped.
const Layout layout11{{L::Version, L::SendDataTimer, L::UDPGroup, L::UDPPort, L::Ignored, L::RouterHops,
                       L::RequestNilObjects, L::HideMainOnStart, L::GroupSetting, L::ExtendedColors, L::OldWidths,
                       L::MainSortDirection, L::MainSortedColumn, L::MainTop, L::MainLeft, L::MainWidth, L::MainHeigth,
                       L::PathCount},
                      MissingPath::MessageAndDrop,
                      true};
const Layout layout12{{L::Version, L::SendDataTimer, L::UDPGroup, L::UDPPort, L::Ignored, L::RouterHops,
                       L::RequestNilObjects, L::HideMainOnStart, L::HideMainOnDeactivate, L::GroupSetting,
                       L::ExtendedColors, L::OldWidths, L::MainSortDirection, L::MainSortedColumn, L::MainTop,
                       L::MainLeft, L::MainWidth, L::MainHeigth, L::PathCount},
                      MissingPath::MessageAndDrop,
                      true};
const Layout layout13{{L::Version,
                       L::ID,
                       L::SendDataTimer,
                       L::UDPGroup,
                       L::UDPPort,
                       L::RouterHops,
                       L::RequestNilObjects,
                       L::HideMainOnStart,
                       L::HideMainOnDeactivate,
                       L::DockKeyword,
                       L::GroupSetting,
                       L::ExtendedColors,
                       L::Widths,
                       L::EnabledColumns,
                       L::TimeFormatAll,
                       L::MainSortDirection,
                       L::MainSortedColumn,
                       L::MainTop,
                       L::MainLeft,
                       L::MainWidth,
                       L::MainHeigth,
                       L::PathCount},
                      MissingPath::MessageAndDrop,
                      false};
const Layout layout131{{L::Version,
                        L::ID,
                        L::SendDataTimer,
                        L::UDPGroup,
                        L::UDPPort,
                        L::RouterHops,
                        L::RequestNilObjects,
                        L::HideMainOnStart,
                        L::HideMainOnDeactivate,
                        L::DockKeyword,
                        L::GroupSetting,
                        L::ExtendedColors,
                        L::Widths,
                        L::EnabledColumns,
                        L::StartTimeFormat,
                        L::DueTimeFormat,
                        L::UpdateTimeFormat,
                        L::MainSortDirection,
                        L::MainSortedColumn,
                        L::MainTop,
                        L::MainLeft,
                        L::MainWidth,
                        L::MainHeigth,
                        L::PathCount},
                       MissingPath::MessageAndDrop,
                       false};

// Copies the list without every occurrence of `dropped`; the result keeps missing paths as
// unavailable and converts no widths.
Layout layoutWithout(const std::vector<Line> &lines, Line dropped)
{
    Layout l{{}, MissingPath::KeepAsUnavailable, false};
    for (Line line : lines)
        if (line != dropped)
            l.lines.push_back(line);
    return l;
}

// The current lines with one extra discarded line directly after the dock mode.
Layout layoutWithIgnoredAfterDock()
{
    Layout l{{}, MissingPath::KeepAsUnavailable, false};
    for (Line line : layout16()) {
        l.lines.push_back(line);
        if (line == L::DockMode)
            l.lines.push_back(L::Ignored);
    }
    return l;
}

const Layout &layout14()
{
    // Layouts 1.4 and 1.5: the current lines without the transparency line, built once on first
    // call.
    static const Layout l = layoutWithout(layout16(), L::Transparency);
    return l;
}
const Layout &layout16Full()
{
    static const Layout l{layout16(), MissingPath::KeepAsUnavailable, false};
    return l;
}
const Layout &layout161()
{
    static const Layout l = layoutWithIgnoredAfterDock();
    return l;
}

// The program writes its keywords in the case it compares them; reading ignores case.
bool isKeyword(const QString &line, const char *keyword)
{
    return line.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

void readWidths(EigenschaftenState &e, const QString &line)
{
    // Missing fields give 0 and fields past the fifteenth are ignored, including the empty one
    // after the trailing comma WritePrefs adds; "80,120" sets the first two widths and the other
    // thirteen to 0.
    const QStringList fields = line.split(QLatin1Char(','));
    for (int i = 0; i < MainListColumnWidthCount; ++i)
        e.PrefMainWindowListBoxColumnWidths[i] = i < fields.size() ? Numbers::ValInt(fields.at(i)) : 0;
}

// Layout 1.0 lacks data columns 7 and 8: its 13 widths become 15 fields with two
// hidden ("0") columns in between.
QString rebuildOldWidths13(const QString &line)
{
    // Only the first 13 fields are used; missing ones become empty fields, and a trailing comma's
    // empty field is dropped.
    const QStringList fields = line.split(QLatin1Char(','));
    QStringList w;
    for (int i = 0; i < 13; ++i)
        w.append(i < fields.size() ? fields.at(i) : QString());
    // Example: "1,2,3,4,5,6,7,8,9,10,11,12,13" becomes "1,2,3,4,5,6,7,0,0,8,9,10,11,12,13", 15
    // fields with no trailing comma.
    return w.mid(0, 7).join(QLatin1Char(',')) + QStringLiteral(",0,0,") + w.mid(7).join(QLatin1Char(','));
}

// The lines of the file, one at a time; reading beyond the end gives empty lines. Each
// value line is read as text on its own (UTF-8, else Latin-1), so that one line in another
// encoding changes no other; a client path keeps its very bytes (FileNames), so that it names
// the same file when it is used and when it is written back.
class PrefLines
{
public:
    explicit PrefLines(const QByteArray &bytes) : m_lines(TextIO::splitLines(bytes)) {}
    QString readLine() { return TextIO::decode(next()); }
    QString readPath() { return FileNames::fromBytes(next()); }
    // True once every line has been handed out; readPaths stops on it when the count exceeds the
    // remaining lines.
    bool atEnd() const { return m_next >= m_lines.size(); }

private:
    // Past the end m_next is not advanced, so every further read returns an empty array.
    QByteArray next() { return m_next < m_lines.size() ? m_lines.at(m_next++) : QByteArray(); }
    QList<QByteArray> m_lines;
    // Index of the next line; readLine and readPath share it, so values and paths come from one
    // sequence.
    qsizetype m_next = 0;
};

// A client.cfg that is there: a regular file, or a link to one.
// Looked at as it is read: the superuser's look into a user's client folder is that user's.
bool configExists(const QString &path)
{
    struct stat st = {};
    // A path with no byte form counts as not there without being looked up; S_ISREG rejects
    // directories, devices and the like.
    return !FileNames::encodeName(path).isEmpty() && TextIO::lookAt(path, &st) && S_ISREG(st.st_mode);
}

void readPaths(EigenschaftenState &e, PrefLines &in, qint32 count, MissingPath missing, ReadResult &result)
{
    // A zero or negative count reads no paths; an empty line still uses up one of the counted
    // slots.
    for (qint32 k = 1; k <= count; ++k) {
        if (in.atEnd())
            break; // a count larger than the lines present
        const QString path = in.readPath();
        if (path.isEmpty())
            continue;
        if (configExists(path)) {
            // The config is read now and becomes a table row.
            addLocalClientFromConfig(e.LocalClientsArray, path);
        } else if (missing == MissingPath::KeepAsUnavailable) {
            // A path that has no byte form is still kept and written back, with a note on standard
            // error.
            if (FileNames::encodeName(path).isEmpty())
                QTextStream(stderr) << "ProteinSentinel: a client path cannot name a file and is kept as it is: "
                                    << FileNames::displayName(path) << Qt::endl;
            e.PrefLocalClientsArrayUnavailableClients.add(path);
        } else {
            // The path goes into neither list that WritePrefs writes, so it is not written back;
            // the caller gets it in droppedPaths.
            result.droppedPaths.append(path);
        }
    }
}

void readLayout(EigenschaftenState &e, const QByteArray &bytes, const Layout &layout, ReadResult &result)
{
    // A fresh reader starts at the file's first line, so layouts that begin with Version read the
    // version line again and discard it.
    PrefLines in(bytes);
    for (Line kind : layout.lines) {
        // Every entry uses up one line, even kinds that ignore it, so each later kind stays on its
        // own line.
        const QString line = in.readLine();
        // Parsed for every line but used only by numeric kinds; text kinds keep `line` as read.
        const qint32 number = Numbers::ValInt(line);
        switch (kind) {
        case L::Version:
        case L::Ignored:
            break;
        case L::ID:
            e.PrefID = line;
            break;
        case L::SendDataTimer:
            e.PrefSendDataTimer = number;
            break;
        case L::SendDataTimerCapped:
            // Values above 600000 are cut down to it; smaller and negative ones pass unchanged.
            e.PrefSendDataTimer = std::min(number, 600000);
            break;
        case L::UDPGroup:
            e.PrefUDPGroupString = line;
            break;
        case L::UDPPort:
            e.PrefUDPPortString = line;
            break;
        case L::RouterHops:
            e.PrefRouterHops = number;
            break;
        case L::RequestNilObjects:
            // Flags are only ever set here: any other text, such as "DropNilObjects", leaves the
            // value the state already had.
            if (isKeyword(line, "RequestNilObjects"))
                e.PrefRequestNilObjects = true;
            break;
        case L::HideMainOnStart:
            if (isKeyword(line, "HideMainOnStart"))
                e.PrefHideMainWindowOnStartup = true;
            break;
        case L::HideMainOnDeactivate:
            if (isKeyword(line, "HideMainOnDeactivate"))
                e.PrefHideMainOnDeactivate = true;
            break;
        case L::DockMode:
            e.PrefDockMode = number;
            break;
        case L::DockKeyword:
            // Only mode 1 can be read from the keyword; any other text leaves the dock mode as it
            // was.
            if (isKeyword(line, "ShowInfoInDock"))
                e.PrefDockMode = 1;
            break;
        case L::GroupSetting:
            e.PrefGroupSettingInteger = number;
            break;
        case L::ExtendedColors:
            if (isKeyword(line, "UseAlternateColours"))
                e.PrefExtendedColors = true;
            break;
        case L::OldWidths:
            // Kept in the result, not in the state; ReadPrefs turns it into enabled-column flags
            // when the layout asks for it.
            result.oldColumnWidths = line;
            break;
        case L::OldWidths13:
            result.oldColumnWidths = rebuildOldWidths13(line);
            break;
        case L::Widths:
            readWidths(e, line);
            break;
        case L::EnabledColumns:
            e.PrefMainListBoxEnabledColums = line;
            break;
        case L::ListBoxSortedColumn:
            e.PrefListBoxSortedColumn = number;
            break;
        case L::ListBoxSortDirection:
            e.PrefListBoxSortDirection = number;
            break;
        case L::TimeFormatAll:
            // The one stored style goes to all three time columns.
            e.PrefStartTimeFormat = e.PrefDueTimeFormat = e.PrefUpdateTimeFormat = number;
            break;
        case L::StartTimeFormat:
            e.PrefStartTimeFormat = number;
            break;
        case L::DueTimeFormat:
            e.PrefDueTimeFormat = number;
            break;
        case L::UpdateTimeFormat:
            e.PrefUpdateTimeFormat = number;
            break;
        case L::MainSortDirection:
            e.PrefMainSortDirection = number;
            break;
        case L::MainSortedColumn:
            e.PrefMainSortedColumn = number;
            break;
        case L::Transparency:
            e.PrefTransparencyValue = number;
            break;
        case L::MainTop:
            e.PrefMainTop = number;
            break;
        case L::MainLeft:
            e.PrefMainLeft = number;
            break;
        case L::MainWidth:
            e.PrefMainWidth = number;
            break;
        case L::MainHeigth:
            e.PrefMainHeigth = number;
            break;
        case L::PathCount:
            // The count line was read above and readPaths reads the following path lines, so
            // PathCount must be the last entry of every layout; an entry after it would read a
            // path line.
            readPaths(e, in, number, layout.missing, result);
            break;
        }
    }
}

// The enabled-columns flags made from an old width list: a width of "0" hides its column.
void ReadPrefsConvertOldListBoxWidths(EigenschaftenState &e, const QString &widths)
{
    // Appends to the enabled-column text already in the state, one flag per field, and only the
    // exact text "0" hides: "80,0,120" gives "True,False,True,", and an empty list still gives one
    // field, "True,".
    for (const QString &field : widths.split(QLatin1Char(',')))
        e.PrefMainListBoxEnabledColums +=
            field == QLatin1String("0") ? QStringLiteral("False,") : QStringLiteral("True,");
}

// Exact comparisons with the number Version::numberInLine finds; a number not listed gives
// nullptr, which ReadPrefs reports as unknownVersion.
const Layout *layoutForVersion(double v)
{
    if (v == 110 || v == 111)
        return &layout11;
    if (v == 120)
        return &layout12;
    if (v == 130)
        return &layout13;
    if (v == 131)
        return &layout131;
    if (v == 140 || v == 150)
        return &layout14();
    if (v == 160 || v == 170)
        return &layout16Full(); // 1.6 has exactly the lines of the current layout
    if (v == 161)
        return &layout161();
    return nullptr;
}

} // namespace

ReadResult ReadPrefs(EigenschaftenState &state, const TextIO::FileAt &path)
{
    ReadResult result;
    QByteArray bytes;
    TextIO::KnownFile read;
    // Links are followed and at most Paths::MaxFileBytes are read; `read` records the file read,
    // handed back in result.known only when its layout was understood.
    result.fileRead = TextIO::readRegularFile(path, Paths::MaxFileBytes, &bytes, TextIO::LinkPolicy::Follow, &read);
    // When result.firstRun() holds, router hops default to 2; every other setting keeps the value
    // it has in the state.
    if (result.firstRun()) {
        state.PrefRouterHops = 2;
    } else if (result.fileRead == TextIO::RegularFileRead::Ok) {
        // A throwaway reader takes the first line only to find the version; readLayout then reads
        // the file again from its start.
        const std::optional<double> version = Version::numberInLine(PrefLines(bytes).readLine());
        if (!version) {
            readLayout(state, bytes, layout10, result);
            // Layout 1.0 always converts its rebuilt width list into enabled-column flags.
            ReadPrefsConvertOldListBoxWidths(state, result.oldColumnWidths);
        } else if (const Layout *layout = layoutForVersion(*version)) {
            readLayout(state, bytes, *layout, result);
            if (layout->convertOldWidths)
                ReadPrefsConvertOldListBoxWidths(state, result.oldColumnWidths);
        } else {
            // Nothing from the file goes into the state, and result.known stays unset.
            result.unknownVersion = true;
        }
        if (!result.unknownVersion)
            result.known = read;
    }
    // Reached after every outcome, including a failed read or an unknown version; CalculateID's
    // result always starts with "ID", so the state leaves with a non-empty ID.
    if (state.PrefID.isEmpty())
        state.PrefID = CalculateID();
    return result;
}

QString newerVersionMessage()
{
    return QStringLiteral("Die Voreinstellungen einer neueren Version von ProteinSentinel wurden gefunden. Diese "
                          "Einstellungen werden ignoriert.");
}

QString droppedPathMessage(const QString &path)
{
    return FileNames::displayName(path) +
           QStringLiteral(" konnte nicht gefunden werden. Entweder wurde das Verzeichnis gelöscht oder verschoben. Der "
                          "Client kann in den Einstellungen entfernt werden. Diese Nachricht wird nur ein Mal "
                          "angezeigt.");
}

bool WritePrefs(const EigenschaftenState &e, const TextIO::FileAt &path, TextIO::KnownFile *known, QString *error,
                QString *keptAs)
{
    auto flag = [](bool on, const char *yes, const char *no) { return QString::fromLatin1(on ? yes : no); };
    // Each width is followed by a comma, so 15 widths give 15 fields plus an empty one, which
    // readWidths ignores.
    QString widths;
    for (qint32 w : e.PrefMainWindowListBoxColumnWidths)
        widths += QString::number(w) + QLatin1Char(',');

    // The same order as layout16(); a line added or moved here must be matched there.
    QStringList lines{
        Version::fileLine(),
        e.PrefID,
        QString::number(e.PrefSendDataTimer),
        e.PrefUDPGroupString,
        e.PrefUDPPortString,
        QString::number(e.PrefRouterHops),
        flag(e.PrefRequestNilObjects, "RequestNilObjects", "DropNilObjects"),
        flag(e.PrefHideMainWindowOnStartup, "HideMainOnStart", "ShowMainOnStart"),
        flag(e.PrefHideMainOnDeactivate, "HideMainOnDeactivate", "ShowMainOnDeactivate"),
        QString::number(e.PrefDockMode),
        QString::number(e.PrefGroupSettingInteger),
        flag(e.PrefExtendedColors, "UseAlternateColours", "DontUseAlternateColours"),
        widths,
        e.PrefMainListBoxEnabledColums,
        QString::number(e.PrefListBoxSortedColumn),
        QString::number(e.PrefListBoxSortDirection),
        QString::number(e.PrefStartTimeFormat),
        QString::number(e.PrefDueTimeFormat),
        QString::number(e.PrefUpdateTimeFormat),
        QString::number(e.PrefMainSortDirection),
        QString::number(e.PrefMainSortedColumn),
        QString::number(e.PrefTransparencyValue),
        QString::number(e.PrefMainTop),
        QString::number(e.PrefMainLeft),
        QString::number(e.PrefMainWidth),
        QString::number(e.PrefMainHeigth),
    };
    const TextTable &local = e.LocalClientsArray;
    const SpareList &unavailable = e.PrefLocalClientsArrayUnavailableClients;
    // The count covers both lists, matching the number of path lines appended below, with table
    // rows first and unavailable paths after them.
    lines.append(QString::number(local.rowCount() + unavailable.count()));
    QByteArray bytes = TextIO::joinLines(lines);
    // Client paths with the bytes they were read with (FileNames).
    QStringList paths;
    for (int r = 0; r < local.rowCount(); ++r)
        paths.append(local.cell(r, LcaConfigPath));
    paths.append(unavailable.entries());
    for (const QString &p : std::as_const(paths)) {
        // Appended as raw bytes rather than through joinLines, so each path keeps the bytes it was
        // read with.
        bytes += FileNames::toBytes(p);
        bytes += '\n';
    }
    // The bytes are handed on with the caller's known-file record and the error and keptAs
    // outputs; the result is replaceKnownFile's.
    return TextIO::replaceKnownFile(path, bytes, known, Paths::MaxFileBytes, error, keptAs);
}

QString CalculateID()
{
    // A 32-bit value from the system random source, so two IDs made in the same second still
    // differ with high likelihood.
    const quint32 seed = QRandomGenerator::system()->generate();
    // "ID" followed by the current total seconds and the random value, joined with no separator,
    // so the ID's length varies.
    return QStringLiteral("ID") + Numbers::Format(double(Clock::nowTotalSeconds()), u"#", Numbers::Marks::Record) +
           Numbers::Format(double(seed), u"#", Numbers::Marks::Record);
}

ClientConfig parseClientConfig(const QString &text)
{
    // The value runs from the key to the end of its line (LF, CR or the end of the text);
    // a key that is not there gives an empty value.
    auto value = [&text](QLatin1String key) -> QString {
        // Case-insensitive and matched anywhere in the text, so the first occurrence wins, even
        // inside a longer key such as "xusername=".
        const qsizetype p = text.indexOf(key, 0, Qt::CaseInsensitive);
        if (p < 0)
            return {};
        const qsizetype s = p + key.size();
        qsizetype e = s;
        while (e < text.size() && text[e] != u'\n' && text[e] != u'\r')
            ++e;
        // The value is not trimmed: "team= 5" gives " 5", and "team=123\r\nusername=abc" gives
        // team "123" and user name "abc".
        return text.mid(s, e - s);
    };
    return {value(QLatin1String("machineid=")), value(QLatin1String("username=")), value(QLatin1String("team="))};
}

TextIO::RegularFileRead readClientConfig(const QString &configPath, QString *text)
{
    // Follows links and reads at most MaxClientConfigBytes.
    return TextIO::readRegularFile(configPath, MaxClientConfigBytes, text, TextIO::LinkPolicy::Follow);
}

void addLocalClientFromConfig(TextTable &localClients, const QString &configPath)
{
    QString text;
    // The read status is not checked: a row is added whether or not the read succeeded.
    readClientConfig(configPath, &text);
    addLocalClientFromConfig(localClients, configPath, text);
}

void addLocalClientFromConfig(TextTable &localClients, const QString &configPath, const QString &text)
{
    const ClientConfig c = parseClientConfig(text);
    // Sized to LcaColumnCount, so the columns not set here start as empty strings.
    QStringList row(LcaColumnCount);
    row[LcaMachineID] = c.machineId;
    row[LcaUserName] = c.userName;
    row[LcaTeamNumber] = c.team;
    // An absolute path stays as it is: cleaning ".." out of it could name another file.
    row[LcaConfigPath] = QDir::isAbsolutePath(configPath) ? configPath : QFileInfo(configPath).absoluteFilePath();
    localClients.addRow(row);
}

} // namespace Prefs
