/*
 * Tests how Prefs reads and writes the settings file against EigenschaftenState: every historic
 * line layout, version dispatch, client paths kept as raw bytes, odd file types and damaged input.
 * Most tests write a file with writePrefs or raw bytes, call ReadPrefs, compare the state through
 * dump with startValuesWith, then call WritePrefs and read again to check the round trip.
 * ReadResult carries what the caller needs afterwards: firstRun, unknownVersion, droppedPaths,
 * fileRead and the known file, which is handed back to WritePrefs. Before each test, init puts
 * MessageBox in test mode and removes the settings file and its .unread copy.
 */
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/TextIO.h"
#include "state/Eigenschaften.h"
#include "state/Prefs.h"
#include "support/LinkChain.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QMap>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using Values = QMap<QString, QString>;
// The alias lets the two-argument map type pass through the macro as a single argument; both
// declarations let these types be used as data columns.
Q_DECLARE_METATYPE(Values)
Q_DECLARE_METATYPE(TextIO::RegularFileRead)

namespace {

// Every stored setting as text, so that whole states compare in one go.
Values dump(const EigenschaftenState &e)
{
    // Widths are joined without a trailing comma, which is why fileWidthsRead differs from the
    // file's fileWidths.
    QStringList widths;
    for (qint32 w : e.PrefMainWindowListBoxColumnWidths)
        widths.append(QString::number(w));
    QStringList local;
    // Only the first four cells of each local client row are compared, the fields localRow lists;
    // each row becomes a '|'-joined text and rows are joined with ';'.
    for (int r = 0; r < e.LocalClientsArray.rowCount(); ++r)
        local.append(e.LocalClientsArray.row(r).mid(0, 4).join('|'));
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    // The short keys are the names the data tables use, so a row can list just the settings it
    // changes and whole states compare as one map.
    return Values{
        {"timer", QString::number(e.PrefSendDataTimer)},
        {"group", e.PrefUDPGroupString},
        {"port", e.PrefUDPPortString},
        {"hops", QString::number(e.PrefRouterHops)},
        {"reqnil", b(e.PrefRequestNilObjects)},
        {"hidestart", b(e.PrefHideMainWindowOnStartup)},
        {"hidedeact", b(e.PrefHideMainOnDeactivate)},
        {"dock", QString::number(e.PrefDockMode)},
        {"groupsetting", QString::number(e.PrefGroupSettingInteger)},
        {"extcolors", b(e.PrefExtendedColors)},
        {"widths", widths.join(',')},
        {"enabled", e.PrefMainListBoxEnabledColums},
        {"lbcol", QString::number(e.PrefListBoxSortedColumn)},
        {"lbdir", QString::number(e.PrefListBoxSortDirection)},
        {"start", QString::number(e.PrefStartTimeFormat)},
        {"due", QString::number(e.PrefDueTimeFormat)},
        {"update", QString::number(e.PrefUpdateTimeFormat)},
        {"maindir", QString::number(e.PrefMainSortDirection)},
        {"maincol", QString::number(e.PrefMainSortedColumn)},
        {"trans", QString::number(e.PrefTransparencyValue)},
        {"top", QString::number(e.PrefMainTop)},
        {"left", QString::number(e.PrefMainLeft)},
        {"width", QString::number(e.PrefMainWidth)},
        {"height", QString::number(e.PrefMainHeigth)},
        {"local", local.join(';')},
        {"unavailable", e.PrefLocalClientsArrayUnavailableClients.entries().join(';')},
    };
}

// The start values with some changes.
Values startValuesWith(const Values &changes)
{
    // Starts from a default-constructed state, so only the keys a row names differ from the start
    // values.
    Values v = dump(EigenschaftenState{});
    for (auto it = changes.begin(); it != changes.end(); ++it)
        v[it.key()] = it.value();
    return v;
}

// Fifteen zero widths, the dump of the start widths, which oldWidthsLayout10Empty expects.
const QString zeroWidths = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
// Widths as a file holds them: fifteen values with a trailing comma, the same form WritePrefs
// produces.
const QString fileWidths = "11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,";
// The same widths as dump prints them, without the trailing comma.
const QString fileWidthsRead = "11,12,13,14,15,16,17,18,19,20,21,22,23,24,25";

} // namespace

class TestPrefs : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_present; // an existing client.cfg (non-ASCII path)
    QString m_missing; // a path whose folder exists but holds no client.cfg

    // Every test uses this one settings file inside the temporary folder; init removes it before
    // each test.
    QString prefsPath() const { return m_dir.filePath("ProteinSentinel.prefs"); }
    // @A and @M in a line are replaced by the existing and the missing client path, which keeps
    // the tables short; eol lets layouts try each line ending on the same lines.
    void writePrefs(const QStringList &lines, const char *eol = "\n")
    {
        QByteArray bytes;
        for (QString line : lines) {
            line.replace("@A", m_present).replace("@M", m_missing);
            bytes += line.toUtf8() + eol;
        }
        QVERIFY(TextIO::writeFileAtomically(prefsPath(), bytes));
    }
    // The expected dump of the client at m_present: machine id 3, user anon, team 0, from the
    // client.cfg written in initTestCase.
    QString localRow() const { return "3|anon|0|" + m_present; }

private Q_SLOTS:
    void initTestCase()
    {
        // The folder name holds a space and a non-ASCII letter, so client paths must keep that
        // text through reading and writing.
        QVERIFY(QDir().mkpath(m_dir.filePath("Clients/Rechner ä/fah")));
        m_present = m_dir.filePath("Clients/Rechner ä/fah/client.cfg");
        QVERIFY(TextIO::writeFileAtomically(m_present, "[settings]\nmachineid=3\nusername=anon\nteam=0\n"));
        // The folder exists but no client.cfg is written in it, so this path names a missing
        // client.
        QVERIFY(QDir().mkpath(m_dir.filePath("Clients/gone")));
        m_missing = m_dir.filePath("Clients/gone/client.cfg");
    }
    void init()
    {
        // Test mode is set for every test so the checks can read shown() and expect it to stay
        // empty.
        MessageBox::setTestMode(true);
        // Removing both files gives each test the no-file start; the .unread copy is what
        // WritePrefs leaves beside a file of unknown version.
        QFile::remove(prefsPath());
        QFile::remove(prefsPath() + ".unread");
    }

    void noFileIsFirstRun()
    {
        EigenschaftenState e;
        // With no file at all the result is a first run with no known file.
        const Prefs::ReadResult r = Prefs::ReadPrefs(e, prefsPath());
        QVERIFY(r.firstRun());
        QVERIFY(!r.known);
        // Only the hop count differs from the start values: a first run sets it to 2.
        QCOMPARE(dump(e), startValuesWith({{"hops", "2"}}));
        // A fresh id is made: ID followed by digits only.
        QVERIFY(QRegularExpression("^ID\\d+$").match(e.PrefID).hasMatch());
        QVERIFY(MessageBox::shown().isEmpty());
    }

    // Each layout's fixture follows that layout's line table; distinct values catch any shift.
    void layouts_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<Values>("expected");
        // messages is 1 where the layout drops the missing client path and reports it in
        // droppedPaths, 0 where the layout keeps it in the unavailable list.
        QTest::addColumn<int>("messages");

        // The last three lines of every layout: count 2, then the missing and the existing client
        // path.
        const QStringList paths{"2", "@M", "@A"};
        // Layout 1.0 has no version line: the first line is already the timer. This row expects
        // 900000 to come back as 600000, and the widths line to become the enabled-columns text
        // while the widths keep their start values.
        QTest::newRow("1.0") << QStringList{"900000",
                                            "239.1.2.3",
                                            "30000",
                                            "3",
                                            "RequestNilObjects",
                                            "HideMainOnStart",
                                            "5",
                                            "UseAlternateColours",
                                            "30,100,0,60,80,0,50,120,90,0,0,40,40",
                                            "1",
                                            "9",
                                            "101",
                                            "102",
                                            "603",
                                            "404"} +
                                    paths
                             << Values{{"timer", "600000"},
                                       {"group", "239.1.2.3"},
                                       {"port", "30000"},
                                       {"hops", "3"},
                                       {"reqnil", "true"},
                                       {"hidestart", "true"},
                                       {"groupsetting", "5"},
                                       {"extcolors", "true"},
                                       {"enabled", "True,True,False,True,True,False,True,False,False,True,True,False,"
                                                   "False,True,True,"},
                                       {"maindir", "1"},
                                       {"maincol", "9"},
                                       {"top", "101"},
                                       {"left", "102"},
                                       {"width", "603"},
                                       {"height", "404"},
                                       {"local", localRow()}}
                             << 1;
        // Layout 1.1: version line, timer 7, then a line between port and hops that is read and
        // ignored. The width list 25,0,90 becomes True,False,True,: each nonzero width marks an
        // enabled column.
        QTest::newRow("1.1") << QStringList{"Version 111",
                                            "7",
                                            "239.1.2.3",
                                            "30000",
                                            "anything",
                                            "3",
                                            "RequestNilObjects",
                                            "HideMainOnStart",
                                            "5",
                                            "UseAlternateColours",
                                            "25,0,90",
                                            "1",
                                            "9",
                                            "101",
                                            "102",
                                            "603",
                                            "404"} +
                                    paths
                             << Values{{"timer", "7"},        {"group", "239.1.2.3"}, {"port", "30000"},
                                       {"hops", "3"},         {"reqnil", "true"},     {"hidestart", "true"},
                                       {"groupsetting", "5"}, {"extcolors", "true"},  {"enabled", "True,False,True,"},
                                       {"maindir", "1"},      {"maincol", "9"},       {"top", "101"},
                                       {"left", "102"},       {"width", "603"},       {"height", "404"},
                                       {"local", localRow()}}
                             << 1;
        // Layout 1.2 adds the deactivate line; the negative keywords leave their flags false, so
        // reqnil, hidestart and extcolors are absent from the expected values.
        QTest::newRow("1.2") << QStringList{"Version 120",
                                            "7",
                                            "239.1.2.3",
                                            "30000",
                                            "anything",
                                            "3",
                                            "DropNilObjects",
                                            "ShowMainOnStart",
                                            "HideMainOnDeactivate",
                                            "5",
                                            "DontUseAlternateColours",
                                            "25,0,90",
                                            "1",
                                            "9",
                                            "101",
                                            "102",
                                            "603",
                                            "404"} +
                                    paths
                             << Values{{"timer", "7"},
                                       {"group", "239.1.2.3"},
                                       {"port", "30000"},
                                       {"hops", "3"},
                                       {"hidedeact", "true"},
                                       {"groupsetting", "5"},
                                       {"enabled", "True,False,True,"},
                                       {"maindir", "1"},
                                       {"maincol", "9"},
                                       {"top", "101"},
                                       {"left", "102"},
                                       {"width", "603"},
                                       {"height", "404"},
                                       {"local", localRow()}}
                             << 1;
        // Layout 1.3 adds the id line after the version and the dock keyword; its widths line is
        // read as widths, and its one time-format value 4 fills start, due and update alike.
        QTest::newRow("1.3") << QStringList{"Version 130",
                                            "ID42",
                                            "7",
                                            "239.1.2.3",
                                            "30000",
                                            "3",
                                            "RequestNilObjects",
                                            "HideMainOnStart",
                                            "HideMainOnDeactivate",
                                            "ShowInfoInDock",
                                            "5",
                                            "UseAlternateColours",
                                            fileWidths,
                                            "True,False,",
                                            "4",
                                            "1",
                                            "9",
                                            "101",
                                            "102",
                                            "603",
                                            "404"} +
                                    paths
                             << Values{{"timer", "7"},
                                       {"group", "239.1.2.3"},
                                       {"port", "30000"},
                                       {"hops", "3"},
                                       {"reqnil", "true"},
                                       {"hidestart", "true"},
                                       {"hidedeact", "true"},
                                       {"dock", "1"},
                                       {"groupsetting", "5"},
                                       {"extcolors", "true"},
                                       {"widths", fileWidthsRead},
                                       {"enabled", "True,False,"},
                                       {"start", "4"},
                                       {"due", "4"},
                                       {"update", "4"},
                                       {"maindir", "1"},
                                       {"maincol", "9"},
                                       {"top", "101"},
                                       {"left", "102"},
                                       {"width", "603"},
                                       {"height", "404"},
                                       {"local", localRow()}}
                             << 1;
        // Layout 1.3.1: the dock position holds the number 2, which this layout does not take as
        // the dock mode, and each of the three time formats has its own line.
        QTest::newRow("1.3.1") << QStringList{"Version 131",
                                              "ID42",
                                              "7",
                                              "239.1.2.3",
                                              "30000",
                                              "3",
                                              "RequestNilObjects",
                                              "HideMainOnStart",
                                              "HideMainOnDeactivate",
                                              "2",
                                              "5",
                                              "UseAlternateColours",
                                              fileWidths,
                                              "True,False,",
                                              "2",
                                              "3",
                                              "6",
                                              "1",
                                              "9",
                                              "101",
                                              "102",
                                              "603",
                                              "404"} +
                                      paths
                               << Values{{"timer", "7"},
                                         {"group", "239.1.2.3"},
                                         {"port", "30000"},
                                         {"hops", "3"},
                                         {"reqnil", "true"},
                                         {"hidestart", "true"},
                                         {"hidedeact", "true"},
                                         {"groupsetting", "5"},
                                         {"extcolors", "true"},
                                         {"widths", fileWidthsRead},
                                         {"enabled", "True,False,"},
                                         {"start", "2"},
                                         {"due", "3"},
                                         {"update", "6"},
                                         {"maindir", "1"},
                                         {"maincol", "9"},
                                         {"top", "101"},
                                         {"left", "102"},
                                         {"width", "603"},
                                         {"height", "404"},
                                         {"local", localRow()}}
                               << 1;
        // From layout 1.4 on, the missing client path is kept in the unavailable list instead of
        // being dropped, so these rows expect 0 messages; the dock line is read as a number, and
        // sort column and direction of the list box are added.
        const Values from14{{"timer", "7"},
                            {"group", "239.1.2.3"},
                            {"port", "30000"},
                            {"hops", "3"},
                            {"reqnil", "true"},
                            {"hidestart", "true"},
                            {"hidedeact", "true"},
                            {"dock", "2"},
                            {"groupsetting", "5"},
                            {"extcolors", "true"},
                            {"widths", fileWidthsRead},
                            {"enabled", "True,False,"},
                            {"lbcol", "4"},
                            {"lbdir", "1"},
                            {"start", "2"},
                            {"due", "3"},
                            {"update", "6"},
                            {"maindir", "1"},
                            {"maincol", "9"},
                            {"top", "101"},
                            {"left", "102"},
                            {"width", "603"},
                            {"height", "404"},
                            {"local", localRow()},
                            {"unavailable", m_missing}};
        Values with16 = from14;
        with16["trans"] = "120";
        // head, tail14 and frame are the current layout cut where later versions insert lines: the
        // transparency line before the frame and, in 1.6.1, one ignored line after head.
        const QStringList head{
            "ID42", "7", "239.1.2.3", "30000", "3", "RequestNilObjects", "HideMainOnStart", "HideMainOnDeactivate",
            "2"};
        const QStringList tail14{"5", "UseAlternateColours", fileWidths, "True,False,", "4", "1", "2", "3", "6", "1",
                                 "9"};
        const QStringList frame{"101", "102", "603", "404"};
        // Versions 140 and 150 share layout 1.4, which has no transparency line.
        QTest::newRow("1.4 (140)") << QStringList{"Version 140"} + head + tail14 + frame + paths << from14 << 0;
        QTest::newRow("1.4 (150)") << QStringList{"Version 150"} + head + tail14 + frame + paths << from14 << 0;
        QTest::newRow("1.6") << QStringList{"Version 160"} + head + tail14 + QStringList{"120"} + frame + paths
                             << with16 << 0;
        // 1.6.1 has one extra line after the dock mode, and it is skipped.
        QTest::newRow("1.6.1") << QStringList{"Version 161"} + head + QStringList{"ignored"} + tail14 +
                                      QStringList{"120"} + frame + paths
                               << with16 << 0;
        QTest::newRow("current") << QStringList{"Version 170"} + head + tail14 + QStringList{"120"} + frame + paths
                                 << with16 << 0;
        // The version number is still found after other text on the first line.
        QTest::newRow("version after other text")
            << QStringList{"Prefs Version 170"} + head + tail14 + QStringList{"120"} + frame + paths << with16 << 0;
    }
    void layouts()
    {
        QFETCH(QStringList, lines);
        QFETCH(Values, expected);
        QFETCH(int, messages);
        // Rows list only their changes, so the expected state adds them to the start values.
        const Values want = startValuesWith(expected);

        // The same lines with LF, CRLF and bare CR endings must read alike.
        for (const char *eol : {"\n", "\r\n", "\r"}) {
            EigenschaftenState e;
            MessageBox::clearShown();
            writePrefs(lines, eol);
            const Prefs::ReadResult r = Prefs::ReadPrefs(e, prefsPath());
            QVERIFY(!r.firstRun());
            QCOMPARE(dump(e), want);
            // The reading shows nothing itself; it names the paths it dropped, for the caller's boxes.
            QVERIFY(MessageBox::shown().isEmpty());
            // Old layouts name the dropped missing path here while showing no box.
            QCOMPARE(r.droppedPaths, messages ? QStringList{m_missing} : QStringList{});
            QVERIFY(e.PrefID.startsWith("ID"));
            // This compares text: from Version 13 on the file has an id line, so ID42 is kept;
            // older files get a new id. Version 120 sorts below Version 13 and Version 131 above
            // it.
            if (lines.first().startsWith("Version 1") && lines.first() >= "Version 13")
                QCOMPARE(e.PrefID, QStringLiteral("ID42"));

            // Written back in the current layout, the same values come back.
            const QString id = e.PrefID;
            // WritePrefs takes the known file from this read; with it, a file of a known layout is
            // replaced by the current layout.
            TextIO::KnownFile known = r.known;
            QVERIFY(Prefs::WritePrefs(e, prefsPath(), &known));
            e = EigenschaftenState{};
            // The second read is of the current layout, so every value and the id must come back
            // the same.
            Prefs::ReadPrefs(e, prefsPath());
            QCOMPARE(dump(e), want);
            QCOMPARE(e.PrefID, id);
        }
    }

    void writerLayout()
    {
        EigenschaftenState e;
        e.PrefID = "ID1";
        e.PrefSendDataTimer = 2;
        e.PrefMainWindowListBoxColumnWidths[1] = 50;
        Prefs::addLocalClientFromConfig(e.LocalClientsArray, m_present);
        e.PrefLocalClientsArrayUnavailableClients.add("/weg/ü/client.cfg");
        // No known file is passed; init removed the file, so there is none to protect.
        QVERIFY(Prefs::WritePrefs(e, prefsPath()));
        QString text;
        QVERIFY(TestSupport::readTextFile(prefsPath(), &text));
        const QStringList lines = TextIO::splitLines(text);
        QCOMPARE(lines.size(), 29);
        QCOMPARE(lines.at(0), QStringLiteral("Version 170"));
        // False flags are written with their negative keywords, the ones layout 1.2 reads.
        QCOMPARE(lines.at(6), QStringLiteral("DropNilObjects"));
        QCOMPARE(lines.at(7), QStringLiteral("ShowMainOnStart"));
        QCOMPARE(lines.at(8), QStringLiteral("ShowMainOnDeactivate"));
        QCOMPARE(lines.at(11), QStringLiteral("DontUseAlternateColours"));
        // Widths keep a trailing comma; index 1 holds the 50 set above.
        QCOMPARE(lines.at(12), QStringLiteral("0,50,0,0,0,0,0,0,0,0,0,0,0,0,0,"));
        // The count covers both lists: one found client and then one unavailable path.
        QCOMPARE(lines.at(26), QStringLiteral("2"));
        QCOMPARE(lines.at(27), m_present);
        QCOMPARE(lines.at(28), QStringLiteral("/weg/ü/client.cfg"));
        // The writer uses LF only and ends with a line break, whatever ending the file it read
        // had.
        QVERIFY(text.endsWith('\n') && !text.contains('\r'));
    }

    void versionDispatch_data()
    {
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<bool>("unknown");
        QTest::addColumn<int>("timer"); // line 2 holds 7 in every fixture here
        // A first line that is only a number is the timer of layout 1.0, so 5 is read.
        QTest::newRow("bare number is layout 1.0") << "5" << false << 5;
        // An empty first line is also layout 1.0 and reads as timer 0.
        QTest::newRow("empty first line is layout 1.0") << "" << false << 0;
        // Numbers above the current 170 are unknown, as are a missing number and 0.
        QTest::newRow("171 unknown") << "Version 171" << true << 0;
        QTest::newRow("no number unknown") << "Version " << true << 0;
        QTest::newRow("0 unknown") << "Version 0" << true << 0;
        QTest::newRow("111 is 1.1") << "Version 111" << false << 7;
        QTest::newRow("110 is 1.1") << "Version 110" << false << 7;
        // The keyword matches without regard to case.
        QTest::newRow("lower case keyword") << "version 120" << false << 7;
    }
    void versionDispatch()
    {
        QFETCH(QString, firstLine);
        QFETCH(bool, unknown);
        QFETCH(int, timer);
        writePrefs({firstLine, "7", "239.9.9.9"});
        EigenschaftenState e;
        const Prefs::ReadResult r = Prefs::ReadPrefs(e, prefsPath());
        QCOMPARE(r.unknownVersion, unknown);
        // An unknown version yields no known file; unknownVersionIsKeptBesideNewFile shows what
        // the write then does.
        QCOMPARE(r.known.has_value(), !unknown);
        // An unknown version is still a file that exists, not a first run.
        QVERIFY(!r.firstRun());
        QCOMPARE(e.PrefSendDataTimer, timer);
        QVERIFY(MessageBox::shown().isEmpty()); // the caller shows the box
        if (unknown) {
            // Nothing is read from an unknown file: hops keeps the state's default 0, not the
            // first run's 2, while an id is still made.
            QCOMPARE(e.PrefRouterHops, 0);
            QVERIFY(!e.PrefID.isEmpty());
        }
    }

    void unknownVersionIsKeptBesideNewFile()
    {
        writePrefs({"Version 999", "settings of a newer program"});
        EigenschaftenState e;
        TextIO::KnownFile known = Prefs::ReadPrefs(e, prefsPath()).known;
        QVERIFY(Prefs::WritePrefs(e, prefsPath(), &known));
        QString kept, now;
        QVERIFY(TestSupport::readTextFile(prefsPath() + ".unread", &kept));
        // The unknown file's text is kept whole beside the new file, under the .unread suffix, and
        // the current layout replaces it.
        QCOMPARE(kept, QStringLiteral("Version 999\nsettings of a newer program\n"));
        QVERIFY(TestSupport::readTextFile(prefsPath(), &now));
        QVERIFY(now.startsWith("Version 170\n"));
        // A normal file is not copied aside.
        QFile::remove(prefsPath() + ".unread");
        e = EigenschaftenState{};
        known = Prefs::ReadPrefs(e, prefsPath()).known;
        QVERIFY(Prefs::WritePrefs(e, prefsPath(), &known));
        QVERIFY(!QFile::exists(prefsPath() + ".unread"));
    }

    void pathLines_data()
    {
        QTest::addColumn<QStringList>("tail"); // count line and what follows
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("unavailable");
        QTest::newRow("count 0 reads no path") << QStringList{"0", "@A"} << ""
                                               << "";
        // A count beyond the end of the file reads the paths that are there.
        QTest::newRow("count larger than lines") << QStringList{"5", "@A"} << localRow() << "";
        // Empty lines use up the count but add no client: count 3 covers them and the one path.
        QTest::newRow("empty path lines skipped") << QStringList{"3", "", "@A", ""} << localRow() << "";
        QTest::newRow("folder without client.cfg") << QStringList{"1", "@M"} << "" << m_missing;
        // A count that is not a number, or is negative, reads no path.
        QTest::newRow("count not a number") << QStringList{"zwei", "@A"} << ""
                                            << "";
        QTest::newRow("negative count") << QStringList{"-3", "@A"} << ""
                                        << "";
    }
    void pathLines()
    {
        QFETCH(QStringList, tail);
        QFETCH(QString, local);
        QFETCH(QString, unavailable);
        QStringList lines{"Version 170"};
        for (int i = 2; i <= 26; ++i)
            lines.append(QString());
        writePrefs(lines + tail);
        EigenschaftenState e;
        Prefs::ReadPrefs(e, prefsPath());
        QCOMPARE(dump(e).value("local"), local);
        QCOMPARE(dump(e).value("unavailable"), unavailable);
        QVERIFY(MessageBox::shown().isEmpty());
    }

    // Client paths are file names: a path whose bytes are not UTF-8 (an old Latin-1 folder)
    // finds its client and is written back with the same bytes, in every layout that keeps
    // paths; another line's encoding changes no other line.
    void pathBytesSurviveTheRoundTrip_data()
    {
        QTest::addColumn<QString>("versionLine");
        QTest::addColumn<int>("linesBeforeCount"); // after the version line
        QTest::newRow("current layout") << "Version 170" << 25;
        QTest::newRow("layout 1.6.1") << "Version 161" << 26;
        QTest::newRow("layout 1.4") << "Version 140" << 24;
    }
    void pathBytesSurviveTheRoundTrip()
    {
        QFETCH(QString, versionLine);
        QFETCH(int, linesBeforeCount);
        // The folder name holds a Latin-1 byte that is not valid UTF-8, so it is built and handled
        // as bytes with POSIX calls rather than through QString.
        const QByteArray latinFolder = QFile::encodeName(m_dir.path()) + "/J\xfcrgen";
        // EEXIST is accepted in case the folder from an earlier data row is still there.
        QVERIFY(::mkdir(latinFolder.constData(), 0755) == 0 || errno == EEXIST);
        const QByteArray latinConfig = latinFolder + "/client.cfg";
        // QTemporaryDir cannot remove a name that is not UTF-8: the test removes its own.
        const auto removeLatinFolder = qScopeGuard([&] {
            ::unlink(latinConfig.constData());
            ::rmdir(latinFolder.constData());
        });
        {
            const int fd = ::open(latinConfig.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            QVERIFY(fd >= 0);
            const QByteArray cfg = "[settings]\nmachineid=9\nusername=j\nteam=1\n";
            QCOMPARE(::write(fd, cfg.constData(), cfg.size()), ssize_t(cfg.size()));
            ::close(fd);
        }
        // A missing path in the same encoding goes to the unavailable list and must keep its bytes
        // too.
        const QByteArray latinMissing = "/nirgends/M\xfcll/client.cfg";
        const QList<QByteArray> paths{latinConfig, m_present.toUtf8(), latinMissing};

        QByteArray file = versionLine.toUtf8() + "\n";
        for (int i = 0; i < linesBeforeCount; ++i)
            file += "\n";
        // Count 3, then the Latin-1 client, the UTF-8 client and the missing path.
        file += "3\n" + paths.join('\n') + "\n";
        QVERIFY(TextIO::writeFileAtomically(prefsPath(), file));

        EigenschaftenState e;
        Prefs::ReadPrefs(e, prefsPath());
        // Two of the three paths find a client; the first row is the one from the Latin-1 folder,
        // with machine id 9.
        QCOMPARE(e.LocalClientsArray.rowCount(), 2);
        QCOMPARE(e.LocalClientsArray.cell(0, LcaMachineID), QString("9"));
        QCOMPARE(e.LocalClientsArray.cell(1, LcaConfigPath), m_present);
        QCOMPARE(e.PrefLocalClientsArrayUnavailableClients.count(), 1);
        QVERIFY(MessageBox::shown().isEmpty());

        // The second round reads the file the first round wrote, so the bytes must hold across
        // repeated writes.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(Prefs::WritePrefs(e, prefsPath()));
            QByteArray written;
            QVERIFY(TestSupport::readFile(prefsPath(), &written));
            const QList<QByteArray> lines = written.split('\n');
            QCOMPARE(lines.mid(26, 4), (QList<QByteArray>{"3", latinConfig, m_present.toUtf8(), latinMissing}));
            e = EigenschaftenState{};
            Prefs::ReadPrefs(e, prefsPath());
            QCOMPARE(e.LocalClientsArray.rowCount(), 2);
            QCOMPARE(e.LocalClientsArray.cell(0, LcaMachineID), QString("9"));
        }
    }

    // Random byte paths, seeded: every byte but NUL and the line breaks, UTF-8 of every kind
    // (U+FEFF among it, which a text decoder takes for a byte order mark), and bytes that
    // are not UTF-8. Found clients (folders named by such bytes) and missing paths alike come
    // back byte for byte after read, table and write, twice over.
    void randomPathBytesSurviveTheRoundTrip()
    {
        // A fixed seed makes every run produce the same paths, so a failure can be repeated.
        QRandomGenerator random(20261219);
        const QList<QByteArray> pieces{"/",
                                       "a",
                                       " ",
                                       "\xef\xbb\xbf",
                                       "\xc3\xa4",
                                       "\xe2\x82\xac",
                                       "\xf0\x9f\x98\x80",
                                       "\xed\xa0\x80",
                                       "\xc0\xaf",
                                       "\xe2\x82",
                                       "\\",
                                       "%",
                                       ".."};
        // Joins 1 to 12 pieces, a third of them replaced by one byte from 1 to 255; line breaks
        // are removed because each path is one line, and slashes too for a folder name. Empty, .
        // and .. are drawn again.
        auto randomBytes = [&](bool slashes) {
            QByteArray bytes;
            while (bytes.isEmpty() || bytes == "." || bytes == "..") {
                bytes.clear();
                for (int k = 1 + random.bounded(12); k > 0; --k) {
                    QByteArray piece = pieces.at(random.bounded(pieces.size()));
                    if (random.bounded(3) == 0)
                        piece = QByteArray(1, char(1 + random.bounded(255)));
                    piece.replace('\n', "").replace('\r', "");
                    if (!slashes)
                        piece.replace('/', "");
                    bytes += piece;
                }
            }
            return bytes;
        };

        const QByteArray base = QFile::encodeName(m_dir.filePath("random"));
        QVERIFY(::mkdir(base.constData(), 0755) == 0 || errno == EEXIST);
        QList<QByteArray> found, missing, file;
        // Every fifth of the 300 paths is a found client, 60 in all; the other 240 are missing
        // paths.
        for (int n = 0; n < 300; ++n) {
            if (n % 5 == 0) {
                // A client folder named by random bytes.
                const QByteArray folder = base + '/' + QByteArray::number(n) + randomBytes(false);
                QVERIFY2(::mkdir(folder.constData(), 0755) == 0, folder.toHex().constData());
                const QByteArray config = folder + "/client.cfg";
                const int fd = ::open(config.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                QVERIFY(fd >= 0);
                // machineid is n, so found row 7 is the client made at n = 35.
                const QByteArray cfg = "machineid=" + QByteArray::number(n) + "\nusername=u\nteam=1\n";
                QCOMPARE(::write(fd, cfg.constData(), cfg.size()), ssize_t(cfg.size()));
                ::close(fd);
                found.append(config);
                file.append(config);
            } else {
                // Anything that is not there ("/" and ".." are).
                QByteArray path;
                struct stat st = {};
                // Paths are drawn until lstat finds nothing there; half are absolute under
                // /nirgends/, half relative.
                do
                    path = (random.bounded(2) ? "/nirgends/" : "") + randomBytes(true);
                while (::lstat(path.constData(), &st) == 0);
                missing.append(path);
                file.append(path);
            }
        }
        QByteArray bytes = "Version 170\n";
        for (int i = 0; i < 25; ++i)
            bytes += "\n";
        bytes += QByteArray::number(file.size()) + "\n" + file.join('\n') + "\n";
        QVERIFY(TextIO::writeFileAtomically(prefsPath(), bytes));

        for (int round = 0; round < 2; ++round) {
            EigenschaftenState e;
            Prefs::ReadPrefs(e, prefsPath());
            // Round one reads the mixed file, round two the file round one wrote; both must give
            // the same tables.
            QCOMPARE(e.LocalClientsArray.rowCount(), found.size());
            QCOMPARE(e.PrefLocalClientsArrayUnavailableClients.count(), missing.size());
            // Found clients keep the order of their paths: index 7 is n = 35.
            QCOMPARE(e.LocalClientsArray.cell(7, LcaMachineID), QString("35"));
            QVERIFY(Prefs::WritePrefs(e, prefsPath()));
            QByteArray written;
            QVERIFY(TestSupport::readFile(prefsPath(), &written));
            const QList<QByteArray> lines = written.split('\n');
            QCOMPARE(lines.value(26), QByteArray::number(file.size()));
            const QList<QByteArray> paths = lines.mid(27, file.size());
            for (qsizetype i = 0; i < paths.size(); ++i) {
                // The writer puts all found clients first, then all missing paths, each group in
                // its original order.
                const QByteArray &expected = i < found.size() ? found.at(i) : missing.at(i - found.size());
                QVERIFY2(paths.at(i) == expected, (paths.at(i).toHex() + " != " + expected.toHex()).constData());
            }
            QCOMPARE(paths.size(), file.size());
        }
        // Removed by their bytes (the temporary folder's own removal goes by text).
        for (const QByteArray &config : std::as_const(found)) {
            ::unlink(config.constData());
            ::rmdir(config.left(config.lastIndexOf('/')).constData());
        }
        ::rmdir(base.constData());
    }

    // A path the system cannot take (it holds a NUL) names no file: it is kept unchanged.
    void pathWithNulKeptAsItIs()
    {
        // The length is given so the bytes after the NUL stay in the array: 23 bytes in all.
        const QByteArray odd("/etc/passwd\0/client.cfg", 23);
        QByteArray file = "Version 170\n";
        for (int i = 0; i < 25; ++i)
            file += "\n";
        file += "1\n" + odd + "\n";
        QVERIFY(TextIO::writeFileAtomically(prefsPath(), file));
        EigenschaftenState e;
        Prefs::ReadPrefs(e, prefsPath());
        // The path gives no client row but one unavailable entry, and the write puts all 23 bytes
        // back.
        QCOMPARE(e.LocalClientsArray.rowCount(), 0);
        QCOMPARE(e.PrefLocalClientsArrayUnavailableClients.count(), 1);
        QVERIFY(Prefs::WritePrefs(e, prefsPath()));
        QByteArray written;
        QVERIFY(TestSupport::readFile(prefsPath(), &written));
        QVERIFY(written.endsWith("\n1\n" + odd + "\n"));
    }

    void truncatedFileReadsDefaults()
    {
        // Only the version, id and timer lines are present; every later setting keeps its start
        // value, and hops is not set to 2 as on a first run.
        writePrefs({"Version 170", "ID5", "4"});
        EigenschaftenState e;
        Prefs::ReadPrefs(e, prefsPath());
        QCOMPARE(dump(e), startValuesWith({{"timer", "4"}}));
    }

    void oldWidthsLayout10Empty()
    {
        // A bare number on the first line selects layout 1.0; the other 15 lines are empty.
        QStringList lines{"1"};
        for (int i = 2; i <= 16; ++i)
            lines.append(QString());
        writePrefs(lines);
        EigenschaftenState e;
        Prefs::ReadPrefs(e, prefsPath());
        // With an empty widths line the enabled columns get this fixed text and the widths stay
        // zero.
        QCOMPARE(e.PrefMainListBoxEnabledColums,
                 QStringLiteral("True,True,True,True,True,True,True,False,False,True,True,True,True,True,True,"));
        QCOMPARE(dump(e).value("widths"), zeroWidths);
    }

    void clientConfig_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("values");
        // values lists machineid, username and team, the first three cells of the table row,
        // whatever their order in the file.
        QTest::newRow("lf") << QByteArray("[settings]\nusername=anon\nteam=0\nmachineid=3\n")
                            << QStringList{"3", "anon", "0"};
        // CR before each line feed is dropped, and UTF-8 letters read as such.
        QTest::newRow("crlf, no carriage return kept")
            << QByteArray("[settings]\r\nusername=Grüße\r\nteam=123\r\nmachineid=1\r\n")
            << QStringList{"1", "Grüße", "123"};
        QTest::newRow("spaces kept") << QByteArray("username= a b \nteam=7\nmachineid=2\n")
                                     << QStringList{"2", " a b ", "7"};
        QTest::newRow("last line without line feed")
            << QByteArray("username=u\nteam=9\nmachineid=4") << QStringList{"4", "u", "9"};
        QTest::newRow("missing key is empty") << QByteArray("username=u\nmachineid=4\n") << QStringList{"4", "u", ""};
        QTest::newRow("empty value") << QByteArray("username=\nteam=1\nmachineid=5\n") << QStringList{"5", "", "1"};
        // The first username is taken; with no machineid or team line those cells are empty.
        QTest::newRow("first occurrence") << QByteArray("username=a\nusername=b\n") << QStringList{"", "a", ""};
        // A byte that is not UTF-8 is read as Latin-1, so the name comes out as Jürgen.
        QTest::newRow("latin-1 file") << QByteArray("username=J\xfcrgen\n") << QStringList{"", "Jürgen", ""};
        // An empty file still adds a row, with empty values and the path.
        QTest::newRow("empty file") << QByteArray() << QStringList{"", "", ""};
    }
    void clientConfig()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, values);
        // Every row writes the same client.cfg; a fresh table per row means the one row read is at
        // index 0.
        QVERIFY(QDir().mkpath(m_dir.filePath("cfgcase")));
        const QString path = m_dir.filePath("cfgcase/client.cfg");
        QVERIFY(TextIO::writeFileAtomically(path, text));
        TextTable local{LcaColumnCount};
        Prefs::addLocalClientFromConfig(local, path);
        const QStringList row = local.row(0);
        QCOMPARE(row.mid(0, 3), values);
        // The config path is kept in its own column beside the three values.
        QCOMPARE(row.at(LcaConfigPath), path);
        QCOMPARE(local.rowCount(), 1);
    }

    void roundTripEveryValue()
    {
        EigenschaftenState e;
        e.PrefID = "ID3849000000123";
        e.PrefSendDataTimer = 10;
        e.PrefUDPGroupString = "239.255.1.1";
        e.PrefUDPPortString = "29180";
        e.PrefRouterHops = 4;
        e.PrefRequestNilObjects = e.PrefHideMainWindowOnStartup = e.PrefHideMainOnDeactivate = e.PrefExtendedColors =
            true;
        e.PrefDockMode = 2;
        e.PrefGroupSettingInteger = 7;
        for (int i = 0; i < MainListColumnWidthCount; ++i)
            e.PrefMainWindowListBoxColumnWidths[i] = 10 * i;
        e.PrefMainListBoxEnabledColums = "True,False,True,";
        e.PrefListBoxSortedColumn = 6;
        e.PrefListBoxSortDirection = -1;
        e.PrefStartTimeFormat = 1;
        e.PrefDueTimeFormat = 5;
        e.PrefUpdateTimeFormat = 8;
        e.PrefMainSortDirection = -1;
        e.PrefMainSortedColumn = 3;
        e.PrefTransparencyValue = 180;
        // A negative top and a large left come back unchanged: the file keeps frame values without
        // correcting them.
        e.PrefMainTop = -20;
        e.PrefMainLeft = 2000;
        e.PrefMainWidth = 800;
        e.PrefMainHeigth = 600;
        Prefs::addLocalClientFromConfig(e.LocalClientsArray, m_present);
        e.PrefLocalClientsArrayUnavailableClients.add(m_missing);
        // Two unavailable paths, one with a non-ASCII letter, must keep their order.
        e.PrefLocalClientsArrayUnavailableClients.add("/Volumes/Über/client.cfg");
        const Values before = dump(e);
        QVERIFY(Prefs::WritePrefs(e, prefsPath()));
        e = EigenschaftenState{};
        Prefs::ReadPrefs(e, prefsPath());
        // Every field in the dump survives the write and read; PrefID is checked on its own since
        // dump leaves it out.
        QCOMPARE(dump(e), before);
        QCOMPARE(e.PrefID, QStringLiteral("ID3849000000123"));
    }

    // Damaged files of every layout: reading never fails, the tables keep their spare rows,
    // and what was read survives a write and a second read unchanged.
    void randomFilesReadAndRoundTrip()
    {
        // A fixed seed keeps the 300 files the same in every run.
        QRandomGenerator random(20261214);
        // Every historic layout, a bare number for 1.0 and an empty first line.
        const QStringList firstLines{"Version 110", "Version 120", "Version 130", "Version 131", "Version 140",
                                     "Version 160", "Version 161", "Version 170", "12",          ""};
        // Keywords, numbers out of int range or not integers, a widths-like list, a path and a
        // version line out of place.
        const QStringList words{"RequestNilObjects",
                                "HideMainOnStart",
                                "ShowInfoInDock",
                                "UseAlternateColours",
                                "-1",
                                "0",
                                "7",
                                "2147483648",
                                "-99999999999",
                                "1e9",
                                "3.5",
                                "1,2,3,",
                                ",,,,",
                                "Grüße",
                                " ",
                                "/x/client.cfg",
                                "\xff\x00",
                                "Version 170"};
        for (int n = 0; n < 300; ++n) {
            QStringList lines{firstLines.at(random.bounded(firstLines.size()))};
            const int count = random.bounded(40);
            for (int i = 0; i < count; ++i) {
                if (random.bounded(3) == 0) {
                    QString junk;
                    for (int k = random.bounded(30); k > 0; --k)
                        junk += QChar(char16_t(1 + random.bounded(0x2FF)));
                    lines.append(junk);
                } else {
                    lines.append(words.at(random.bounded(words.size())));
                }
            }
            EigenschaftenState e;
            MessageBox::clearShown();
            writePrefs(lines);
            const Prefs::ReadResult r = Prefs::ReadPrefs(e, prefsPath());
            // The row at highestIndex must be an empty spare row even after damaged input.
            QCOMPARE(e.LocalClientsArray.row(e.LocalClientsArray.highestIndex()), QStringList());
            QCOMPARE(e.LocalClientsArray.cell(e.LocalClientsArray.highestIndex(), 0), QString());
            // Whatever the input, the unavailable list's spare entry holds nothing but white
            // space.
            QVERIFY(e.PrefLocalClientsArrayUnavailableClients.spare().trimmed().isEmpty());
            QVERIFY(!e.PrefID.isEmpty());

            // The first read's result, not the input, is the reference: writing it and reading
            // again must change nothing, the id included.
            const Values first = dump(e);
            const QString id = e.PrefID;
            TextIO::KnownFile known = r.known;
            QVERIFY(Prefs::WritePrefs(e, prefsPath(), &known));
            e = EigenschaftenState{};
            Prefs::ReadPrefs(e, prefsPath());
            QCOMPARE(dump(e), first);
            QCOMPARE(e.PrefID, id);
        }
    }

    // The file is read only as a regular file (also through a link) of sensible size, never
    // blocking: a FIFO, a device, a folder or a file beyond the limit is not read (start
    // values; the caller reports it) and is never replaced by the write at quit. A path the
    // system could not look at is such a file too, never a missing one (not a first run): links
    // it refuses as a loop leave the file at their end exactly as it was, though links at the
    // last part alone would reach it. A real file naming thousands of clients reads whole.
    void oddFilesNotRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<TextIO::RegularFileRead>("read");
        using R = TextIO::RegularFileRead;
        QTest::newRow("FIFO") << "fifo" << R::NotRegular;
        QTest::newRow("link to a FIFO") << "link to fifo" << R::NotRegular;
        QTest::newRow("link to an endless device") << "link to device" << R::NotRegular;
        QTest::newRow("folder") << "folder" << R::NotRegular;
        QTest::newRow("beyond the limit") << "huge" << R::TooLarge;
        QTest::newRow("20 hops through a linked folder (a loop to the system)") << "link chain" << R::Unreadable;
        QTest::newRow("20,000 client paths") << "many clients" << R::Ok;
    }
    void oddFilesNotRead()
    {
        QFETCH(QString, kind);
        QFETCH(TextIO::RegularFileRead, read);
        QTemporaryDir dir;
        const QString path = dir.filePath("ProteinSentinel.prefs");
        const QString elsewhere = dir.filePath("elsewhere");
        // node is what lstat checks before and after: the link's target for the link kinds, else
        // the settings path itself.
        const QByteArray node = QFile::encodeName(kind.startsWith("link") ? elsewhere : path);
        QStringList many;
        if (kind == "link chain") {
            QVERIFY(TextIO::writeFileAtomically(elsewhere, "Version 170\nID4711\n"));
            // A chain of 20 links that the system gives up on as a loop, although its end is a
            // real file with ID4711.
            QVERIFY(TestSupport::makeLinkChain(dir.path(), "ProteinSentinel.prefs", 20, "elsewhere"));
        } else if (kind.endsWith("fifo")) {
            QVERIFY(::mkfifo(node.constData(), 0600) == 0);
        } else if (kind.endsWith("device")) {
            // A character device at elsewhere, reached through the link made below.
            QVERIFY(::mknod(node.constData(), S_IFCHR | 0600, makedev(1, 5)) == 0);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "huge") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("Version 170\nID1\n") > 0);
            // Resizing to one byte past Paths::MaxFileBytes makes the file too large without
            // writing that much data.
            QVERIFY(file.resize(Paths::MaxFileBytes + 1)); // sparse
        } else {
            for (int i = 0; i < 20000; ++i)
                many.append(
                    QStringLiteral("/home/anna/Folding/Rechner-%1/Client-mit-einem-langen-Namen/client.cfg").arg(i));
            QVERIFY(TextIO::writeFileAtomically(
                path, TextIO::joinLines(QStringList{"Version 170", "ID9", "3"} + QStringList(23, "0") +
                                        QStringList{QString::number(many.size())} + many)));
        }
        // The link chain made its own links; the other link kinds get one link from the settings
        // path to elsewhere.
        if (kind.startsWith("link") && kind != "link chain")
            QVERIFY(QFile::link(elsewhere, path));
        struct stat before = {};
        // Mode, inode and size are taken to show afterwards that the failed write left the node
        // alone.
        QVERIFY(::lstat(node.constData(), &before) == 0);

        EigenschaftenState e;
        const Prefs::ReadResult r = Prefs::ReadPrefs(e, path);
        QCOMPARE(r.fileRead, read);
        // A file that exists but is not read is never a first run.
        QVERIFY(!r.firstRun());
        if (read == TextIO::RegularFileRead::Ok) {
            QCOMPARE(e.PrefID, QStringLiteral("ID9"));
            QCOMPARE(e.PrefLocalClientsArrayUnavailableClients.entries(), many);
            return;
        }
        // Nothing is read: no known file and exactly the start values, hops included.
        QVERIFY(!r.known);
        Values values = dump(e);
        QCOMPARE(values, startValuesWith({}));

        QString error;
        TextIO::KnownFile known = r.known;
        // Without a known file and with an odd node at the path, the write refuses and fills the
        // error text.
        QVERIFY(!Prefs::WritePrefs(e, path, &known, &error));
        QVERIFY(!error.isEmpty());
        struct stat after = {};
        QVERIFY(::lstat(node.constData(), &after) == 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_size, before.st_size);
        // A link stays a link: the write did not replace it with a regular file.
        QCOMPARE(QFileInfo(path).isSymLink(), kind.startsWith("link"));
        // No .unread copy is made of a file that was never read.
        QVERIFY(!QFile::exists(path + ".unread"));
        if (kind == "link chain") {
            QByteArray kept;
            QVERIFY(TestSupport::readFile(elsewhere, &kept));
            // The file at the end of the chain keeps its bytes.
            QCOMPARE(kept, QByteArray("Version 170\nID4711\n"));
        }
    }

    void unwritableTargetKeepsOldFile()
    {
        writePrefs({"Version 170", "IDold"});
        QString error;
        // The target's parent is a regular file, so no file can be made there and the write must
        // fail with an error text.
        QVERIFY(!Prefs::WritePrefs(EigenschaftenState{}, m_dir.filePath("ProteinSentinel.prefs/sub"), nullptr, &error));
        QVERIFY(!error.isEmpty());
        QString text;
        QVERIFY(TestSupport::readTextFile(prefsPath(), &text));
        // The existing settings file that the failed target passes through is left as it was.
        QCOMPARE(text, QStringLiteral("Version 170\nIDold\n"));
    }
};

QTEST_GUILESS_MAIN(TestPrefs)
#include "tst_prefs.moc"
