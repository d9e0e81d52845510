/*
 * Drives the local clients settings page (`SettingsClientsPage`) through its buttons, lists and
 * volume search, and checks the tables in `Eigenschaften`, the page's lists, the recorded message
 * boxes and the page's signals after each step. Message boxes, the folder dialog and the volume
 * list run in test mode, so a test sets the dialog's answer and the volumes, then reads back what
 * was shown. `initTestCase` builds every client folder once in a temporary folder, including
 * unreadable, FIFO, linked, line-break and non-UTF-8 cases. `init` resets the preferences before
 * each test, so each test starts with empty tables. The last test uses the `App` created once for
 * the run and its global timer.
 */
#include "app/App.h"
#include "monitor/GlobalTimerKlasse.h"
#include "monitor/ReadFoldingStatusFileThread.h"
#include "platform/DockTile.h"
#include "platform/FileNames.h"
#include "platform/MessageBox.h"
#include "platform/Volumes.h"
#include "state/Eigenschaften.h"
#include "ui/common/FolderDialog.h"
#include "ui/settings/FensterEinstellung.h"
#include "ui/settings/LocalClientRules.h"
#include "ui/settings/SettingsClientsPage.h"

#include "SettingsTestSupport.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTreeWidget>
#include <memory>

using SettingsTest::makeClient;
using SettingsTest::writeFile;

namespace {

// Compared word for word with what `MessageBox::shown()` recorded, so the spelling has to match
// the page's text exactly.
const QString NoConfigText = QStringLiteral("Die nötigen Dateien konnten nicht im ausgewählten Verzeichniss gefunden "
                                            "werden. Bitte wählen Sie das Folding@Home Verzeichniss erneut aus.");
// Expected when the chosen folder's client.cfg already has a row in `LocalClientsArray`.
const QString ListedText = QStringLiteral("Dieser Folding@Home Client ist bereits in der Liste. Wählen Sie bitte "
                                          "einen andern Client, um ihn der Liste hinzuzufügen.");
// Expected when client.cfg exists but lacks a needed key, as add/noteam lacks "team".
const QString KeysText = QStringLiteral(
    "Das gewählte Verzeichniss beinhaltet leider nicht die richtigen Datein bzw. stimmt deren Inhalt nicht. Wählen "
    "Sie das Verzeichniss bitte erneut aus. Falls Sie eine neuere Version von Folding@Home nutzen, sehen Sie bitte "
    "auf der ProteinSentinel Web- Site nach, ob eine Aktualisierung vorhanden ist.");
// Expected when the selected volume's root path does not exist.
const QString NotSearchableText = QStringLiteral("Konnte das angegebene Laufwerk nicht durchsuchen.");
// Expected when a search is started with no volume chosen.
const QString NoVolumeText =
    QStringLiteral("Das aufgewählte Laufwerk ist nicht verfügbar. Bitte wählen Sie erneut aus der Liste.");

// The texts of all message boxes recorded since the last `clearShown()` in `init`, in the order
// they were shown.
QStringList messages()
{
    QStringList texts;
    for (const MessageBox::Request &r : MessageBox::shown())
        texts << r.text;
    return texts;
}

// Reads rows 0 to `rowCount() - 1` only; the spare empty row past the end that some tests check is
// left out.
QStringList column(const TextTable &table, int c)
{
    QStringList values;
    for (int r = 0; r < table.rowCount(); ++r)
        values << table.cell(r, c);
    return values;
}

// Compared with `column()` to check that the list shows the table's rows in the table's order.
QStringList listColumn(const QTreeWidget *list, int c)
{
    QStringList values;
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        values << list->topLevelItem(r)->text(c);
    return values;
}

// True when the list's "ID" column is wide enough to show the text whole (no "…").
bool idShowsWhole(const QTreeWidget *list, const QString &id)
{
    // The room left for text is the section width minus the focus-frame margin plus one on each
    // side; `elidedText` returns the ID unchanged only if it fits in that room.
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    const int room = list->header()->sectionSize(0) - 2 * margin;
    return QFontMetrics(list->font()).elidedText(id, Qt::ElideRight, room) == id;
}

} // namespace

// The local clients page: both lists, adding a client from a folder, removing, the volume
// menu and the volume search, and what the application does after each change.
class TestClientsPage : public QObject
{
    Q_OBJECT
    TestSupport::TempConfig m_config;
    // Holds every client folder for the run; the non-UTF-8 folder is removed by bytes in
    // `cleanupTestCase`, because removal by text cannot name it.
    QTemporaryDir m_dir;
    // Created in `initTestCase` after the test modes are on and the preferences are reset, and
    // kept for the whole run.
    std::unique_ptr<App> m_app;

    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString cfg(const QString &folder) const { return path(folder + QStringLiteral("/client.cfg")); }
    // A byte path: the prefix is encoded for the file system, and the last part holds a byte that
    // is not valid UTF-8 on its own.
    QByteArray latinFolder() const { return QFile::encodeName(path("odd-vol")) + "/J\xfcrgen"; }

    // A local client row as the preference file gives it (client monitoring's columns
    // filled, so that a move of the row shows).
    static void listClient(const QString &configPath, const QString &machine)
    {
        // Nine columns: machine ID, user, team, config path, then five monitoring columns filled
        // with distinct text. Tests can then see that a new row leaves them empty and that a
        // removal moves a whole row.
        Eigenschaften.LocalClientsArray.addRow({machine, "user" + machine, "team" + machine, configPath,
                                                "tracker" + machine, "tpp" + machine, "last" + machine, "mod" + machine,
                                                "WU" + machine});
    }

    // Deferred deletes are flushed so that windows closed with a later delete are gone before the
    // next test creates its own.
    static void closeAll()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A search of a volume rooted at root, started from the page's controls; waits for its end.
    void search(SettingsClientsPage &page, const QString &root)
    {
        // The only volume is the test root, so after rebuilding the menu index 0 selects it.
        Volumes::setTestVolumes({{root, QStringLiteral("Test"), "ext4"}});
        page.BuildVolumeMenu();
        page.VolumePopupMenu->setCurrentIndex(0);
        QVERIFY(page.PushButtonSearch->isEnabled());
        QTest::mouseClick(page.PushButtonSearch, Qt::LeftButton);
        // The walk runs apart from the event loop; `searchRunning()` turns false only after the
        // page has finished the search, within 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(!page.searchRunning(), 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Root reads mode-000 files and FIFOs regardless of permissions, so the unreadable rows
        // would not test anything without dropping the capabilities.
        if (::geteuid() == 0)
            QVERIFY(SettingsTest::dropFileAccessOverride());
        // Stops the run rather than letting the unreadable cases pass for the wrong reason.
        QVERIFY2(SettingsTest::modeIsEnforced(m_dir.path()), "a file of mode 000 stays readable");
        MessageBox::setTestMode(true);
        FolderDialog::setTestMode(true);
        resetEigenschaften();
        m_app = std::make_unique<App>();

        // Client folders for adding by hand.
        QVERIFY(makeClient(path("add/valid"), "7", "anna", "42"));
        QVERIFY(QDir().mkpath(path("add/empty")));
        QVERIFY(writeFile(cfg("add/noteam"), "[settings]\nusername=x\nmachineid=1\n"));
        QVERIFY(makeClient(path("add/fah"), "3", "c", "1"));
        QVERIFY(makeClient(path("add/FAH"), "4", "d", "1"));
        QVERIFY(makeClient(path("add/case"), "5", "e", "1"));
        QVERIFY(makeClient(path("add/real"), "6", "f", "1"));
        // A link to a whole client folder; adding through it must match the folder it points to.
        QVERIFY(QFile::link(path("add/real"), path("add/reallink")));
        QVERIFY(SettingsTest::makeFifo(cfg("add/fifo")));
        QVERIFY(QDir().mkpath(path("add/cfglink")));
        // Here client.cfg itself is a link to add/valid's, which is accepted as machine 7.
        QVERIFY(QFile::link(cfg("add/valid"), cfg("add/cfglink")));
        QVERIFY(QDir().mkpath(path("add/fifolink")));
        QVERIFY(QFile::link(cfg("add/fifo"), cfg("add/fifolink")));
        QVERIFY(makeClient(path("add/locked"), "8", "g", "1"));
        QVERIFY(SettingsTest::setMode(cfg("add/locked"), 0));
        // 70,000 filler bytes push the file over a size limit, so it is reported as unreadable
        // even though its keys are present.
        QVERIFY(writeFile(cfg("add/huge"), "username=h\nteam=1\nmachineid=9\n" + QByteArray(70000, '#')));
        // A line break or carriage return in the path is refused with its own message, not read.
        QVERIFY(makeClient(path("add/line\nbreak"), "10", "i", "1"));
        QVERIFY(makeClient(path("add/carriage\rreturn"), "11", "j", "1"));

        // Volumes for the search.
        QVERIFY(makeClient(path("vol/Users/anna/fah-listed"), "20", "listed", "1"));
        // No "team" key, so the search skips it without a message.
        QVERIFY(writeFile(cfg("vol/Users/anna/fah-nokeys"), "[settings]\nusername=x\nmachineid=1\n"));
        // Several folders deep, to show that the search descends below the top levels.
        QVERIFY(makeClient(path("vol/Applications/deep/er/fah-new"), "21", "new", "1"));
        QVERIFY(SettingsTest::makeFifo(cfg("vol/fifo")));
        QVERIFY(makeClient(path("vol/locked"), "22", "locked", "1"));
        QVERIFY(SettingsTest::setMode(cfg("vol/locked"), 0));
        // Named "unstorable": a path with a line break is not added by the search.
        QVERIFY(makeClient(path("vol/line\nbreak"), "23", "unstorable", "1"));
        // Folders without any client.cfg: the search ends with an alert.
        QVERIFY(QDir().mkpath(path("empty-vol/a/b")));
        // A folder whose name is not UTF-8, a client.cfg that is a link to one elsewhere, and
        // one that is a link to a FIFO.
        QVERIFY(QDir().mkpath(path("odd-vol")));
        QVERIFY(SettingsTest::makeClientAt(latinFolder(), "40"));
        QVERIFY(QDir().mkpath(path("odd-vol/linked")));
        // The odd-vol search must add machine 7 through this link and skip the FIFO link below.
        QVERIFY(QFile::link(cfg("add/valid"), cfg("odd-vol/linked")));
        QVERIFY(QDir().mkpath(path("odd-vol/fifolinked")));
        QVERIFY(QFile::link(cfg("add/fifo"), cfg("odd-vol/fifolinked")));
        QVERIFY(makeClient(path("two-new/z"), "30", "z", "1"));
        QVERIFY(makeClient(path("two-new/a"), "31", "a", "1"));
        // Forty clients with IDs 100 to 139 make searches long enough to stop midway, and give
        // three-digit IDs for the column-width check.
        for (int i = 0; i < 40; ++i)
            QVERIFY(makeClient(path(QStringLiteral("many/c%1").arg(i)), QByteArray::number(100 + i), "m", "1"));
    }

    void cleanupTestCase()
    {
        // Windows and the application go before the files whose modes are restored.
        closeAll();
        m_app.reset();
        SettingsTest::setMode(cfg("add/locked"), 0600);
        SettingsTest::setMode(cfg("vol/locked"), 0600);
        // `QTemporaryDir` cannot remove this folder by its text name, so it is removed by bytes.
        SettingsTest::removeClientAt(latinFolder());
        Volumes::clearTestVolumes();
    }

    void init()
    {
        resetEigenschaften();
        // A valid port and group, so that closing the window is not refused for them.
        Eigenschaften.PrefUDPPortString = QStringLiteral("29179");
        Eigenschaften.PrefUDPGroupString = QStringLiteral("224.0.0.0");
        // Clears the recorded message boxes so `messages()` sees only this test's.
        MessageBox::clearShown();
        FolderDialog::setTestMode(true);
        // No volumes unless a test sets them, so the volume menu starts empty.
        Volumes::setTestVolumes({});
    }

    void cleanup() { closeAll(); }

    // ---- adding by hand ----

    void manualAdd_data()
    {
        QTest::addColumn<QStringList>("listed");   // client folders listed before
        QTest::addColumn<QString>("chosen");       // folder chosen in the dialog; empty: cancelled
        QTest::addColumn<QString>("message");      // the message shown; empty: none
        QTest::addColumn<QStringList>("machines"); // LocalClientsArray's machine IDs afterwards

        // Taken from `LocalClientRules`, so these rows follow whatever text it maps to
        // `Unreadable`.
        const QString unreadable = LocalClientRules::messageFor(LocalClientRules::AddCheck::Unreadable);
        QTest::newRow("valid, first client") << QStringList{} << "add/valid"
                                             << "" << QStringList{"7"};
        // Prepared rows are named "L"; the new client's row is added after them.
        QTest::newRow("valid, after others") << QStringList{"add/fah"} << "add/valid"
                                             << "" << QStringList{"L", "7"};
        QTest::newRow("cancelled") << QStringList{} << ""
                                   << "" << QStringList{};
        QTest::newRow("no client.cfg") << QStringList{} << "add/empty" << NoConfigText << QStringList{};
        QTest::newRow("no such folder") << QStringList{} << "add/nowhere" << NoConfigText << QStringList{};
        QTest::newRow("key missing") << QStringList{} << "add/noteam" << KeysText << QStringList{};
        QTest::newRow("already listed") << QStringList{"add/fah", "add/valid"} << "add/valid" << ListedText
                                        << QStringList{"L", "L"};
        // Only add/case exists on disk; a listed path that no longer exists still matches a chosen
        // folder differing only in letter case.
        QTest::newRow("other letter case, listed path gone")
            << QStringList{"add/Case"} << "add/case" << ListedText << QStringList{"L"};
        // add/FAH exists as its own client, so add/fah is a different client and is added.
        QTest::newRow("other letter case, another client") << QStringList{"add/FAH"} << "add/fah"
                                                           << "" << QStringList{"L", "3"};
        // Links are resolved on both sides: the chosen link or the listed link names the same
        // folder.
        QTest::newRow("through a linked folder")
            << QStringList{"add/real"} << "add/reallink" << ListedText << QStringList{"L"};
        QTest::newRow("listed through the link")
            << QStringList{"add/reallink"} << "add/real" << ListedText << QStringList{"L"};
        QTest::newRow("FIFO named client.cfg") << QStringList{} << "add/fifo" << unreadable << QStringList{};
        QTest::newRow("client.cfg is a link to a client.cfg") << QStringList{} << "add/cfglink"
                                                              << "" << QStringList{"7"};
        QTest::newRow("client.cfg is a link to a FIFO")
            << QStringList{} << "add/fifolink" << unreadable << QStringList{};
        QTest::newRow("unreadable") << QStringList{} << "add/locked" << unreadable << QStringList{};
        QTest::newRow("too large") << QStringList{} << "add/huge" << unreadable << QStringList{};
        QTest::newRow("line break in the path")
            << QStringList{} << "add/line\nbreak"
            << LocalClientRules::messageFor(LocalClientRules::AddCheck::LineBreakInPath) << QStringList{};
        QTest::newRow("carriage return in the path")
            << QStringList{} << "add/carriage\rreturn"
            << LocalClientRules::messageFor(LocalClientRules::AddCheck::LineBreakInPath) << QStringList{};
    }
    void manualAdd()
    {
        QFETCH(QStringList, listed);
        QFETCH(QString, chosen);
        QFETCH(QString, message);
        QFETCH(QStringList, machines);
        // Rows are put in before `Event_Open`, which fills the lists from the tables.
        for (const QString &folder : listed)
            listClient(cfg(folder), QStringLiteral("L"));
        SettingsClientsPage page;
        page.Event_Open();
        QSignalSpy sends(&page, &SettingsClientsPage::sendNowRequested);
        QSignalSpy removals(&page, &SettingsClientsPage::localClientRemoved);
        // With no answer set, the folder dialog reports a cancel.
        if (!chosen.isEmpty())
            FolderDialog::setNextAnswer(path(chosen));

        QTest::mouseClick(page.PushButtonAdd, Qt::LeftButton);

        // Each click on "add" shows the dialog exactly once, whatever it returns.
        QCOMPARE(FolderDialog::shown().size(), 1);
        QCOMPARE(messages(), message.isEmpty() ? QStringList{} : QStringList{message});
        const TextTable &local = Eigenschaften.LocalClientsArray;
        QCOMPARE(column(local, LcaMachineID), machines);
        QCOMPARE(listColumn(page.ListBox1, 0), machines);
        // The new row count is larger than the prepared count only when a client was added.
        const bool added = machines.size() > listed.size();
        QCOMPARE(sends.size(), added ? 1 : 0);
        QCOMPARE(removals.size(), 0);
        if (added) {
            const int row = local.rowCount() - 1;
            QCOMPARE(local.cell(row, LcaConfigPath), cfg(chosen));
            QCOMPARE(page.ListBox1->topLevelItem(row)->text(3), cfg(chosen));
            // Client monitoring's columns start empty; the spare row stays empty.
            QCOMPARE(local.row(row).mid(4), QStringList(5));
            QCOMPARE(local.cell(row + 1, LcaMachineID), QString());
        }
    }

    void folderDialogRequest()
    {
        SettingsClientsPage page;
        QTest::mouseClick(page.PushButtonAdd, Qt::LeftButton);
        // `value(0)` gives a default `Request` if no dialog was shown, so the comparisons fail
        // instead of crashing.
        const FolderDialog::Request r = FolderDialog::shown().value(0);
        QCOMPARE(r.prompt, QStringLiteral("Bitte wählen Sie das Folding@Home Verzeichniss."));
        QCOMPARE(r.acceptLabel, QStringLiteral("Wählen"));
        QCOMPARE(r.cancelLabel, QStringLiteral("Abbrechen"));
        // "Folding@home" beside the preferences folder when there is one, else that folder.
        const QString parent = QFileInfo(m_config.path()).absolutePath();
        // No Folding@home folder exists yet, so the dialog starts in the folder holding the
        // preference file.
        QCOMPARE(r.initialFolder, parent);
        QVERIFY(QDir().mkpath(QDir(parent).filePath("Folding@home")));
        QTest::mouseClick(page.PushButtonAdd, Qt::LeftButton);
        QCOMPARE(FolderDialog::shown().value(1).initialFolder, QDir(parent).filePath("Folding@home"));
        // Removed so that later tests see the dialog start in the parent folder again.
        QDir(QDir(parent).filePath("Folding@home")).removeRecursively();
    }

    // ---- the two lists ----

    void listsShowBothTables()
    {
        for (int i = 0; i < 3; ++i)
            listClient(QStringLiteral("/c%1/client.cfg").arg(i), QString::number(i + 1));
        Eigenschaften.PrefLocalClientsArrayUnavailableClients.add("/weg/a/client.cfg");
        // A path with markup characters must appear verbatim in the list.
        Eigenschaften.PrefLocalClientsArrayUnavailableClients.add("/weg/<b>/client.cfg");
        SettingsClientsPage page;
        page.Event_Open();

        QTreeWidget *list = page.ListBox1;
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("ID"));
        QCOMPARE(list->headerItem()->text(1), QStringLiteral("Benutzername"));
        QCOMPARE(list->headerItem()->text(2), QStringLiteral("Gruppe"));
        QCOMPARE(list->headerItem()->text(3), QStringLiteral("Pfad"));
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("2"));
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("user2"));
        QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("team2"));
        QCOMPARE(list->topLevelItem(1)->text(3), QStringLiteral("/c1/client.cfg"));
        // IDs are right-aligned and the team column is centred, and only the horizontal part is
        // compared.
        QCOMPARE(Qt::Alignment(list->topLevelItem(0)->textAlignment(0)) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(Qt::Alignment(list->topLevelItem(0)->textAlignment(2)) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        // Default widths: ID 20, team 60 and path 250 pixels.
        QCOMPARE(list->header()->sectionSize(0), 20);
        QCOMPARE(list->header()->sectionSize(2), 60);
        QCOMPARE(list->header()->sectionSize(3), 250);

        QCOMPARE(page.ListBoxNAClients->headerItem()->text(0), QStringLiteral("Momentan nicht vorhandene Clients"));
        QCOMPARE(listColumn(page.ListBoxNAClients, 0), (QStringList{"/weg/a/client.cfg", "/weg/<b>/client.cfg"}));

        // Rows 0, 2, ... tinted, 1, 3, ... white, in every cell of both lists.
        for (QTreeWidget *l : {page.ListBox1, page.ListBoxNAClients})
            for (int r = 0; r < l->topLevelItemCount(); ++r)
                for (int c = 0; c < l->columnCount(); ++c)
                    QCOMPARE(l->topLevelItem(r)->background(c).color(),
                             r % 2 == 0 ? QColor(0xE3, 0xEC, 0xF7) : QColor(Qt::white));

        // The rows keep the tables' order: a heading does not sort.
        QVERIFY(!list->isSortingEnabled());
        QVERIFY(!list->header()->sectionsClickable());
        QVERIFY(list->selectedItems().isEmpty());
        QVERIFY(!page.PushButtonRemove->isEnabled());
    }

    // The "ID" column is 20 pixels wide unless an ID needs more.
    void idColumnShowsEveryIdWhole_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("narrow");
        // Only one-digit IDs keep the 20-pixel column; two or more digits widen it.
        QTest::newRow("one digit") << QStringList{"1", "7", "9"} << true;
        QTest::newRow("two digits") << QStringList{"7", "16", "12"} << false;
        QTest::newRow("three digits") << QStringList{"123", "4"} << false;
    }
    void idColumnShowsEveryIdWhole()
    {
        QFETCH(QStringList, ids);
        QFETCH(bool, narrow);
        for (int i = 0; i < ids.size(); ++i)
            listClient(QStringLiteral("/c%1/client.cfg").arg(i), ids.at(i));
        SettingsClientsPage page;
        page.Event_Open();
        QCOMPARE(listColumn(page.ListBox1, 0), ids);
        for (const QString &id : std::as_const(ids))
            QVERIFY2(idShowsWhole(page.ListBox1, id), qPrintable(id));
        if (narrow)
            QCOMPARE(page.ListBox1->header()->sectionSize(0), 20);
    }

    void emptyTablesGiveEmptyLists()
    {
        SettingsClientsPage page;
        page.Event_Open();
        QCOMPARE(page.ListBox1->topLevelItemCount(), 0);
        QCOMPARE(page.ListBoxNAClients->topLevelItemCount(), 0);
    }

    // ---- removing ----

    void removeLocalClientMovesLaterRowsUp()
    {
        for (int i = 0; i < 3; ++i)
            listClient(QStringLiteral("/c%1/client.cfg").arg(i), QString::number(i));
        Eigenschaften.PrefLocalClientsArrayUnavailableClients.add("/weg/client.cfg");
        // Copied before the removal, so it can be compared with the row that moves up into place
        // 1.
        const QStringList last = Eigenschaften.LocalClientsArray.row(2);
        SettingsClientsPage page;
        page.Event_Open();
        QSignalSpy removals(&page, &SettingsClientsPage::localClientRemoved);
        QSignalSpy sends(&page, &SettingsClientsPage::sendNowRequested);

        page.ListBox1->topLevelItem(1)->setSelected(true);
        QVERIFY(page.PushButtonRemove->isEnabled());
        QTest::mouseClick(page.PushButtonRemove, Qt::LeftButton);

        const TextTable &local = Eigenschaften.LocalClientsArray;
        QCOMPARE(column(local, LcaMachineID), (QStringList{"0", "2"}));
        QCOMPARE(local.row(1), last); // all nine columns travel with the client
        // After the move, the old last place reads empty instead of keeping a stale copy.
        QCOMPARE(local.cell(2, LcaWorkUnitKey), QString());
        QCOMPARE(listColumn(page.ListBox1, 0), (QStringList{"0", "2"}));
        QCOMPARE(Eigenschaften.PrefLocalClientsArrayUnavailableClients.count(), 1);
        QCOMPARE(removals.size(), 1);
        QCOMPARE(sends.size(), 0); // the application sends after a removal
        QVERIFY(!page.PushButtonRemove->isEnabled());

        // Removing the only rows left leaves the spare row alone.
        for (int i = 0; i < 2; ++i) {
            page.ListBox1->topLevelItem(0)->setSelected(true);
            QTest::mouseClick(page.PushButtonRemove, Qt::LeftButton);
        }
        // Nine columns of an emptied table still read empty at row 0.
        QCOMPARE(local.rowCount(), 0);
        QCOMPARE(local.cell(0, LcaConfigPath), QString());
        QCOMPARE(removals.size(), 3);
    }

    // Selecting in one list clears the other's selection: "Entfernen" removes what was
    // selected last. A missing path is removed without sending anything.
    void lastSelectionDecides_data()
    {
        QTest::addColumn<bool>("missingLast");
        QTest::newRow("local client selected last") << false;
        QTest::newRow("missing path selected last") << true;
    }
    void lastSelectionDecides()
    {
        QFETCH(bool, missingLast);
        listClient("/c0/client.cfg", "0");
        listClient("/c1/client.cfg", "1");
        SpareList &missing = Eigenschaften.PrefLocalClientsArrayUnavailableClients;
        missing.add("/weg/a/client.cfg");
        missing.add("/weg/b/client.cfg");
        SettingsClientsPage page;
        page.Event_Open();
        QSignalSpy removals(&page, &SettingsClientsPage::localClientRemoved);
        QSignalSpy sends(&page, &SettingsClientsPage::sendNowRequested);

        if (missingLast) {
            page.ListBox1->topLevelItem(1)->setSelected(true);
            page.ListBoxNAClients->topLevelItem(0)->setSelected(true);
            // Selecting the second item cleared the first list's selection.
            QVERIFY(page.ListBox1->selectedItems().isEmpty());
        } else {
            page.ListBoxNAClients->topLevelItem(0)->setSelected(true);
            page.ListBox1->topLevelItem(1)->setSelected(true);
            QVERIFY(page.ListBoxNAClients->selectedItems().isEmpty());
        }
        QVERIFY(page.PushButtonRemove->isEnabled());
        QTest::mouseClick(page.PushButtonRemove, Qt::LeftButton);

        if (missingLast) {
            QCOMPARE(missing.entries(), QStringList{"/weg/b/client.cfg"});
            QCOMPARE(listColumn(page.ListBoxNAClients, 0), QStringList{"/weg/b/client.cfg"});
            QCOMPARE(Eigenschaften.LocalClientsArray.rowCount(), 2);
            // Removing a missing path emits no `localClientRemoved`, so the application gets no
            // send from it.
            QCOMPARE(removals.size(), 0);
        } else {
            QCOMPARE(missing.count(), 2);
            QCOMPARE(column(Eigenschaften.LocalClientsArray, LcaMachineID), QStringList{"0"});
            QCOMPARE(removals.size(), 1);
        }
        QCOMPARE(sends.size(), 0);

        // Nothing selected: the button is off and removes nothing.
        QVERIFY(!page.PushButtonRemove->isEnabled());
        page.PushButtonRemove_Action();
        // One of the four entries is gone either way: 2 local + 1 missing, or 1 local + 2 missing,
        // gives 3.
        QCOMPARE(Eigenschaften.LocalClientsArray.rowCount() + missing.count(), 3);
    }

    // ---- the volume menu ----

    void volumeMenuFollowsTheMounts()
    {
        Volumes::setTestVolumes({{"/", "/", "ext4"}, {"/home", "/home", "ext4"}});
        FensterEinstellung *w = FensterEinstellung::instance();
        SettingsClientsPage *page = w->LocalClientsPage;
        QCOMPARE(page->VolumePopupMenu->count(), 2);
        QCOMPARE(page->VolumePopupMenu->itemText(1), QStringLiteral("/home"));
        // Nothing is chosen after a build, so the search button stays off until a volume is
        // picked.
        QCOMPARE(page->VolumePopupMenu->currentIndex(), -1);
        QCOMPARE(page->TheVolumeCount, 2);
        QVERIFY(!page->PushButtonSearch->isEnabled());

        page->VolumePopupMenu->setCurrentIndex(1);
        QCOMPARE(page->TheSelectedVolume->rootPath, QStringLiteral("/home"));
        QVERIFY(page->PushButtonSearch->isEnabled());

        // A stick is plugged in: within about a second the menu is rebuilt, nothing chosen.
        Volumes::setTestVolumes({{"/", "/", "ext4"}, {"/home", "/home", "ext4"}, {"/media/s", "STICK", "vfat"}});
        // The page checks the mounts on its own; the new volume shows up within 3 s without a
        // call.
        QTRY_COMPARE_WITH_TIMEOUT(page->VolumePopupMenu->count(), 3, 3000);
        QCOMPARE(page->VolumePopupMenu->itemText(2), QStringLiteral("STICK (/media/s)"));
        QCOMPARE(page->VolumePopupMenu->currentIndex(), -1);
        QCOMPARE(page->TheVolumeCount, 3);
        QVERIFY(!page->PushButtonSearch->isEnabled());
        // Rebuilding clears the menu's choice but keeps the last selected volume.
        QCOMPARE(page->TheSelectedVolume->rootPath, QStringLiteral("/home")); // kept

        // One volume swapped for another (the count stays): rebuilt too.
        Volumes::setTestVolumes({{"/", "/", "ext4"}, {"/home", "/home", "ext4"}, {"/media/t", "OTHER", "vfat"}});
        // Only the third entry changed, with the count still 3, yet the menu is rebuilt.
        QTRY_COMPARE_WITH_TIMEOUT(page->VolumePopupMenu->itemText(2), QStringLiteral("OTHER (/media/t)"), 3000);
    }

    // ---- the volume search ----

    void search_data()
    {
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("added"); // machine IDs added, in any order
        QTest::addColumn<bool>("alert");
        QTest::newRow("one listed, one without keys, one new")
            << "vol" << QStringList{"vol/Users/anna/fah-listed"} << QStringList{"21"} << false;
        // The alert sounds only when the volume has no client.cfg at all, not when everything
        // found is already listed.
        QTest::newRow("no client.cfg at all") << "empty-vol" << QStringList{} << QStringList{} << true;
        QTest::newRow("every client listed already")
            << "two-new" << QStringList{"two-new/a", "two-new/z"} << QStringList{} << false;
        QTest::newRow("two new ones") << "two-new" << QStringList{} << QStringList{"30", "31"} << false;
        // String sort puts "40" before "7"; the FIFO link adds nothing.
        QTest::newRow("a folder name not UTF-8, a linked client.cfg, a link to a FIFO")
            << "odd-vol" << QStringList{} << QStringList{"40", "7"} << false;
    }
    void search()
    {
        QFETCH(QString, volume);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, added);
        QFETCH(bool, alert);
        for (const QString &folder : listed)
            listClient(cfg(folder), QStringLiteral("L"));
        SettingsClientsPage page;
        page.Event_Open();
        QSignalSpy sends(&page, &SettingsClientsPage::sendNowRequested);
        QSignalSpy alerts(&page, &SettingsClientsPage::alertSounded);
        QVERIFY(page.ChasingArrows1->isHidden());

        search(page, path(volume));

        const TextTable &local = Eigenschaften.LocalClientsArray;
        // The walk order is not fixed, so only the rows after the prepared ones are compared,
        // sorted.
        QStringList machines = column(local, LcaMachineID).mid(int(listed.size()));
        machines.sort();
        QCOMPARE(machines, added);
        QCOMPARE(listColumn(page.ListBox1, 0), column(local, LcaMachineID));
        for (int r = int(listed.size()); r < local.rowCount(); ++r) {
            struct stat st = {};
            // Each added path must name a regular file after links are followed, so FIFOs and
            // links to them never get a row.
            QVERIFY(::stat(FileNames::encodeName(local.cell(r, LcaConfigPath)).constData(), &st) == 0);
            QVERIFY(S_ISREG(st.st_mode));
        }
        QCOMPARE(alerts.size(), alert ? 1 : 0);
        QCOMPARE(sends.size(), 1); // after every normal end
        QVERIFY(messages().isEmpty());
        // Idle again.
        QVERIFY(page.ChasingArrows1->isHidden());
        QVERIFY(page.PushButtonStopSearch->isHidden());
        QVERIFY(!page.PushButtonSearch->isHidden());
        QVERIFY(page.VolumePopupMenu->isEnabled());
        QVERIFY(!page.CancelSearch);
    }

    // Each search looks at the listed clients as they are now: a listed client.cfg rewritten
    // since the last search (a new file renamed over the old one) is still the listed client.
    void searchAgainAfterAListedClientCfgWasRewritten()
    {
        listClient(cfg("two-new/a"), QStringLiteral("L"));
        listClient(cfg("two-new/z"), QStringLiteral("L"));
        SettingsClientsPage page;
        page.Event_Open();
        // Both clients are listed already, so the first search adds nothing.
        search(page, path("two-new"));
        QCOMPARE(Eigenschaften.LocalClientsArray.rowCount(), 2);

        QFile old(cfg("two-new/a"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        const QByteArray content = old.readAll();
        old.close();
        QVERIFY(writeFile(cfg("two-new/a") + ".new", content));
        // The rename puts a different file with the same content at the same path; the second
        // search must still match it to its row.
        QVERIFY(::rename(QFile::encodeName(cfg("two-new/a") + ".new").constData(),
                         QFile::encodeName(cfg("two-new/a")).constData()) == 0);

        search(page, path("two-new"));
        QCOMPARE(column(Eigenschaften.LocalClientsArray, LcaMachineID), (QStringList{"L", "L"}));
        QCOMPARE(listColumn(page.ListBox1, 0), (QStringList{"L", "L"}));
    }

    void searchStateWhileRunning()
    {
        SettingsClientsPage page;
        page.Event_Open();
        Volumes::setTestVolumes({{path("many"), "many", "ext4"}});
        page.BuildVolumeMenu();
        page.VolumePopupMenu->setCurrentIndex(0);
        QTest::mouseClick(page.PushButtonSearch, Qt::LeftButton);
        // Shown at once, before the first match arrives.
        QVERIFY(page.searchRunning());
        QVERIFY(!page.ChasingArrows1->isHidden());
        QVERIFY(!page.PushButtonStopSearch->isHidden());
        QVERIFY(page.PushButtonSearch->isHidden());
        // The stop button takes the search button's exact place.
        QCOMPARE(page.PushButtonStopSearch->geometry(), page.PushButtonSearch->geometry());
        QVERIFY(!page.VolumePopupMenu->isEnabled());
        QVERIFY(page.PushButtonAdd->isEnabled()); // adding by hand stays possible
        // A second press while it runs starts nothing more.
        page.StartCatSearch();
        QTRY_VERIFY_WITH_TIMEOUT(!page.searchRunning(), 20000);
        // Exactly 40 rows: the second start did not run a second walk that would add the clients
        // again.
        QCOMPARE(Eigenschaften.LocalClientsArray.rowCount(), 40);
        // The list shows every client found, each ID whole.
        QCOMPARE(listColumn(page.ListBox1, 0), column(Eigenschaften.LocalClientsArray, LcaMachineID));
        // The highest ID, 139, must fit in the widened ID column.
        QVERIFY(idShowsWhole(page.ListBox1, QStringLiteral("139")));
    }

    void searchFailures_data()
    {
        QTest::addColumn<bool>("volumeChosen");
        QTest::addColumn<QString>("message");
        QTest::newRow("volume gone") << true << NotSearchableText;
        QTest::newRow("no volume chosen") << false << NoVolumeText;
    }
    void searchFailures()
    {
        QFETCH(bool, volumeChosen);
        QFETCH(QString, message);
        SettingsClientsPage page;
        page.Event_Open();
        QSignalSpy sends(&page, &SettingsClientsPage::sendNowRequested);
        if (volumeChosen)
            page.TheSelectedVolume = VolumeInfo{path("unmounted"), "weg", "ext4"};
        page.StartCatSearch();
        QTRY_VERIFY_WITH_TIMEOUT(!page.searchRunning(), 20000);
        QCOMPARE(messages(), QStringList{message});
        // A failed search sends nothing, unlike a normal or stopped end.
        QCOMPARE(sends.size(), 0);
        QVERIFY(page.VolumePopupMenu->isEnabled());
        QVERIFY(!page.CancelSearch);
    }

    // The stop button (or Escape, also with another page shown) ends the search after the
    // current match: the clients found so far stay, the window could not close while it ran
    // and can afterwards.
    void stopMidSearch_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<int>("shownPage"); // the page shown when the search is stopped
        QTest::newRow("stop button") << false << int(FensterEinstellung::ClientsPage);
        QTest::newRow("escape") << true << int(FensterEinstellung::ClientsPage);
        QTest::newRow("escape on the general page") << true << int(FensterEinstellung::GeneralPage);
    }
    void stopMidSearch()
    {
        QFETCH(bool, escape);
        QFETCH(int, shownPage);
        Volumes::setTestVolumes({{path("many"), "many", "ext4"}});
        FensterEinstellung *w = FensterEinstellung::instance();
        w->setPage(FensterEinstellung::ClientsPage);
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        SettingsClientsPage *page = w->LocalClientsPage;
        QSignalSpy sends(page, &SettingsClientsPage::sendNowRequested);
        QSignalSpy alerts(page, &SettingsClientsPage::alertSounded);
        bool refusedClose = false;
        bool pressed = false;
        // Fires as soon as the first client row is added; `pressed` makes the handler act only
        // once.
        connect(page->ListBox1->model(), &QAbstractItemModel::rowsInserted, this, [&] {
            if (pressed)
                return;
            pressed = true;
            // Closing is attempted while the search still runs, and must be refused.
            refusedClose = w->searchRunning() && !w->close();
            // Switches to another page first, so that Escape is seen to work when the clients page
            // is not shown.
            w->setPage(shownPage);
            if (escape)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Escape);
            else
                QTest::mouseClick(page->PushButtonStopSearch, Qt::LeftButton);
        });
        page->VolumePopupMenu->setCurrentIndex(0);
        QTest::mouseClick(page->PushButtonSearch, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->searchRunning(), 20000);

        QVERIFY(refusedClose);
        // The stop takes effect after the current match, so only the first client found stays.
        QCOMPARE(Eigenschaften.LocalClientsArray.rowCount(), 1);
        // A stopped search still sends once, but sounds no alert.
        QCOMPARE(sends.size(), 1);
        QCOMPARE(alerts.size(), 0);
        QVERIFY(!page->CancelSearch);
        QVERIFY(page->PushButtonStopSearch->isHidden());
        QVERIFY(w->close());
    }

    // A stop pressed after the walk itself ended but before the first client it found was
    // handed to the page: the search ends as stopped, so no alert says that the volume holds
    // no client.cfg (it holds forty); nothing is added, and the page is idle again.
    void stopAfterTheWalkEndedSoundsNoAlert()
    {
        SettingsClientsPage page;
        page.Event_Open();
        Volumes::setTestVolumes({{path("many"), "many", "ext4"}});
        page.BuildVolumeMenu();
        page.VolumePopupMenu->setCurrentIndex(0);
        QSignalSpy sends(&page, &SettingsClientsPage::sendNowRequested);
        QSignalSpy alerts(&page, &SettingsClientsPage::alertSounded);
        page.PushButtonSearch->click();
        // Blocks the event loop for 100 ms, so the walk can finish while its results wait in the
        // queue.
        QThread::msleep(100); // the walk ends; what it found waits for the event loop
        page.PushButtonStopSearch->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page.searchRunning(), 20000);
        QCOMPARE(alerts.size(), 0);
        // Results still queued at the stop are dropped, so no row is added.
        QCOMPARE(Eigenschaften.LocalClientsArray.rowCount(), 0);
        QCOMPARE(sends.size(), 1);
        QVERIFY(!page.PushButtonSearch->isHidden());
        QVERIFY(!page.CancelSearch);
    }

    // The search ends (the end reported, the buttons back, the status sent) only after every
    // client it found was added, also when they are handed to the page in several turns and
    // the walk ended before the last of them.
    void searchEndsAfterTheLastMatch()
    {
        SettingsClientsPage page;
        page.Event_Open();
        QSignalSpy sends(&page, &SettingsClientsPage::sendNowRequested);
        QSignalSpy alerts(&page, &SettingsClientsPage::alertSounded);
        int added = 0;
        int addedWhileIdle = 0;
        connect(page.ListBox1->model(), &QAbstractItemModel::rowsInserted, this, [&] {
            ++added;
            if (!page.searchRunning())
                ++addedWhileIdle;
            // The walk ends while the first client is added; the others take several turns.
            QThread::msleep(added == 1 ? 100 : 1);
        });
        int addedAtEnd = -1;
        // Records how many rows had been added when the page asked to send.
        connect(&page, &SettingsClientsPage::sendNowRequested, this, [&] { addedAtEnd = added; });

        search(page, path("many"));

        QCOMPARE(addedAtEnd, 40);
        QCOMPARE(added, 40);
        // No row was added after the page reported the search as ended.
        QCOMPARE(addedWhileIdle, 0);
        QCOMPARE(Eigenschaften.LocalClientsArray.rowCount(), 40);
        QCOMPARE(sends.size(), 1);
        QCOMPARE(alerts.size(), 0);
    }

    // ---- what the application does after a change ----

    void applicationSendsAtOnceAndRestartsThePeriod()
    {
        // A short period (4 s), so that a restart shows in the time left; it never fires
        // within the test (a tick would open a socket).
        App &a = *m_app;
        a.GlobalTimer->setPeriod(4000);
        a.GlobalTimer->setMode(2);
        listClient(cfg("add/fah"), "3");
        FensterEinstellung *w = FensterEinstellung::instance();
        SettingsClientsPage *page = w->LocalClientsPage;
        // After 2.5 s of a 4-s period about 1.5 s remain, so anything below 1800 ms shows the
        // timer ran unrestarted.
        QTest::qWait(2500);
        QVERIFY(a.GlobalTimer->remainingTime() < 1800);

        FolderDialog::setNextAnswer(path("add/valid"));
        QTest::mouseClick(page->PushButtonAdd, Qt::LeftButton);
        QCOMPARE(Eigenschaften.LocalClientsArray.rowCount(), 2);
        // The add queued a pass at once and restarted the period, so more than 3 s remain again.
        QVERIFY(a.GlobalTimer->pendingPasses() > 0);
        QVERIFY(a.GlobalTimer->remainingTime() > 3000);
        // The queued pass finishes before the removal half starts.
        QTRY_COMPARE(a.GlobalTimer->pendingPasses(), 0);

        // A removal: the all-clients table is emptied, the status sent at once, the tile
        // shows the plain icon when a dock mode is set.
        Eigenschaften.FoldingClientArray.addRow({"ID1", "10.0.0.1", "3"});
        Eigenschaften.PrefDockMode = 1;
        QImage drawn(16, 16, QImage::Format_ARGB32);
        drawn.fill(Qt::red);
        // A red picture that the removal should replace, so a change of the tile image shows.
        DockTile::instance().setImage(drawn);
        QTest::qWait(1500);
        // 1.5 s into the restarted period about 2.5 s remain, below 2800 ms, before the removal.
        QVERIFY(a.GlobalTimer->remainingTime() < 2800);
        page->ListBox1->topLevelItem(0)->setSelected(true);
        QTest::mouseClick(page->PushButtonRemove, Qt::LeftButton);
        QCOMPARE(Eigenschaften.FoldingClientArray.rowCount(), 0);
        QCOMPARE(Eigenschaften.LocalClientsArray.rowCount(), 1);
        QVERIFY(a.GlobalTimer->pendingPasses() > 0);
        QVERIFY(a.GlobalTimer->remainingTime() > 3000);
        // With dock mode 1, the removal replaced the red picture on the tile.
        QVERIFY(DockTile::instance().currentImage() != drawn);
        a.GlobalTimer->setMode(0);
        QTRY_COMPARE(a.GlobalTimer->pendingPasses(), 0);
    }
};

QTEST_MAIN(TestClientsPage)
#include "tst_clientspage.moc"
