#include "app/App.h"
#include "net/Framing.h"
#include "net/SocketKlasse.h"
#include "platform/Browser.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "state/DateFunctions.h"
#include "state/Eigenschaften.h"
#include "state/WebAddresses.h"
#include "ui/common/Menueleiste1.h"
#include "ui/common/WindowLink.h"
#include "ui/detail/ChasingArrows.h"
#include "ui/detail/FensterInfoSheet.h"
#include "ui/detail/InfoSheetTexts.h"
#include "ui/overview/ClientListController.h"
#include "ui/overview/ClientListModel.h"
#include "ui/overview/FensterMain.h"

#include "support/FakeDatagramPort.h"
#include "support/TestSupport.h"
#include "support/WindowTestApp.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QTreeView>
#include <QUrlQuery>
#include <QWindow>
#include <memory>

namespace {

constexpr qint64 Now = 3'900'000'000;

QAction *item(const char *name)
{
    return Menueleiste1::instance()._Lookup(QString::fromUtf8(name));
}

struct Client
{
    QString sender;
    QString address;
    QString machine = QStringLiteral("1");
    QString name;
    QString status = QStringLiteral("2");
    QString progress = QStringLiteral("45 %");
    QString download = QStringLiteral("3879180524");
    QString due = QStringLiteral("3879785324");
    qint64 lastUpdate = Now - 30;
    QString user = QStringLiteral("anna");
    QString team = QStringLiteral("0");
    QString group = QStringLiteral("2");
    QString timePerPercent;
    QString mark = QStringLiteral("0:45");
};

int addClient(const Client &c)
{
    QStringList row(FcaColumnCount);
    row[FcaSenderID] = c.sender;
    row[FcaIPAddress] = c.address;
    row[FcaMachineID] = c.machine;
    row[FcaUserName] = c.user;
    row[FcaTeamNumber] = c.team;
    row[FcaClientStatus] = c.status;
    row[FcaProteinName] = QStringLiteral("p1234");
    row[FcaDownloadTime] = c.download;
    row[FcaDueTime] = c.due;
    row[FcaProgress] = c.progress;
    row[FcaLastUpdateTime] = QString::number(c.lastUpdate);
    row[FcaComputerName] = c.name;
    row[FcaCPUUsageLast] = QStringLiteral("12.5");
    row[FcaCPUUsageAverage] = QStringLiteral("10");
    row[FcaGroupCode] = c.group;
    row[FcaCheckpointMark] = c.mark;
    row[FcaTimePerPercent] = c.timePerPercent;
    return Eigenschaften.FoldingClientArray.addRow(row);
}

Client client(const char *name, const char *sender, const char *address)
{
    Client c;
    c.name = QString::fromUtf8(name);
    c.sender = QString::fromUtf8(sender);
    c.address = QString::fromUtf8(address);
    return c;
}

// A status record of layout "1.1" for a client, as a peer sends it.
QByteArray record11(const Client &c, const QString &status = QStringLiteral("2"))
{
    const QStringList fields{c.sender, c.address,  c.machine, c.user, c.team, status,  "p1234",         c.download,
                             c.due,    c.progress, c.name,    "12.5", "10",   c.group, c.timePerPercent};
    return Framing::frame(fields.join(QLatin1Char(';')).toUtf8(), Framing::Layout11);
}

int updateRequestsSent(const FakeDatagramPort &port)
{
    int n = 0;
    for (const QByteArray &d : port.written)
        if (Framing::parse(d).payload == "UpdateAllClients")
            ++n;
    return n;
}

// What the main list holds for a computer in a data column (its hidden row's cell).
QString listed(const QString &computer, int dataColumn)
{
    const ClientListModel *model = FensterMain::ifOpen()->clientList()->model();
    const ClientListModel::RowsView rows = model->rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i][ClientListRules::DcComputerName] == computer)
            return rows[i][size_t(dataColumn)];
    return QStringLiteral("(not listed)");
}

// What a tooltip shows: its rich text read as Qt reads it.
QString shownText(const QString &toolTip)
{
    return QTextDocumentFragment::fromHtml(toolTip).toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n'));
}

QString dateOf(qint64 seconds)
{
    return DateFunctions::FormatDateTimeString(double(seconds), 3);
}

// A click on a widget of a window, as the display sends it to the window.
void clickOn(QWidget *widget, QPoint at)
{
    QWidget *window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, at));
}

// The window manager's close request (the close box, wmctrl -c, Alt+F4): true when the window
// accepted it.
bool closeBox(QWidget *window)
{
    QCloseEvent close;
    QCoreApplication::sendEvent(window->windowHandle(), &close);
    return close.isAccepted();
}

// A heading click and a click on another row of the main window's list: whether the list
// took either (sorted anew, or another row selected).
bool listTookClicks(FensterMain *main)
{
    QTreeView *list = main->ListBox1;
    const int column = main->sortedColumn();
    const int direction = main->sortDirection();
    const int current = list->currentIndex().row();
    QHeaderView *h = list->header();
    clickOn(h->viewport(), QPoint(h->sectionViewportPosition(0) + h->sectionSize(0) / 2, h->height() / 2));
    const int other = current == 0 ? 1 : 0;
    clickOn(list->viewport(), list->visualRect(list->model()->index(other, 0)).center());
    return main->sortedColumn() != column || main->sortDirection() != direction ||
           list->currentIndex().row() != current;
}

// Counts the activations of a window and, like a window manager that keeps the focus where
// it was, hands each straight back to another window (where one is given).
class FocusTaker : public QObject
{
public:
    FocusTaker(QWidget *watched, QWidget *back = nullptr) : m_back(back) { watched->installEventFilter(this); }
    int activations = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate) {
            ++activations;
            if (m_back)
                m_back->windowHandle()->requestActivate();
        }
        return false;
    }

private:
    QWidget *m_back;
};

} // namespace

// The information sheet with the main window that opens it, the application's wiring
// (open flag, update request, read-pass refresh) and a socket without a network.
class TestInfoSheet : public QObject
{
    Q_OBJECT
    TestSupport::TempConfig m_config;
    std::unique_ptr<App> m_app;
    FakeDatagramPort *m_port = nullptr; // the socket's

    SocketKlasse &socket() { return *m_app->UDPCommSocket; }

    FensterMain *openMain()
    {
        FensterMain *main = FensterMain::instance();
        main->Update_ListBox();
        return main;
    }

    // Opens the sheet on a table row the way the main list does.
    FensterInfoSheet *openOn(int arrayRow)
    {
        FensterInfoSheet *sheet = FensterInfoSheet::openFor(openMain(), arrayRow);
        if (sheet)
            Menueleiste1::instance().updateEnabling(sheet);
        return sheet;
    }

    // Shows a stand-in for another program's window (it takes the activation as it shows).
    static void showElsewhere(QWidget &elsewhere)
    {
        elsewhere.show();
        QTRY_COMPARE(QGuiApplication::focusWindow(), elsewhere.windowHandle());
    }

    // Lets activations, queued hand-overs and the activations they ask for run their course.
    static void settle()
    {
        for (int round = 0; round < 50; ++round)
            QCoreApplication::processEvents();
    }

    // A record of the client arrives and is read (the read pass refreshes the sheet).
    void receive(const Client &c, const QString &status = QStringLiteral("2"))
    {
        m_port->receive(record11(c, status));
        socket().ReadData();
    }

private Q_SLOTS:
    void initTestCase() { m_app = TestSupport::makeWindowTestApp(); }

    void init()
    {
        resetEigenschaften();
        Eigenschaften.PrefMainListBoxEnabledColums =
            QStringLiteral("False,True,False,True,False,False,True,False,False,True,False,False,False,False,");
        Eigenschaften.PrefListBoxSortedColumn = 1; // computer name
        Clock::setFixedNow(Now);
        Browser::clearOpened();
        m_app->setSocket(FakeDatagramPort::socket(Eigenschaften, &m_port));
        QVERIFY(socket().Connect());
        socket().setSendToSelf(false);
    }

    void cleanup()
    {
        // The sheet first: its main window does not close under it.
        if (FensterInfoSheet *sheet = FensterInfoSheet::ifOpen())
            sheet->close();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !qobject_cast<QMenu *>(w))
                w->close();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!FensterInfoSheet::ifOpen());
        m_app->UDPCommSocket.reset();
        Clock::setFixedNow(std::nullopt);
    }

    void cleanupTestCase() { m_app.reset(); }

    // The double click and "Details einblenden..." open the client of the selected row,
    // whatever the list's order; nothing without a selection.
    void opensOnTheSelectedClient()
    {
        addClient(client("Charlie", "S1", "10.0.0.1"));
        addClient(client("Alpha", "S2", "10.0.0.2"));
        addClient(client("Bravo", "S3", "10.0.0.3"));
        FensterMain *main = openMain();
        QTreeView *list = main->ListBox1;
        QCOMPARE(list->model()->rowCount(), 3);

        Menueleiste1::instance().updateEnabling(main);
        QVERIFY(!item("MenuFileDetails")->isEnabled());
        item("MenuFileDetails")->trigger();
        QVERIFY(!FensterInfoSheet::ifOpen());

        // Visible row 2 is "Charlie", table row 0.
        list->setCurrentIndex(list->model()->index(2, 0));
        Menueleiste1::instance().updateEnabling(main);
        QVERIFY(item("MenuFileDetails")->isEnabled());
        item("MenuFileDetails")->trigger();
        FensterInfoSheet *sheet = FensterInfoSheet::ifOpen();
        QVERIFY(sheet);
        QVERIFY(FensterInfoSheet::ifOpen());
        QCOMPARE(sheet->ArrayLine, 0);
        QCOMPARE(sheet->StaticTextComputer->text(), QString("Charlie\n(10.0.0.1)"));
        QCOMPARE(sheet->windowTitle(), QString("Informationen"));
        QCOMPARE(sheet->parentWidget(), main);
        // It hangs below the main window's menu bar and moves with the window.
        const auto hangsFromMain = [&] {
            const QRect frame = sheet->frameGeometry();
            return frame.top() == main->geometry().top() + main->menuBar()->height() &&
                   std::abs(frame.center().x() - main->geometry().center().x()) <= 1;
        };
        QTRY_VERIFY(hangsFromMain());
        main->move(main->pos() + QPoint(40, 30));
        QTRY_VERIFY(hangsFromMain());
        // The window behind it takes no clicks: a double click on another row changes nothing.
        const QRect alpha = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, alpha.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, alpha.center());
        QCOMPARE(sheet->ArrayLine, 0);
        QCOMPARE(list->currentIndex().row(), 2);
        QCOMPARE(sheet->TabPanel1->currentIndex(), 0);
        QCOMPARE(sheet->TabPanel1->tabText(1), QString("Aktuelles Protein"));
        // "Schließen" closes the sheet only.
        sheet->PushButton1->click();
        QVERIFY(!FensterInfoSheet::ifOpen());
        QVERIFY(FensterMain::ifOpen());

        // A double click on visible row 0 ("Alpha", table row 1).
        const QRect cell = list->visualRect(list->model()->index(0, 0));
        // A double click: the first click, then the second as a double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_VERIFY(FensterInfoSheet::ifOpen());
        QCOMPARE(FensterInfoSheet::ifOpen()->ArrayLine, 1);
        QCOMPARE(FensterInfoSheet::ifOpen()->StaticTextID->text(), QString("1"));
        QCOMPARE(FensterInfoSheet::ifOpen()->StaticTextComputer->text(), QString("Alpha\n(10.0.0.2)"));
        // Escape closes it too.
        QTest::keyClick(FensterInfoSheet::ifOpen(), Qt::Key_Escape);
        QVERIFY(!FensterInfoSheet::ifOpen());
    }

    // "Details einblenden..." stays enabled while the user opens its menu with the mouse:
    // the list losing the focus to the menu does not grey it out.
    void detailsEnabledWhileItsMenuIsOpen()
    {
        addClient(client("Alpha", "S1", "10.0.0.1"));
        FensterMain *main = openMain();
        QApplication::setActiveWindow(main);
        QVERIFY(QTest::qWaitForWindowActive(main));
        main->ListBox1->setCurrentIndex(main->ListBox1->model()->index(0, 0));
        main->ListBox1->setFocus();
        QTRY_VERIFY(main->ListBox1->hasFocus());

        QMenu *menu = Menueleiste1::instance().Child(QStringLiteral("AblageMenu"));
        menu->popup(main->mapToGlobal(QPoint(10, 10)));
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(item("MenuFileDetails")->isEnabled());
        // Clicked in the open menu, it opens the sheet.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item("MenuFileDetails")).center());
        QTRY_VERIFY(FensterInfoSheet::ifOpen());
        QTRY_VERIFY(!menu->isVisible());
        FensterInfoSheet::ifOpen()->close();

        // Losing the focus to something else than a menu still disables it.
        QApplication::setActiveWindow(main);
        main->ListBox1->setFocus();
        QTRY_VERIFY(main->ListBox1->hasFocus());
        QVERIFY(item("MenuFileDetails")->isEnabled());
        main->centralWidget()->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(!item("MenuFileDetails")->isEnabled());
    }

    void firstTab()
    {
        Client c = client("<b>Labor</b>", "S1", "10.0.0.7");
        c.user = QStringLiteral("<i>Jürgen M+M</i>");
        c.team = QStringLiteral("223518");
        c.group = QStringLiteral("11");
        c.machine = QStringLiteral("7");
        const int row = addClient(c);
        Client here = client("", "S2", "10.0.0.8");
        here.name = QSysInfo::machineHostName();
        here.group = QStringLiteral("0");
        here.status = QStringLiteral("0");
        here.progress = QStringLiteral("100 %");
        const int hereRow = addClient(here);

        FensterInfoSheet *sheet = openOn(row);
        QVERIFY(sheet);
        QCOMPARE(sheet->StaticTextComputer->text(), QString("<b>Labor</b>\n(10.0.0.7)"));
        QCOMPARE(sheet->StaticTextComputer->textFormat(), Qt::PlainText);
        QCOMPARE(sheet->StaticTextUser->text(), QString("<i>Jürgen M+M</i>"));
        QCOMPARE(sheet->StaticTextUser->textFormat(), Qt::PlainText);
        QCOMPARE(sheet->StaticTextTeam->text(), QString("223518"));
        QCOMPARE(sheet->StaticTextID->text(), QString("7"));
        QCOMPARE(sheet->StaticTextStatus->text(), QString("Protein wird berechnet ..."));
        QCOMPARE(sheet->StaticTextCores->text(), QString("2"));
        QCOMPARE(sheet->StaticTextCPU->text(), QString("12,5 % (Ø 10,0 %)"));
        QCOMPARE(sheet->StaticTextLastUpdate->text(), dateOf(Now - 30));
        QVERIFY(!sheet->Canvas1->pixmap().isNull());
        QCOMPARE(sheet->StaticTextGroup->text(), QString());

        sheet->showClient(hereRow);
        QCOMPARE(sheet->StaticTextComputer->text(), QSysInfo::machineHostName() + "\n(Dieser Computer)");
        QCOMPARE(sheet->StaticTextGroup->text(), QString("Keine"));
        QVERIFY(sheet->Canvas1->pixmap().isNull());
        QCOMPARE(sheet->StaticTextStatus->text(), QString("Kern vollständig bearbeitet."));
        QCOMPARE(sheet->StaticTextCPU->text(), QString("-"));
        // A group code outside the table keeps what the group display showed.
        Eigenschaften.FoldingClientArray.setCell(hereRow, FcaGroupCode, QStringLiteral("8"));
        sheet->Update_InfoFields();
        QCOMPARE(sheet->StaticTextGroup->text(), QString("Keine"));
    }

    // The group's picture and its word ("Keine", or "-" with the client gone) share one place:
    // where every other value of the tab begins.
    void groupAlignedWithTheOtherValues_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("clientGone");
        QTest::addColumn<QString>("word");
        QTest::newRow("client gone") << "11" << true << "-";
        QTest::newRow("no group") << "0" << false << "Keine";
        QTest::newRow("group picture") << "3" << false << "";
    }
    void groupAlignedWithTheOtherValues()
    {
        QFETCH(QString, group);
        QFETCH(bool, clientGone);
        QFETCH(QString, word);
        Client c = client("Labor", "S1", "10.0.0.7");
        c.group = group;
        FensterInfoSheet *sheet = openOn(addClient(c));
        QVERIFY(sheet);
        if (clientGone)
            m_app->ClearFoldingClientArray();
        QCOMPARE(sheet->StaticTextGroup->text(), word);
        QCOMPARE(sheet->Canvas1->pixmap().isNull(), !word.isEmpty());
        auto left = [sheet](const QWidget *w) { return w->mapTo(sheet, QPoint(0, 0)).x(); };
        for (const QWidget *value : std::initializer_list<const QWidget *>{
                 sheet->StaticTextComputer, sheet->StaticTextStatus, sheet->StaticTextID, sheet->StaticTextLastUpdate})
            QCOMPARE(left(sheet->StaticTextGroup), left(value));
        QCOMPARE(left(sheet->Canvas1), left(sheet->StaticTextStatus));
        // On the word's line, not above or below it.
        auto middle = [sheet](const QWidget *w) { return w->mapTo(sheet, w->rect().center()).y(); };
        QVERIFY(qAbs(middle(sheet->Canvas1) - middle(sheet->StaticTextGroup)) <= 1);
    }

    // A read pass redraws the open sheet only when it merged the sheet's client; the sheet's
    // own timer redraws it whatever came.
    void readPassesRedrawOnlyItsClient()
    {
        const Client a = client("A", "S1", "10.0.0.7");
        const int rowA = addClient(a);
        const Client b = client("B", "S2", "10.0.0.8");
        addClient(b);
        FensterInfoSheet *sheet = openOn(rowA);
        QVERIFY(sheet);
        QCOMPARE(sheet->StaticTextUser->text(), a.user);

        // A's row changed without a record of A: passes of other clients do not show it.
        Eigenschaften.FoldingClientArray.setCell(rowA, FcaUserName, QStringLiteral("direkt"));
        receive(b);
        QCOMPARE(sheet->StaticTextUser->text(), a.user);
        sheet->TimerRemainingUpdate_Action();
        QCOMPARE(sheet->StaticTextUser->text(), QStringLiteral("direkt"));

        Client a2 = a;
        a2.user = QStringLiteral("bert");
        receive(a2);
        QCOMPARE(sheet->StaticTextUser->text(), QStringLiteral("bert"));
    }

    // Nothing is cut without a sign: every text the sheet writes itself fits whole; a value
    // of the client too long for its place ends in "…" and shows whole (as text) in its
    // tooltip. The second tab keeps its layout when the estimate comes and goes.
    void nothingCutWithoutASign()
    {
        // A large system font, as some desktops have: the sheet grows for its own texts.
        const QFont before = QApplication::font();
        const auto restoreFont = qScopeGuard([before] { QApplication::setFont(before); });
        QFont large = before;
        large.setPointSizeF(before.pointSizeF() * 1.5);
        QApplication::setFont(large);
        Client c = client("", "S1", "10.0.0.7");
        c.name = "<b>rechenknecht-im-keller-neben-der-heizung</b>.labor.example.org";
        c.user = "Jürgen_der_unermüdliche_Proteinfalter_aus_Bremen & Co";
        c.status = "O";
        c.progress = "100 %";
        c.timePerPercent = "3725:3600@" + QString::number(Now);
        const int row = addClient(c);
        FensterInfoSheet *sheet = openOn(row);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));

        const QString computer = sheet->StaticTextComputer->text();
        QVERIFY2(computer.section('\n', 0, 0).endsWith(QChar(0x2026)), qPrintable(computer));
        QCOMPARE(computer.section('\n', 1), QString("(10.0.0.7)"));
        QCOMPARE(shownText(sheet->StaticTextComputer->toolTip()), c.name + "\n(10.0.0.7)");
        QVERIFY(sheet->StaticTextUser->text().endsWith(QChar(0x2026)));
        QCOMPARE(shownText(sheet->StaticTextUser->toolTip()), c.user);
        QCOMPARE(sheet->StaticTextID->toolTip(), QString()); // what fits has no tooltip
        // The statistics page gets the whole name.
        QTest::mouseClick(sheet->BevelButtonUser, Qt::LeftButton);
        QCOMPARE(QUrlQuery(Browser::opened().value(0)).queryItemValue("username", QUrl::FullyDecoded), c.user);

        // The sheet's own sentences fit whole, each inside its tab, inside the sheet.
        const auto fitsWhole = [sheet](const QLabel *label, const QString &text) {
            const QWidget *page = label->parentWidget();
            bool fits = label->text() == text && page->rect().contains(label->geometry()) &&
                        sheet->rect().contains(QRect(page->mapTo(sheet, QPoint(0, 0)), page->size()));
            for (const QString &line : text.split('\n'))
                fits = fits && label->fontMetrics().horizontalAdvance(line) <= label->contentsRect().width();
            return fits;
        };
        for (const char *status : {"O", "0", "X", "S", "I", "2"}) {
            Eigenschaften.FoldingClientArray.setCell(row, FcaClientStatus, status);
            Eigenschaften.FoldingClientArray.setCell(row, FcaCPUUsageLast, "100");
            Eigenschaften.FoldingClientArray.setCell(row, FcaCPUUsageAverage, "100");
            sheet->Update_InfoFields();
            const InfoSheetTexts::StatusTexts t = InfoSheetTexts::statusTexts(status, c.progress, "100", "100");
            QVERIFY2(fitsWhole(sheet->StaticTextStatus, t.status), status);
            QVERIFY2(fitsWhole(sheet->StaticTextCPU, t.cpu), status);
        }
        QVERIFY(fitsWhole(sheet->StaticTextLastUpdate, dateOf(Now - 30)));

        // The second tab: the rows below the estimate stay where they are whether it shows
        // two lines or "-".
        Eigenschaften.FoldingClientArray.setCell(row, FcaProgress, "40 %");
        sheet->TabPanel1->setCurrentIndex(1);
        QVERIFY(fitsWhole(sheet->StaticTextRemaining, "ca. 60 h 0 min verbleibend\n" + dateOf(Now + 60 * 3600)));
        QVERIFY(fitsWhole(sheet->StaticTextProgPerH, "1 h 2 min 5 sec\n(Ø 1 h 0 min 0 sec)"));
        QVERIFY(fitsWhole(sheet->StaticTextDue, dateOf(3879785324)));
        const auto below = [sheet] {
            return QList<QRect>{sheet->findChild<QWidget *>("ProgressArea")->geometry(),
                                sheet->StaticTextSinceCheck->geometry(), sheet->StaticTextCheck->geometry()};
        };
        QApplication::sendPostedEvents(); // the layout follows the texts
        const QList<QRect> withEstimate = below();
        Eigenschaften.FoldingClientArray.setCell(row, FcaClientStatus, "0");
        Eigenschaften.FoldingClientArray.setCell(row, FcaTimePerPercent, "");
        sheet->Update_InfoFields();
        QCOMPARE(sheet->StaticTextRemaining->text(), QString("-"));
        QCOMPARE(sheet->StaticTextProgPerH->text(), QString("-"));
        QApplication::sendPostedEvents(); // a layout request would move them now
        QCOMPARE(below(), withEstimate);
    }

    // A value is cut where its label ends once the sheet is laid out, not where the label
    // ended before: one that fits the laid-out label shows whole, a longer one shows as much
    // as fits there, then "…" (and whole in its tooltip). The values are in place before the
    // sheet is first shown, as when it opens from the list; the second tab is laid out when
    // it is chosen.
    void valuesCutAtTheLaidOutWidth_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("fits");
        const struct
        {
            const char *label;
            int column;
            int tab;
        } values[] = {{"StaticTextComputer", FcaComputerName, 0},
                      {"StaticTextUser", FcaUserName, 0},
                      {"StaticTextTeam", FcaTeamNumber, 0},
                      {"StaticTextProtein", FcaProteinName, 1}};
        for (const auto &v : values) {
            QTest::addRow("%s fits", v.label) << v.label << v.column << v.tab << true;
            QTest::addRow("%s too long", v.label) << v.label << v.column << v.tab << false;
        }
    }
    void valuesCutAtTheLaidOutWidth()
    {
        QFETCH(QString, label);
        QFETCH(int, column);
        QFETCH(int, tab);
        QFETCH(bool, fits);
        // The label's width in the laid-out sheet, from a sheet opened before.
        const auto open = [&](int row) -> QLabel * {
            FensterInfoSheet *sheet = openOn(row);
            if (!sheet || !QTest::qWaitForWindowExposed(sheet))
                return nullptr;
            sheet->TabPanel1->setCurrentIndex(tab);
            QLabel *shown = sheet->findChild<QLabel *>(label);
            return shown && shown->isVisible() ? shown : nullptr;
        };
        QLabel *before = open(addClient(client("Labor", "S1", "10.0.0.1")));
        QVERIFY(before);
        const int room = before->contentsRect().width();
        const QFontMetrics metrics = before->fontMetrics();
        FensterInfoSheet::ifOpen()->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // A value as wide as the label but for a letter, or twice that.
        const QString filler = column == FcaTeamNumber ? "223518" : "rechenknecht-im-keller-";
        QString value;
        while (metrics.horizontalAdvance(value + filler[value.size() % filler.size()]) <= room)
            value += filler[value.size() % filler.size()];
        if (!fits)
            value += value;
        const int row = addClient(client("Keller", "S2", "10.0.0.2"));
        Eigenschaften.FoldingClientArray.setCell(row, column, value);

        QLabel *shown = open(row);
        QVERIFY(shown);
        QCOMPARE(shown->contentsRect().width(), room);
        const QString line = shown->text().section('\n', 0, 0);
        if (fits) {
            QCOMPARE(line, value);
        } else {
            QCOMPARE(line, metrics.elidedText(value, Qt::ElideRight, room));
            QVERIFY2(line.endsWith(QChar(0x2026)), qPrintable(line));
            QCOMPARE(shownText(shown->toolTip()).section('\n', 0, 0), value);
        }
    }

    // The values placed into the statistics pages are percent-encoded ("+" arrives as "+").
    void statisticsLinks()
    {
        Client c = client("Labor", "S1", "10.0.0.7");
        c.user = QStringLiteral("Jürgen M+M&x=1");
        c.team = QStringLiteral("22 35");
        FensterInfoSheet *sheet = openOn(addClient(c));
        QTest::mouseClick(sheet->BevelButtonUser, Qt::LeftButton);
        QTest::mouseClick(sheet->BevelButtonTeam, Qt::LeftButton);
        sheet->TabPanel1->setCurrentIndex(1);
        QTest::mouseClick(sheet->BevelButtonProjects, Qt::LeftButton);
        const QList<QUrl> opened = Browser::opened();
        QCOMPARE(opened.size(), 3);
        const QUrlQuery user(opened[0]);
        QCOMPARE(opened[0].path(), QString("/cgi-bin/main.py"));
        QCOMPARE(user.queryItemValue("qtype"), QString("userpage"));
        QCOMPARE(user.queryItemValue("teamnum", QUrl::FullyDecoded), QString("22 35"));
        QCOMPARE(user.queryItemValue("username", QUrl::FullyDecoded), QString("Jürgen M+M&x=1"));
        QVERIFY(opened[0].toEncoded().contains("username=J%C3%BCrgen%20M%2BM%26x%3D1"));
        QCOMPARE(QUrlQuery(opened[1]).queryItemValue("qtype"), QString("teampage"));
        QCOMPARE(QUrlQuery(opened[1]).queryItemValue("teamnum", QUrl::FullyDecoded), QString("22 35"));
        QCOMPARE(opened[2], WebAddresses::fahProjectSummaryPage());
    }

    void secondTab()
    {
        Client current = client("Neu", "S1", "10.0.0.1");
        current.status = QStringLiteral("O");
        current.progress = QStringLiteral("150 %");
        current.timePerPercent = QStringLiteral("3725:3600@") + QString::number(Now);
        current.mark = QStringLiteral("1:40");
        const int currentRow = addClient(current);
        Client old = client("Alt", "", "10.0.0.2");
        old.download = QStringLiteral("März 4 07:05:09");
        old.due = QStringLiteral("nicht vorhanden");
        old.progress = QStringLiteral("98 %");
        old.timePerPercent = QStringLiteral("60:600@") + QString::number(Now - 60);
        const int oldRow = addClient(old);

        FensterInfoSheet *sheet = openOn(currentRow);
        // Selecting the tab right after opening shows this client.
        sheet->TabPanel1->setCurrentIndex(1);
        QCOMPARE(sheet->StaticTextProtein->text(), QString("p1234"));
        QCOMPARE(sheet->StaticTextDownload->text(), dateOf(3879180524));
        QCOMPARE(sheet->StaticTextDue->text(), dateOf(3879785324));
        QCOMPARE(sheet->StaticTextDue->palette().color(QPalette::WindowText), QColor(190, 0, 0));
        QCOMPARE(sheet->StaticTextProgPerH->text(), QString("1 h 2 min 5 sec\n(Ø 1 h 0 min 0 sec)"));
        QCOMPARE(sheet->StaticTextRemaining->text(), QString("-")); // overdue counts as inactive
        // A progress beyond 100 shows as the list shows it: "100 %" under a full bar.
        QCOMPARE(sheet->ProgressBarProgress->value(), 100);
        QCOMPARE(sheet->StaticTextProgress->text(), QString("100 %"));
        QCOMPARE(listed("Neu", ClientListRules::DcProgress), QString("100 %"));
        QVERIFY(sheet->CheckpointArrow->isHidden());
        QCOMPARE(sheet->StaticTextSinceCheck->text(), QString("nicht gesetzt"));

        // The checkpoint set from the menu while the sheet is in front refreshes it.
        Menueleiste1::instance().updateEnabling(sheet);
        QVERIFY(item("MenuFileCheckpoint")->isEnabled());
        item("MenuFileCheckpoint")->trigger();
        QVERIFY(item("MenuFileCheckpoint")->isChecked());
        QVERIFY(!sheet->CheckpointArrow->isHidden());
        QCOMPARE(sheet->StaticTextCheck->text(), dateOf(Now));
        // The checkpoint restarted every mark at the received progress text less " %".
        QCOMPARE(sheet->StaticTextSinceCheck->text(), QString("0 %"));
        Eigenschaften.FoldingClientArray.setCell(currentRow, FcaCheckpointMark, QStringLiteral("2:40"));
        sheet->Update_InfoFields();
        QCOMPARE(sheet->StaticTextSinceCheck->text(), QString("2 Pakete und 110 %"));
        const QRect bar = sheet->ProgressBarProgress->geometry();
        // Its centre marks 40 % of the bar (to the pixel).
        const QRect arrow = sheet->CheckpointArrow->geometry();
        QVERIFY(std::abs(arrow.left() + arrow.width() / 2.0 - (bar.left() + bar.width() * 0.4)) <= 1);
        QCOMPARE(arrow.bottom() + 1, bar.top());
        QVERIFY(sheet->CheckpointArrow->toolTip().contains("Checkpunkt (@ 40%)"));

        // Layout "1.0" dates of another client: the text as received, "-" for a missing one.
        sheet->showClient(oldRow);
        QCOMPARE(sheet->StaticTextDownload->text(), QString("März 4 07:05:09"));
        QCOMPARE(sheet->StaticTextDue->text(), QString("-"));
        QCOMPARE(sheet->StaticTextDue->palette().color(QPalette::WindowText), QColor(Qt::black));
        // 2 % left at 600 s each, 60 s of it gone: 19 minutes.
        QCOMPARE(sheet->StaticTextRemaining->text(), QString("ca. 0 h 19 min verbleibend\n") + dateOf(Now + 1140));

        // The estimate follows the clock at each periodic refresh.
        QVERIFY(sheet->TimerRemainingUpdate.isActive());
        QCOMPARE(sheet->TimerRemainingUpdate.interval(), 2000);
        Clock::advance(6 * 60);
        sheet->TimerRemainingUpdate_Action();
        QCOMPARE(sheet->StaticTextRemaining->text(), QString("ca. 0 h 13 min verbleibend\n") + dateOf(Now + 1140));
    }

    // The update request ends when a record of the shown client arrives at or after the
    // second of the request; after 30 seconds without one the client is marked "I".
    void updateRequest_data()
    {
        QTest::addColumn<qint64>("answerAfter"); // seconds after the request, -1: no answer
        QTest::addColumn<bool>("otherAnswers");  // another client's record arrives meanwhile
        QTest::addColumn<bool>("ended");
        QTest::addColumn<QString>("statusAfterTimeout");
        QTest::newRow("answer within the same second") << qint64(0) << false << true << "2";
        QTest::newRow("later answer") << qint64(3) << false << true << "2";
        QTest::newRow("another client's record does not end it") << qint64(-1) << true << false << "I";
        QTest::newRow("nothing within 30 s") << qint64(-1) << false << false << "I";
    }
    void updateRequest()
    {
        QFETCH(qint64, answerAfter);
        QFETCH(bool, otherAnswers);
        QFETCH(bool, ended);
        QFETCH(QString, statusAfterTimeout);

        Client shown = client("Labor", "S1", "10.0.0.1");
        const int row = addClient(shown);
        Client other = client("Keller", "S2", "10.0.0.2");
        const int otherRow = addClient(other);
        FensterInfoSheet *sheet = openOn(row);

        QTest::mouseClick(sheet->PushButton2, Qt::LeftButton);
        QVERIFY(!sheet->ChasingArrows1->isHidden());
        QVERIFY(sheet->ChasingArrows1->isTurning());
        QVERIFY(sheet->TimerUpdateTimeout.isActive());
        QCOMPARE(sheet->TimerUpdateTimeout.interval(), 30000);
        QVERIFY(sheet->TimerUpdateTimeout.isSingleShot());
        QCOMPARE(updateRequestsSent(*m_port), 1);
        if (otherAnswers) {
            Clock::advance(2);
            receive(other);
            QCOMPARE(Eigenschaften.FoldingClientArray.cell(otherRow, FcaLastUpdateTime), QString::number(Now + 2));
        }
        if (answerAfter >= 0) {
            Clock::advance(answerAfter);
            receive(shown, QStringLiteral("2"));
        }
        sheet->Update_InfoFields();
        QCOMPARE(sheet->ChasingArrows1->isHidden(), ended);
        QCOMPARE(sheet->TimerUpdateTimeout.isActive(), !ended);
        QCOMPARE(sheet->isWaitingForUpdate(), !ended);

        ClientListController *list = FensterMain::ifOpen()->clientList();
        const int rowUpdates = list->rowUpdateCount();
        QSignalSpy rebuilds(list, &ClientListController::rebuilt);
        sheet->TimerUpdateTimeout_Action();
        QVERIFY(sheet->ChasingArrows1->isHidden());
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(row, FcaClientStatus), statusAfterTimeout);
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(otherRow, FcaClientStatus), QString("2"));
        if (statusAfterTimeout == "I") {
            QCOMPARE(sheet->StaticTextStatus->text(), QString("Sendet keine aktuellen Daten"));
            // The list shows the mark at once, as a changed row, not at its next rebuild.
            QTRY_COMPARE(listed("Labor", ClientListRules::DcClientStatus), QString("I"));
            QVERIFY(list->rowUpdateCount() > rowUpdates);
            QCOMPARE(rebuilds.count(), 0);
        }
    }

    // An answer that arrives in the second of the request but that the refresh has not seen
    // yet still counts at the time-out.
    void timeoutChecksTheRowOnceMore()
    {
        Client shown = client("Labor", "S1", "10.0.0.1");
        const int row = addClient(shown);
        FensterInfoSheet *sheet = openOn(row);
        sheet->PushButton2_Action();
        Eigenschaften.FoldingClientArray.setCell(row, FcaLastUpdateTime, QString::number(Now));
        sheet->TimerUpdateTimeout_Action();
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(row, FcaClientStatus), QString("2"));

        // A second request during a wait waits afresh from its own second: an answer that came
        // between the two requests does not end it, an answer to the second one does.
        sheet->PushButton2_Action();
        Clock::advance(5);
        Eigenschaften.FoldingClientArray.setCell(row, FcaLastUpdateTime, QString::number(Now + 5));
        Clock::advance(5);
        sheet->PushButton2_Action();
        sheet->Update_InfoFields();
        QVERIFY(sheet->isWaitingForUpdate());
        QVERIFY(sheet->TimerUpdateTimeout.isActive());
        QVERIFY(!sheet->ChasingArrows1->isHidden());
        Eigenschaften.FoldingClientArray.setCell(row, FcaLastUpdateTime, QString::number(Now + 10));
        sheet->Update_InfoFields();
        QVERIFY(!sheet->isWaitingForUpdate());
        QVERIFY(sheet->ChasingArrows1->isHidden());
    }

    // A wait still pending ends with the sheet: nothing is marked afterwards.
    void closedWhileWaiting()
    {
        const int row = addClient(client("Labor", "S1", "10.0.0.1"));
        const int otherRow = addClient(client("Keller", "S2", "10.0.0.2"));
        QPointer<FensterInfoSheet> sheet = openOn(row);

        // Showing another client ends the wait too: no indicator, and nobody is marked.
        sheet->PushButton2_Action();
        sheet->showClient(otherRow);
        QVERIFY(!sheet->isWaitingForUpdate());
        QVERIFY(sheet->ChasingArrows1->isHidden());
        QVERIFY(!sheet->TimerUpdateTimeout.isActive());
        sheet->TimerUpdateTimeout_Action();
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(row, FcaClientStatus), QString("2"));
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(otherRow, FcaClientStatus), QString("2"));

        sheet->showClient(row);
        sheet->PushButton2_Action();
        QVERIFY(sheet->isWaitingForUpdate());
        QTest::keyClick(sheet, Qt::Key_Return); // "Schließen" is the default button
        QVERIFY(!FensterInfoSheet::ifOpen());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!sheet);
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(row, FcaClientStatus), QString("2"));
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(otherRow, FcaClientStatus), QString("2"));
        // A read pass with no sheet open refreshes nothing (and does not open one).
        receive(client("Labor", "S1", "10.0.0.1"));
        QVERIFY(!FensterInfoSheet::ifOpen());
    }

    // The table cleared and refilled while the sheet is open: no row past the table is
    // read, another client in the old row is neither shown nor marked, and the client is
    // found again when it reports.
    void tableClearedWhileOpen()
    {
        addClient(client("Keller", "S2", "10.0.0.2"));
        Client shown = client("Labor", "S1", "10.0.0.1");
        shown.progress = QStringLiteral("77 %");
        const int row = addClient(shown);
        FensterInfoSheet *sheet = openOn(row);
        QCOMPARE(sheet->StaticTextComputer->text(), QString("Labor\n(10.0.0.1)"));
        sheet->PushButton2_Action();

        m_app->ClearFoldingClientArray(); // the sheet lets go of the row at once
        QCOMPARE(sheet->ArrayLine, -1);
        QCOMPARE(sheet->StaticTextComputer->text(), QString("-"));
        QCOMPARE(sheet->StaticTextStatus->text(), QString("-"));
        QVERIFY(!sheet->BevelButtonUser->isEnabled());
        sheet->TabPanel1->setCurrentIndex(1);
        QCOMPARE(sheet->ProgressBarProgress->value(), 0);

        // Another client fills rows 0 and 1: not shown, not marked at the time-out.
        Client stranger = client("Fremd", "S7", "10.0.0.7");
        receive(stranger);
        stranger.machine = QStringLiteral("2");
        receive(stranger);
        QCOMPARE(Eigenschaften.FoldingClientArray.rowCount(), 2);
        QCOMPARE(sheet->StaticTextProgress->text(), QString("-"));
        QVERIFY(sheet->isWaitingForUpdate());
        sheet->TimerUpdateTimeout_Action();
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(0, FcaClientStatus), QString("2"));
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(1, FcaClientStatus), QString("2"));

        // The client reports again, in row 2: the sheet follows it, and its answer ends a wait.
        sheet->PushButton2_Action();
        receive(shown);
        QCOMPARE(sheet->ArrayLine, 2);
        QCOMPARE(sheet->StaticTextProgress->text(), QString("77 %"));
        QVERIFY(!sheet->isWaitingForUpdate());
    }

    // While the sheet is shown its main window does not close, by its close box (the window
    // manager's close request, which reaches the window as the display sends it) or
    // otherwise: both stay open and a wait for fresh data goes on. Once the sheet is closed,
    // the close box closes the window.
    void mainWindowStaysOpenUnderTheSheet_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close box") << "closeBox";
        QTest::newRow("close event") << "closeEvent";
        QTest::newRow("close()") << "close";
    }
    void mainWindowStaysOpenUnderTheSheet()
    {
        QFETCH(QString, how);
        const auto closeMain = [how](FensterMain *main) {
            QCloseEvent close;
            if (how == "closeBox")
                QCoreApplication::sendEvent(main->windowHandle(), &close);
            else if (how == "closeEvent")
                QCoreApplication::sendEvent(main, &close);
            else
                close.setAccepted(main->close());
            return close.isAccepted();
        };
        const int row = addClient(client("Labor", "S1", "10.0.0.1"));
        QPointer<FensterInfoSheet> sheet = openOn(row);
        QPointer<FensterMain> main = FensterMain::ifOpen();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        sheet->PushButton2_Action();
        QVERIFY(sheet->isWaitingForUpdate());

        QVERIFY(!closeMain(main));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(main);
        QCOMPARE(FensterMain::ifOpen(), main.data());
        QVERIFY(main->isVisible());
        QVERIFY(sheet);
        QCOMPARE(FensterInfoSheet::ifOpen(), sheet.data());
        QVERIFY(sheet->isVisible());
        // The wait goes on: its indicator turns, and its time-out marks the silent client.
        QVERIFY(sheet->isWaitingForUpdate());
        QVERIFY(sheet->TimerUpdateTimeout.isActive());
        QVERIFY(!sheet->ChasingArrows1->isHidden());
        sheet->TimerUpdateTimeout_Action();
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(row, FcaClientStatus), QString("I"));

        sheet->PushButton1->click();
        QVERIFY(!FensterInfoSheet::ifOpen());
        QVERIFY(closeMain(main));
        QVERIFY(!FensterMain::ifOpen());
    }

    // The sheet and its main window are one while the sheet is open. A window manager that
    // gives each window its own task entry lets the user minimise either alone (the display
    // then tells the program the window's new state): both are minimised, restoring either
    // brings both back with the sheet in front, and all the while the window takes no clicks
    // and does not close. Minimising is not closing: the sheet and its wait go on. Only the
    // sheet's own close lets go of the window.
    void minimisedAndRestoredTogether_data()
    {
        QTest::addColumn<bool>("minimiseSheet"); // else the main window is minimised
        QTest::addColumn<bool>("restoreSheet");  // else the main window is restored
        QTest::newRow("sheet minimised, sheet restored") << true << true;
        QTest::newRow("sheet minimised, window restored") << true << false;
        QTest::newRow("window minimised, sheet restored") << false << true;
        QTest::newRow("window minimised, window restored") << false << false;
    }
    void minimisedAndRestoredTogether()
    {
        QFETCH(bool, minimiseSheet);
        QFETCH(bool, restoreSheet);
        addClient(client("Charlie", "S1", "10.0.0.1"));
        addClient(client("Alpha", "S2", "10.0.0.2"));
        const int bravo = addClient(client("Bravo", "S3", "10.0.0.3"));
        QPointer<FensterMain> main = openMain();
        main->ListBox1->setCurrentIndex(main->ListBox1->model()->index(1, 0)); // "Bravo"
        QPointer<FensterInfoSheet> sheet = openOn(bravo);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QVERIFY(QTest::qWaitForWindowExposed(main));
        sheet->PushButton2_Action();
        const auto minimised = [&](bool both) { return sheet->isMinimized() == both && main->isMinimized() == both; };

        QWindow *first = (minimiseSheet ? static_cast<QWidget *>(sheet) : main)->windowHandle();
        first->setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(minimised(true));
        QCOMPARE(FensterInfoSheet::ifOpen(), sheet.data());
        QVERIFY(sheet->isWaitingForUpdate());
        QVERIFY(sheet->TimerRemainingUpdate.isActive());
        QVERIFY(!closeBox(main)); // a close request reaches a minimised window too
        QVERIFY(!listTookClicks(main));

        QWindow *second = (restoreSheet ? static_cast<QWidget *>(sheet) : main)->windowHandle();
        second->setWindowState(Qt::WindowNoState);
        QTRY_VERIFY(minimised(false));
        QVERIFY(sheet->isVisible());
        QVERIFY(main->isVisible());
        QTRY_COMPARE(QGuiApplication::focusWindow(), sheet->windowHandle());
        QVERIFY(!listTookClicks(main));
        QVERIFY(!closeBox(main));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(FensterMain::ifOpen(), main.data());
        QCOMPARE(FensterInfoSheet::ifOpen(), sheet.data());
        QVERIFY(sheet->isWaitingForUpdate());

        sheet->PushButton1->click();
        QVERIFY(!FensterInfoSheet::ifOpen());
        QVERIFY(closeBox(main));
        QVERIFY(!FensterMain::ifOpen());
    }

    // The main window activated while its sheet is shown hands the keyboard to the sheet, as a
    // sheet's window does: after a click on the window (after the menu a click on its menu bar
    // opens), after the pair is restored, after the window is brought back from another
    // window. Keys then reach the sheet: Escape and Return close it, Tab moves the focus inside
    // it.
    void keysReachTheSheet_data()
    {
        QTest::addColumn<QString>("activation");
        QTest::addColumn<int>("key");
        QTest::newRow("click on the window, Escape") << "click" << int(Qt::Key_Escape);
        QTest::newRow("click on the window, Return") << "click" << int(Qt::Key_Return);
        QTest::newRow("click on the window, Tab") << "click" << int(Qt::Key_Tab);
        QTest::newRow("menu of the window used, Escape") << "menu" << int(Qt::Key_Escape);
        QTest::newRow("pair restored, Escape") << "restore" << int(Qt::Key_Escape);
        QTest::newRow("back from another window, Return") << "back" << int(Qt::Key_Return);
    }
    void keysReachTheSheet()
    {
        QFETCH(QString, activation);
        QFETCH(int, key);
        addClient(client("Alpha", "S1", "10.0.0.1"));
        const int row = addClient(client("Bravo", "S2", "10.0.0.2"));
        QPointer<FensterInfoSheet> sheet = openOn(row);
        FensterMain *main = FensterMain::ifOpen();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        QWindow *mainWindow = main->windowHandle();
        QWidget elsewhere; // a stand-in for another program's window
        if (activation == "click") {
            // The window manager activates the window clicked and passes the click on.
            mainWindow->requestActivate();
            clickOn(main->ListBox1->viewport(), QPoint(5, 5));
        } else if (activation == "menu") {
            // A click on the window's menu bar activates the window and opens a menu, which
            // has the keys until an item is chosen.
            QApplication::setActiveWindow(main);
            QMenu *fileMenu = Menueleiste1::instance().Child(QStringLiteral("AblageMenu"));
            QMenuBar *bar = main->menuBar();
            clickOn(bar, bar->actionGeometry(fileMenu->menuAction()).center());
            QTRY_VERIFY(fileMenu->isVisible());
            QCOMPARE(QApplication::activeWindow(), main);
            QTest::mouseClick(fileMenu->windowHandle(), Qt::LeftButton, {},
                              fileMenu->actionGeometry(item("MenuFileUpdate")).center());
            QTRY_VERIFY(!fileMenu->isVisible());
            QCOMPARE(updateRequestsSent(*m_port), 1);
        } else if (activation == "restore") {
            sheet->windowHandle()->setWindowState(Qt::WindowMinimized);
            QTRY_VERIFY(main->isMinimized());
            mainWindow->setWindowState(Qt::WindowNoState);
            mainWindow->requestActivate(); // the window manager activates what it restored
        } else {
            // Another window has the keys.
            elsewhere.show();
            elsewhere.windowHandle()->requestActivate();
            QTRY_COMPARE(QGuiApplication::focusWindow(), elsewhere.windowHandle());
            mainWindow->requestActivate();
        }
        QTRY_COMPARE(QGuiApplication::focusWindow(), sheet->windowHandle());

        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && focus->window() == sheet);
        // The keys as the display sends them: to the window that has the focus.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key(key));
        if (key == Qt::Key_Tab) {
            QTRY_VERIFY(QApplication::focusWidget() != focus);
            QCOMPARE(QApplication::focusWidget()->window(), sheet.data());
            QCOMPARE(FensterInfoSheet::ifOpen(), sheet.data());
        } else {
            QTRY_VERIFY(!FensterInfoSheet::ifOpen());
            QVERIFY(closeBox(main));
        }
    }

    // A window manager that gives the main window its activation straight back whenever the
    // sheet takes it: the sheet is handed the keys once for each act of the user (the window
    // activated from elsewhere, a click on it), never in a loop. A key on the window is no
    // reason to hand them over again: it reaches the sheet where it is.
    void noActivationPingPong()
    {
        const int row = addClient(client("Alpha", "S1", "10.0.0.1"));
        FensterInfoSheet *sheet = openOn(row);
        FensterMain *main = FensterMain::ifOpen();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        // Another window has the keys (a stand-in for another program's).
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.windowHandle()->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), elsewhere.windowHandle());
        FocusTaker windowManager(sheet, main);

        main->windowHandle()->requestActivate();
        QTRY_COMPARE(windowManager.activations, 1);
        QTRY_COMPARE(QGuiApplication::focusWindow(), main->windowHandle());
        settle();
        QCOMPARE(windowManager.activations, 1);
        QCOMPARE(QGuiApplication::focusWindow(), main->windowHandle());

        // The user's click on the window (dropped there) hands over once more.
        clickOn(main->ListBox1->viewport(), QPoint(5, 5));
        QTRY_COMPARE(windowManager.activations, 2);
        settle();
        QCOMPARE(windowManager.activations, 2);

        // A key on the window moves the sheet's focus, and nothing else.
        QWidget *focus = sheet->focusWidget();
        QTest::keyClick(main->windowHandle(), Qt::Key_Tab);
        QVERIFY(sheet->focusWidget() != focus);
        settle();
        QCOMPARE(windowManager.activations, 2);
        QCOMPARE(FensterInfoSheet::ifOpen(), sheet);
    }

    // A window manager's switcher (Alt+Tab and the like) starts with a key that goes down on the
    // program's window; the window manager then takes the keyboard, and the key comes up there.
    // Three ways it moves the activation, as a table column: icewm activates every window it
    // passes while the key is held; openbox takes the activation away while the key is held
    // (another window has it here), gives it back to the window it started on once the key is
    // up and then activates the chosen window; others activate the chosen window only.
    static void switcherStyles()
    {
        QTest::addColumn<QString>("style");
        QTest::newRow("activates what it passes (icewm)") << "passes";
        QTest::newRow("takes the keyboard, gives it back, then chooses (openbox)") << "gives back";
        QTest::newRow("activates the chosen window only") << "chooses";
    }

    // The switch's key comes up at the window manager: the program gets no event for it and only
    // finds no key held any more. (Here Qt learns that from a key of no use to the program, let go
    // on the stand-in window: Alt itself coming up would turn the main window's menu bar to
    // keyboard use.)
    static void keyUpAtTheWindowManager(QWidget *elsewhere)
    {
        QTest::keyRelease(elsewhere->windowHandle(), Qt::Key_F35);
        QCOMPARE(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier);
    }

    // Runs a switch with the Alt key from the active window `from` to `to`, passing `via` (the
    // other windows in the switcher's order) in the given style; `elsewhere` stands in for the
    // window manager's own keyboard.
    static void switchWindows(const QString &style, QWidget *from, const QList<QWidget *> &via, QWidget *to,
                              QWidget *elsewhere)
    {
        QTest::keyPress(from->windowHandle(), Qt::Key_Alt, Qt::AltModifier);
        settle(); // the key going down hands nothing over
        QCOMPARE(QGuiApplication::focusWindow(), from->windowHandle());
        if (style == "passes") {
            for (QWidget *w : via + QList<QWidget *>{to}) {
                w->windowHandle()->requestActivate();
                settle();
            }
            keyUpAtTheWindowManager(elsewhere);
            return;
        }
        if (style == "gives back") {
            elsewhere->windowHandle()->requestActivate();
            QTRY_COMPARE(QGuiApplication::focusWindow(), elsewhere->windowHandle());
            keyUpAtTheWindowManager(elsewhere);
            from->windowHandle()->requestActivate();
            QTRY_COMPARE(QGuiApplication::focusWindow(), from->windowHandle());
        } else {
            keyUpAtTheWindowManager(elsewhere);
        }
        to->windowHandle()->requestActivate();
        settle();
    }

    // The switcher goes from the sheet to its window: the window keeps the activation (handed
    // back, the switcher would seem dead), and keys typed there reach the sheet: Tab moves the
    // sheet's focus, Escape closes it. The switcher goes back to the sheet just as well; the
    // window activated after that by its frame (a click on its title bar) hands the keys over.
    void switcherGoesFromTheSheetToItsWindow_data() { switcherStyles(); }
    void switcherGoesFromTheSheetToItsWindow()
    {
        QFETCH(QString, style);
        QWidget elsewhere; // the window manager's keyboard
        showElsewhere(elsewhere);
        const int row = addClient(client("Alpha", "S1", "10.0.0.1"));
        QPointer<FensterInfoSheet> sheet = openOn(row);
        FensterMain *main = FensterMain::ifOpen();
        QVERIFY(QTest::qWaitForWindowActive(sheet));

        switchWindows(style, sheet, {}, main, &elsewhere);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(QGuiApplication::focusWindow(), main->windowHandle());

        QWidget *focus = sheet->focusWidget();
        QTest::keyClick(main->windowHandle(), Qt::Key_Tab);
        QVERIFY(sheet->focusWidget() != focus);
        QCOMPARE(QGuiApplication::focusWindow(), main->windowHandle());

        switchWindows(style, main, {}, sheet, &elsewhere);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(QGuiApplication::focusWindow(), sheet->windowHandle());
        FocusTaker windowActivated(main);
        main->windowHandle()->requestActivate();
        QTRY_COMPARE(windowActivated.activations, 1);
        QTRY_COMPARE(QGuiApplication::focusWindow(), sheet->windowHandle());

        QTest::keyClick(main->windowHandle(), Qt::Key_Escape); // as it reaches the window
        QTRY_VERIFY(!sheet);
    }

    // A switch that starts on the pair (on the window, or on the sheet) and leaves it for another
    // program's window: nothing turns it back to the sheet on the way or at its end. Brought back
    // later by a switch from there to the window, the sheet takes the keys; left again and
    // brought back by the sheet's task entry and then the window's, the sheet ends with them.
    void switcherLeavesThePair_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("fromWindow"); // else from the sheet
        for (const char *style : {"passes", "gives back", "chooses"}) {
            for (bool fromWindow : {true, false})
                QTest::addRow("%s, from the %s", style, fromWindow ? "window" : "sheet")
                    << QString::fromLatin1(style) << fromWindow;
        }
    }
    void switcherLeavesThePair()
    {
        QFETCH(QString, style);
        QFETCH(bool, fromWindow);
        QWidget elsewhere; // another program's window
        showElsewhere(elsewhere);
        const int row = addClient(client("Alpha", "S1", "10.0.0.1"));
        FensterInfoSheet *sheet = openOn(row);
        FensterMain *main = FensterMain::ifOpen();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        if (fromWindow) {
            switchWindows(style, sheet, {}, main, &elsewhere);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(QGuiApplication::focusWindow(), main->windowHandle());
            switchWindows(style, main, {sheet}, &elsewhere, &elsewhere);
        } else {
            switchWindows(style, sheet, {main}, &elsewhere, &elsewhere);
        }
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(QGuiApplication::focusWindow(), elsewhere.windowHandle());

        switchWindows(style, &elsewhere, {}, main, &elsewhere);
        QTRY_COMPARE(QGuiApplication::focusWindow(), sheet->windowHandle());
        switchWindows(style, sheet, {main}, &elsewhere, &elsewhere);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(QGuiApplication::focusWindow(), elsewhere.windowHandle());

        sheet->windowHandle()->requestActivate(); // the sheet's task entry
        QTRY_COMPARE(QGuiApplication::focusWindow(), sheet->windowHandle());
        main->windowHandle()->requestActivate(); // the window's
        QTRY_COMPARE(QGuiApplication::focusWindow(), sheet->windowHandle());
        settle();
        QCOMPARE(QGuiApplication::focusWindow(), sheet->windowHandle());
    }

    // Brought back by a switcher that activates each window it passes while its key is held and
    // the chosen one again when the key goes up (icewm's): the sheet takes the keys from the
    // window both times. A window manager that then goes on giving the window the activation
    // back is left be after that second time.
    void switcherEndActivatesTheWindowAgain_data()
    {
        QTest::addColumn<bool>("insisting");
        QTest::newRow("once more, as the key goes up") << false;
        QTest::newRow("whenever the sheet takes it") << true;
    }
    void switcherEndActivatesTheWindowAgain()
    {
        QFETCH(bool, insisting);
        const int row = addClient(client("Alpha", "S1", "10.0.0.1"));
        FensterInfoSheet *sheet = openOn(row);
        FensterMain *main = FensterMain::ifOpen();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        QWidget elsewhere; // another program's window, where the switcher started
        elsewhere.show();
        elsewhere.windowHandle()->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), elsewhere.windowHandle());
        QTest::keyPress(elsewhere.windowHandle(), Qt::Key_Alt, Qt::AltModifier);
        const auto guard = qScopeGuard([&] { QTest::keyRelease(elsewhere.windowHandle(), Qt::Key_Alt); });

        main->windowHandle()->requestActivate(); // passed while Alt is held
        QTRY_COMPARE(QGuiApplication::focusWindow(), sheet->windowHandle());
        FocusTaker windowManager(sheet, insisting ? main : nullptr);
        main->windowHandle()->requestActivate(); // chosen as Alt goes up
        QTRY_COMPARE(windowManager.activations, 1);
        settle();
        QCOMPARE(windowManager.activations, 1);
        QCOMPARE(QGuiApplication::focusWindow(), (insisting ? static_cast<QWidget *>(main) : sheet)->windowHandle());
    }

    // Tab reaches the "i" buttons; Return, Enter and Space open their pages as a click does, and
    // the sheet stays open (Return on them is theirs, not the default button's).
    void infoButtonsByKeys_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("user, Return") << 0 << "BevelButtonUser" << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("team, Space") << 0 << "BevelButtonTeam" << int(Qt::Key_Space) << int(Qt::NoModifier);
        QTest::newRow("projects, Enter") << 1 << "BevelButtonProjects" << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    void infoButtonsByKeys()
    {
        QFETCH(int, tab);
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        FensterInfoSheet *sheet = openOn(addClient(client("Labor", "S1", "10.0.0.7")));
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        sheet->TabPanel1->setCurrentIndex(tab);
        auto *target = sheet->findChild<QToolButton *>(button);
        QVERIFY(target);
        for (int i = 0; i < 12 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), target);

        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(Browser::opened().size(), 1);
        QCOMPARE(FensterInfoSheet::ifOpen(), sheet);
        QCOMPARE(QApplication::focusWidget(), target);
    }

    // The keys of a tab widget switch the sheet's tabs whichever control has the keys, its
    // buttons below the tabs included.
    void tabKeysFromEveryControl_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("Schließen, Ctrl+Tab") << "PushButton1" << int(Qt::Key_Tab) << ctrl;
        QTest::newRow("Aktualisieren, Ctrl+PgDn") << "PushButton2" << int(Qt::Key_PageDown) << ctrl;
        QTest::newRow("Schließen, Ctrl+Shift+Tab")
            << "PushButton1" << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Aktualisieren, Ctrl+PgUp") << "PushButton2" << int(Qt::Key_PageUp) << ctrl;
        QTest::newRow("an i button, Ctrl+Tab") << "BevelButtonUser" << int(Qt::Key_Tab) << ctrl;
        QTest::newRow("the tabs, Ctrl+PgDn") << "tabs" << int(Qt::Key_PageDown) << ctrl;
    }
    void tabKeysFromEveryControl()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        FensterInfoSheet *sheet = openOn(addClient(client("Labor", "S1", "10.0.0.7")));
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        QWidget *control = focus == QLatin1String("tabs") ? static_cast<QWidget *>(sheet->TabPanel1->tabBar())
                                                          : sheet->findChild<QWidget *>(focus);
        QVERIFY(control);
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), control);
        QCOMPARE(sheet->TabPanel1->currentIndex(), 0);
        QTest::keyClick(control, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(sheet->TabPanel1->currentIndex(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(sheet->TabPanel1->currentIndex(), 0); // two tabs: round again
        QCOMPARE(FensterInfoSheet::ifOpen(), sheet);
    }

    // While the sheet has the keys, the access keys open the main window's menus, as a click on
    // its menu bar does: "Übersicht aktualisieren" (no shortcut) is chosen by keys alone. A menu
    // closed without a choice leaves the keys where they were, on the sheet.
    void accessKeysOpenTheWindowsMenus()
    {
        FensterInfoSheet *sheet = openOn(addClient(client("Labor", "S1", "10.0.0.1")));
        FensterMain *main = FensterMain::ifOpen();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && focus->window() == sheet);
        Menueleiste1 &bar = Menueleiste1::instance();
        QMenu *fileMenu = bar.Child(QStringLiteral("AblageMenu"));
        QSignalSpy requests(&WindowLink::instance(), &WindowLink::updateAllRequested);

        QTest::keyClick(focus, Qt::Key_A, Qt::AltModifier);
        QTRY_VERIFY(fileMenu->isVisible());
        QCOMPARE(main->menuBar()->activeAction(), fileMenu->menuAction());
        QVERIFY(item("MenuFileUpdate")->isEnabled());
        QVERIFY(!item("MenuFileDetails")->isEnabled()); // the sheet's items
        QTest::keyClick(fileMenu, Qt::Key_K);
        QTRY_VERIFY(!fileMenu->isVisible());
        QCOMPARE(requests.count(), 1);
        QCOMPARE(updateRequestsSent(*m_port), 1);
        QVERIFY(!sheet->isWaitingForUpdate());
        QCOMPARE(FensterInfoSheet::ifOpen(), sheet);
        QTRY_COMPARE(QApplication::focusWidget(), focus);

        for (const char *name : {"BearbeitenMenu", "FensterMenu"}) {
            QMenu *menu = bar.Child(QString::fromLatin1(name));
            QTest::keyClick(focus, name[0] == 'B' ? Qt::Key_B : Qt::Key_F, Qt::AltModifier);
            QTRY_VERIFY2(menu->isVisible(), name);
            QTest::keyClick(menu, Qt::Key_Escape);
            QTRY_VERIFY2(!menu->isVisible(), name);
            QVERIFY(!main->menuBar()->activeAction());
            QCOMPARE(QApplication::activeWindow(), sheet);
            QCOMPARE(QApplication::focusWidget(), focus);
        }
        QCOMPARE(FensterInfoSheet::ifOpen(), sheet);
        QCOMPARE(main->focusWidget(), main->ListBox1);
    }

    // While the sheet is in front it serves "Schließen" and "Übersicht aktualisieren"; each
    // menu command runs one handler, never the sheet's and the application's both.
    void menusWhileTheSheetIsInFront()
    {
        const int row = addClient(client("Labor", "S1", "10.0.0.1"));
        FensterInfoSheet *sheet = openOn(row);
        Menueleiste1 &bar = Menueleiste1::instance();
        bar.updateEnabling(sheet);
        QVERIFY(item("MenuFileUpdate")->isEnabled());
        QVERIFY(item("MenuFileCheckpoint")->isEnabled());
        QVERIFY(item("DateiSchließen")->isEnabled());
        QVERIFY(!item("MenuFileDetails")->isEnabled());
        QVERIFY(!item("BearbeitenAnsicht")->isEnabled());
        // The main window's bar is blocked: the sheet answers the shortcuts itself.
        QVERIFY(sheet->actions().contains(item("DateiSchließen")));
        QVERIFY(sheet->actions().contains(item("MenuFileCheckpoint")));

        // The main window's menu bar stays usable, and its items serve the sheet: "Übersicht
        // aktualisieren" chosen there sends the request, without a wait.
        // The clicks go to the windows as the display sends them, so a window that a modal
        // window blocks would not get them.
        FensterMain *main = FensterMain::ifOpen();
        QApplication::setActiveWindow(main); // a click on its menu bar makes it the active window
        QSignalSpy sheetRequests(&WindowLink::instance(), &WindowLink::updateAllRequested);
        QMenuBar *menuBar = main->menuBar();
        QMenu *fileMenu = bar.Child(QStringLiteral("AblageMenu"));
        const QRect fileTitle = menuBar->actionGeometry(fileMenu->menuAction());
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, menuBar->mapTo(main, fileTitle.center()));
        QTRY_VERIFY(fileMenu->isVisible());
        QVERIFY(item("MenuFileUpdate")->isEnabled());
        QVERIFY(!item("MenuFileDetails")->isEnabled());
        QTest::mouseClick(fileMenu->windowHandle(), Qt::LeftButton, {},
                          fileMenu->actionGeometry(item("MenuFileUpdate")).center());
        QTRY_COMPARE(updateRequestsSent(*m_port), 1);
        QCOMPARE(sheetRequests.count(), 1); // the sheet asks through the link; the application's handler asks directly
        QTRY_VERIFY(!fileMenu->isVisible());
        QCOMPARE(FensterInfoSheet::ifOpen(), sheet);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->parentWidget(), main);
        QVERIFY(!sheet->isWaitingForUpdate()); // no busy indicator, no time-out
        QVERIFY(sheet->ChasingArrows1->isHidden());
        QVERIFY(!sheet->TimerUpdateTimeout.isActive());

        item("DateiSchließen")->trigger();
        QVERIFY(!FensterInfoSheet::ifOpen());
        QVERIFY(FensterMain::ifOpen());

        // With the main window in front the application's handler sends it, once.
        bar.updateEnabling(FensterMain::ifOpen());
        item("MenuFileUpdate")->trigger();
        QCOMPARE(updateRequestsSent(*m_port), 2);
    }
};

QTEST_MAIN(TestInfoSheet)
#include "tst_infosheet.moc"
