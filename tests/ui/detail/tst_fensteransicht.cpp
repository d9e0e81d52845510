/*
 * Drives the display-options sheet through the real main window and its menu item. Each test
 * starts from reset preferences with one client, known column flags and date styles, and a fixed
 * clock. It changes the sheet's boxes and pop-ups and checks what was stored and how the main list
 * was rebuilt. The App is built once in initTestCase and destroyed in cleanupTestCase. cleanup
 * closes every visible window except menus and delivers deferred deletes, so no sheet is still
 * open when the next test starts. Because the clock is fixed, the date samples can be compared
 * with DateFunctions output for the same moment.
 */
#include "app/App.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "state/DateFunctions.h"
#include "state/Eigenschaften.h"
#include "ui/common/ClientListRules.h"
#include "ui/common/Menueleiste1.h"
#include "ui/detail/FensterAnsicht.h"
#include "ui/detail/FensterInfoSheet.h"
#include "ui/overview/ClientListController.h"
#include "ui/overview/ClientListModel.h"
#include "ui/overview/FensterMain.h"

#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <memory>

using namespace ClientListRules;

namespace {

// The fixed clock reading in seconds, used for the samples and as the base of each client's last
// update time.
constexpr qint64 Now = 3'900'000'000;

// Fourteen fields with columns 1, 3, 6 and 9 on. The sheet must open with exactly these boxes
// ticked.
const QString Default =
    QStringLiteral("False,True,False,True,False,False,True,False,False,True,False,False,False,False,");

// The tests call isEnabled and trigger on the result directly, so the names used must be known to
// the menu bar.
QAction *item(const char *name)
{
    return Menueleiste1::instance()._Lookup(QString::fromUtf8(name));
}

// The indices of the ticked column boxes in box order, for comparing with lists such as {1, 3, 6,
// 9}.
QList<int> checkedBoxes(const FensterAnsicht *sheet)
{
    QList<int> on;
    for (int d = 0; d < int(sheet->CheckBox1.size()); ++d)
        if (sheet->CheckBox1[size_t(d)]->isChecked())
            on.append(d);
    return on;
}

} // namespace

// The display options opened from the main window: loading from and storing into the
// preferences, and the main list following what was applied.
class TestFensterAnsicht : public QObject
{
    Q_OBJECT
    TestSupport::TempConfig m_config;
    // The App is built once and destroyed in cleanupTestCase, after every test has run.
    std::unique_ptr<App> m_app;

    // The main window with one client, and the options opened from its menu.
    FensterAnsicht *openOptions()
    {
        // The list is refilled and the menu enabling updated first, so the options item's state
        // follows the current main window. If the item is still disabled, this returns nullptr
        // instead of triggering it.
        FensterMain *main = FensterMain::instance();
        main->Update_ListBox();
        Menueleiste1::instance().updateEnabling(main);
        if (!item("BearbeitenAnsicht")->isEnabled())
            return nullptr;
        item("BearbeitenAnsicht")->trigger();
        // Triggering the item opens the sheet; ifOpen then returns it.
        return FensterAnsicht::ifOpen();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Message-box test mode is set and the preferences reset before the App is built.
        MessageBox::setTestMode(true);
        resetEigenschaften();
        m_app = std::make_unique<App>();
    }

    void init()
    {
        resetEigenschaften();
        // Each test starts at the same moment; cleanup lifts the fixed time again.
        Clock::setFixedNow(Now);
        Eigenschaften.PrefMainListBoxEnabledColums = Default;
        Eigenschaften.PrefStartTimeFormat = 3;
        Eigenschaften.PrefDueTimeFormat = 6;
        Eigenschaften.PrefUpdateTimeFormat = 42; // from a hand-edited file: not offered
        Eigenschaften.PrefExtendedColors = true;
        // One client row indexed by the Fca constants; fields that are not set stay empty strings.
        QStringList row(FcaColumnCount);
        row[FcaSenderID] = "S1";
        row[FcaIPAddress] = "10.0.0.1";
        row[FcaMachineID] = "1";
        row[FcaClientStatus] = "1";
        row[FcaComputerName] = "Labor";
        row[FcaProgress] = "45 %";
        // The download time is a number of seconds and the due time an already formatted text.
        // applyStoresAndTheListFollows checks that the first is formatted by style and the second
        // is shown unchanged.
        row[FcaDownloadTime] = "3879180524";
        row[FcaDueTime] = "März 9 07:05:09";
        // Last updated ten seconds before Now.
        row[FcaLastUpdateTime] = QString::number(Now - 10);
        Eigenschaften.FoldingClientArray.addRow(row);
    }

    void cleanup()
    {
        // Menus are left alone. Closing the other windows and then delivering deferred deletes
        // lets ifOpen confirm that the sheet is gone.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !qobject_cast<QMenu *>(w))
                w->close();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!FensterAnsicht::ifOpen());
        Clock::setFixedNow(std::nullopt);
    }

    void cleanupTestCase() { m_app.reset(); }

    void opensLoadedFromThePreferences()
    {
        FensterAnsicht *sheet = openOptions();
        QVERIFY(sheet);
        QCOMPARE(sheet->windowTitle(), QString("Darstellungsoptionen"));
        QCOMPARE(sheet->parentWidget(), FensterMain::ifOpen());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(checkedBoxes(sheet), (QList<int>{1, 3, 6, 9}));
        QCOMPARE(sheet->CheckBox1[2]->text(), QString("IP- Addresse"));
        QCOMPARE(sheet->PopupMenuStart->currentIndex(), 3);
        QCOMPARE(sheet->PopupMenuDue->currentIndex(), 6);
        QCOMPARE(sheet->PopupMenuUpdate->currentIndex(), -1); // 42 is not offered
        QCOMPARE(sheet->PopupMenuStart->count(), 8);
        QVERIFY(sheet->CheckBox2->isChecked());
        // Samples of the current time in the chosen styles.
        QCOMPARE(sheet->SampleStart->text(), DateFunctions::FormatDateTimeString(double(Now), 3));
        QCOMPARE(sheet->SampleDue->text(), DateFunctions::FormatDateTimeString(double(Now), 6));
        // With no offered style chosen, the update sample stays empty until a row is picked.
        QCOMPARE(sheet->SampleUpdate->text(), QString());
        sheet->PopupMenuUpdate->setCurrentIndex(7);
        QCOMPARE(sheet->SampleUpdate->text(), DateFunctions::FormatDateTimeString(double(Now), 7));
        // updateSamples reads the clock again, so an hour later the sample shows Now + 3600.
        Clock::advance(3600);
        sheet->updateSamples();
        QCOMPARE(sheet->SampleUpdate->text(), DateFunctions::FormatDateTimeString(double(Now + 3600), 7));
    }

    // "Übernehmen" stores all five preferences and the list shows them at once.
    void applyStoresAndTheListFollows()
    {
        FensterMain *main = FensterMain::instance();
        main->Update_ListBox();
        // With the default flags the list has four columns, one for each flag that is on.
        QCOMPARE(main->ListBox1->header()->count(), 4);
        // A width the user dragged survives the rebuild that follows.
        main->ListBox1->header()->resizeSection(0, 150); // the computer column

        FensterAnsicht *sheet = openOptions();
        // "Alle" ticks all fifteen boxes. Unticking 0 and 14 leaves 1 to 13, which is stored as
        // "False," then thirteen "True," then "False,".
        QTest::mouseClick(sheet->PushButtonAlle, Qt::LeftButton);
        sheet->CheckBox1[0]->setChecked(false);
        sheet->CheckBox1[14]->setChecked(false);
        sheet->PopupMenuStart->setCurrentIndex(0); // style 0 is a style like any other
        sheet->PopupMenuDue->setCurrentIndex(5);
        sheet->CheckBox2->setChecked(false);
        QTest::mouseClick(sheet->PushButtonOK, Qt::LeftButton);
        QVERIFY(!FensterAnsicht::ifOpen());

        QCOMPARE(Eigenschaften.PrefMainListBoxEnabledColums, "False," + QString("True,").repeated(13) + "False,");
        QCOMPARE(Eigenschaften.PrefStartTimeFormat, 0);
        QCOMPARE(Eigenschaften.PrefDueTimeFormat, 5);
        QCOMPARE(Eigenschaften.PrefUpdateTimeFormat, 42); // kept, never -1
        QVERIFY(!Eigenschaften.PrefExtendedColors);

        QHeaderView *header = main->ListBox1->header();
        // Thirteen columns are shown, one for each ticked box.
        QCOMPARE(header->count(), 13);
        // The width dragged before the sheet opened is stored under DcComputerName and applied to
        // the rebuilt header.
        QCOMPARE(Eigenschaften.PrefMainWindowListBoxColumnWidths[DcComputerName], 150);
        QCOMPARE(header->sectionSize(0), 150);
        // The dates of the row, each by its own value and style.
        const auto *model = qobject_cast<const ClientListModel *>(main->ListBox1->model());
        QVERIFY(model);
        const HiddenRow &row = model->rows()[0];
        // Style 0 formats the start time. The due time was given as text and appears as it stands.
        QCOMPARE(row[DcStartTime], DateFunctions::FormatDateTimeString(3879180524.0, 0));
        QCOMPARE(row[DcDueTime], QString("März 9 07:05:09"));

        // Opened again, it shows the stored style 0 and keeps it.
        sheet = openOptions();
        QCOMPARE(sheet->PopupMenuStart->currentIndex(), 0);
        QCOMPARE(sheet->SampleStart->text(), DateFunctions::FormatDateTimeString(double(Now), 0));
        QTest::mouseClick(sheet->PushButtonOK, Qt::LeftButton);
        QCOMPARE(Eigenschaften.PrefStartTimeFormat, 0);
    }

    void abortChangesNothing()
    {
        FensterMain *main = FensterMain::instance();
        main->Update_ListBox();
        const int columns = main->ListBox1->header()->count();
        FensterAnsicht *sheet = openOptions();
        // All boxes are cleared and the start style changed; after aborting, the stored flags, the
        // style and the column count must be as before.
        QTest::mouseClick(sheet->PushButtonNone, Qt::LeftButton);
        sheet->PopupMenuStart->setCurrentIndex(0);
        QTest::mouseClick(sheet->PushButtonAbort, Qt::LeftButton);
        QVERIFY(!FensterAnsicht::ifOpen());
        QCOMPARE(Eigenschaften.PrefMainListBoxEnabledColums, Default);
        QCOMPARE(Eigenschaften.PrefStartTimeFormat, 3);
        QCOMPARE(main->ListBox1->header()->count(), columns);

        // Escape is "Abbrechen" too, and a new opening forgets what was not applied.
        sheet = openOptions();
        QTest::mouseClick(sheet->PushButtonAlle, Qt::LeftButton);
        QTest::keyClick(sheet, Qt::Key_Escape);
        QVERIFY(!FensterAnsicht::ifOpen());
        // Deferred deletes are delivered so the closed sheet is gone. The next sheet then loads
        // the stored Default set, not the "Alle" that was never applied.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sheet = openOptions();
        QCOMPARE(checkedBoxes(sheet), (QList<int>{1, 3, 6, 9}));
    }

    // "Übernehmen" keeps the selected client selected, whatever it changed: "Details
    // einblenden..." (Ctrl+I) then opens the information sheet on it.
    void applyKeepsTheSelection_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a column more") << "columnMore";
        QTest::newRow("a column less") << "columnLess";
        QTest::newRow("every column") << "all";
        QTest::newRow("colours only") << "colours";
        QTest::newRow("a date style only") << "dateStyle";
    }
    void applyKeepsTheSelection()
    {
        QFETCH(QString, change);
        // Adds a client like the one in init and returns its row in the client array, which can
        // differ from its row in the list.
        const auto addClient = [](const char *sender, const char *address, const char *computer) {
            QStringList row(FcaColumnCount);
            row[FcaSenderID] = sender;
            row[FcaIPAddress] = address;
            row[FcaMachineID] = "1";
            row[FcaClientStatus] = "1";
            row[FcaComputerName] = computer;
            row[FcaProgress] = "60 %";
            row[FcaLastUpdateTime] = QString::number(Now - 10);
            return Eigenschaften.FoldingClientArray.addRow(row);
        };
        addClient("S2", "10.0.0.2", "Keller");
        const int picked = addClient("S3", "10.0.0.3", "Dach");
        FensterMain *main = FensterMain::instance();
        main->Update_ListBox();
        QTreeView *list = main->ListBox1;
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QCOMPARE(list->model()->rowCount(), 3);
        // The list row is found through arrayRowForRow before selecting it, because list rows and
        // array rows need not match.
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            if (main->clientList()->arrayRowForRow(r) == picked)
                list->setCurrentIndex(list->model()->index(r, 0));
        }
        QCOMPARE(main->clientList()->selectedArrayRow(), picked);

        FensterAnsicht *sheet = openOptions();
        QVERIFY(sheet);
        // Each case changes one kind of setting: one column more or less, all columns, the colours
        // box or a date style. In every case the rebuilt list must keep the same client selected.
        if (change == "columnMore")
            sheet->CheckBox1[DcIPAddress]->setChecked(true);
        else if (change == "columnLess")
            sheet->CheckBox1[DcMachineID]->setChecked(false);
        else if (change == "all")
            QTest::mouseClick(sheet->PushButtonAlle, Qt::LeftButton);
        else if (change == "colours")
            sheet->CheckBox2->setChecked(false);
        else
            sheet->PopupMenuStart->setCurrentIndex(0);
        QTest::mouseClick(sheet->PushButtonOK, Qt::LeftButton);
        QVERIFY(!FensterAnsicht::ifOpen());

        QCOMPARE(main->clientList()->selectedArrayRow(), picked);
        const QModelIndexList selected = list->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        // Exactly one row is selected and the current index is on it, so keyboard commands act on
        // that client.
        QCOMPARE(list->currentIndex().row(), selected.first().row());
        QApplication::setActiveWindow(main);
        QVERIFY(QTest::qWaitForWindowActive(main));
        QTest::keyClick(list, Qt::Key_I, Qt::ControlModifier);
        QTRY_VERIFY(FensterInfoSheet::ifOpen());
        // ArrayLine is the array row of the client the information sheet shows.
        QCOMPARE(FensterInfoSheet::ifOpen()->ArrayLine, picked);
        FensterInfoSheet::ifOpen()->close();
    }

    // The windows show dates in the locale for dates, German where there is none: the
    // options' sample, the main list's column and the information sheet alike.
    void datesInTheLocaleForDates_data()
    {
        QTest::addColumn<QByteArray>("all");
        QTest::addColumn<QByteArray>("time");
        QTest::addColumn<QLocale>("shown");
        QTest::newRow("no locale: German")
            << QByteArray("C") << QByteArray() << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("an English one for dates")
            << QByteArray() << QByteArray("en_US.UTF-8") << QLocale(QLocale::English, QLocale::UnitedStates);
    }
    void datesInTheLocaleForDates()
    {
        QFETCH(QByteArray, all);
        QFETCH(QByteArray, time);
        QFETCH(QLocale, shown);
        // The object is built from the row's two values and C.UTF-8 and lives to the end of the
        // test, across all three windows. shown is the locale the dates are expected in.
        const TestSupport::LocaleVariables locale(all, time, QByteArray("C.UTF-8"));
        const auto date = [&shown](qint64 seconds, int style) {
            return DateFunctions::FormatDateTimeString(double(seconds), style, shown);
        };
        // Style 1 is used for the start, while the due style stays 6 from init.
        Eigenschaften.PrefStartTimeFormat = 1;

        FensterAnsicht *options = openOptions();
        QVERIFY(options);
        QCOMPARE(options->SampleStart->text(), date(Now, 1));
        QCOMPARE(options->SampleDue->text(), date(Now, 6));
        options->close();

        FensterMain *main = FensterMain::ifOpen();
        const auto *model = qobject_cast<const ClientListModel *>(main->ListBox1->model());
        QVERIFY(model);
        QCOMPARE(model->rows()[0][DcStartTime], date(3879180524, 1));

        // The sheet opens on array row 0, the client from init; its second tab shows the download
        // time in style 3.
        FensterInfoSheet *sheet = FensterInfoSheet::openFor(main, 0);
        QVERIFY(sheet);
        sheet->TabPanel1->setCurrentIndex(1);
        QCOMPARE(sheet->StaticTextDownload->text(), date(3879180524, 3));
        sheet->close();
    }

    // The three quick buttons touch only the column boxes.
    void quickButtons()
    {
        // All fifteen boxes are on before the sheet opens, so the effect of the "Standard" button
        // is visible.
        Eigenschaften.PrefMainListBoxEnabledColums = QString("True,").repeated(15);
        FensterAnsicht *sheet = openOptions();
        sheet->PopupMenuStart->setCurrentIndex(1);
        // PushButtonSandard sets the default set {1, 3, 6, 9} and None clears every box; neither
        // changes the start style or the colours box.
        QTest::mouseClick(sheet->PushButtonSandard, Qt::LeftButton);
        QCOMPARE(checkedBoxes(sheet), (QList<int>{1, 3, 6, 9}));
        QTest::mouseClick(sheet->PushButtonNone, Qt::LeftButton);
        QCOMPARE(checkedBoxes(sheet), QList<int>{});
        QCOMPARE(sheet->PopupMenuStart->currentIndex(), 1);
        QVERIFY(sheet->CheckBox2->isChecked());

        // No column at all: stored as fifteen "False," and the list is emptied.
        QTest::keyClick(sheet, Qt::Key_Return); // "Übernehmen" is the default button
        QVERIFY(!FensterAnsicht::ifOpen());
        // The start style chosen before the buttons were used is still stored.
        QCOMPARE(Eigenschaften.PrefMainListBoxEnabledColums, QString("False,").repeated(15));
        QCOMPARE(Eigenschaften.PrefStartTimeFormat, 1);
        QCOMPARE(FensterMain::ifOpen()->ListBox1->header()->count(), 0);
        QCOMPARE(FensterMain::ifOpen()->ListBox1->model()->rowCount(), 0);
    }
};

QTEST_MAIN(TestFensterAnsicht)
#include "tst_fensteransicht.moc"
