// Cost of the main list with many clients: one rebuild (rules, sort, model update), one
// received record merged into the table followed by its rebuild, and followed by the list's
// update of that row alone; and the painting of the status line with a long computer name;
// in microseconds.
// In the main window itself (960 x 640): a click on a column heading (the main thread's time
// until the click is handled, and until the list is painted), the opening of the
// processor-history drawer until it and the list are painted, and the processor share of
// read passes (four a second, 42 records each, none of the sheet's client) with the
// information sheet open and closed.
//
//   bench_list [clients...]        (default: 1000 10000)
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise (QT_QPA_PLATFORM=xcb with DISPLAY set
// measures under a real X server). Reports the median of several runs.

#include "app/App.h"
#include "net/SocketKlasse.h"
#include "platform/Clock.h"
#include "state/Eigenschaften.h"
#include "ui/detail/FensterInfoSheet.h"
#include "ui/overview/ClientListController.h"
#include "ui/overview/ClientListModel.h"
#include "ui/overview/ClientListStatusLine.h"
#include "ui/overview/ClientListView.h"
#include "ui/overview/FensterCPUHistory.h"
#include "ui/overview/FensterMain.h"

#include "net/RecordMerge.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// The merge index of the all-clients table, as the socket keeps it.
RecordMerge::RowIndex mergeIndex;

constexpr qint64 Now = 3'900'000'000;

QString record(int i, int progress)
{
    // Layout "1.1": sender, address, machine, user, team, status, protein, download, due,
    // progress, computer, CPU last, CPU average, group, time per percent.
    const QStringList f{
        QStringLiteral("SENDER%1").arg(i / 2),
        QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256),
        QString::number(i % 2 + 1),
        QStringLiteral("user%1").arg(i % 17),
        QString::number(i % 5 == 0 ? 0 : 1000 + i % 7),
        QString::number(i % 9 == 0 ? 0 : 1 + i % 4),
        QStringLiteral("p%1").arg(2000 + i % 500),
        QString::number(Now - 86400 + i),
        QString::number(Now + 3 * 86400 + i),
        QStringLiteral("%1 %").arg(progress),
        QStringLiteral("Rechner-%1").arg(i / 2),
        QStringLiteral("%1.5").arg(i % 100),
        QStringLiteral("%1.25").arg(i % 100),
        QString::number(i % 13),
        i % 11 == 0 ? QString() : QStringLiteral("%1:%2@%3").arg(300 + i % 50).arg(310 + i % 40).arg(Now - i % 300)};
    return f.join(QLatin1Char(';'));
}

void fillTable(int clients)
{
    Eigenschaften.FoldingClientArray.clear();
    for (int i = 0; i < clients; ++i) {
        QStringList row(FcaColumnCount);
        const QStringList f = record(i, i * 7 % 101).split(QLatin1Char(';'));
        row[FcaSenderID] = f[0];
        row[FcaIPAddress] = f[1];
        row[FcaMachineID] = f[2];
        row[FcaUserName] = f[3];
        row[FcaTeamNumber] = f[4];
        row[FcaClientStatus] = f[5];
        row[FcaProteinName] = f[6];
        row[FcaDownloadTime] = f[7];
        row[FcaDueTime] = f[8];
        row[FcaProgress] = f[9];
        row[FcaLastUpdateTime] = QString::number(Now - (i % 40) * 60); // some are stale
        row[FcaComputerName] = f[10];
        row[FcaCPUUsageLast] = f[11];
        row[FcaCPUUsageAverage] = f[12];
        row[FcaGroupCode] = f[13];
        row[FcaCheckpointMark] = QStringLiteral("0:%1").arg(i % 50);
        row[FcaTimePerPercent] = f[14];
        Eigenschaften.FoldingClientArray.addRow(row);
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures
{
    double rebuild = 0, merge = 0, mergeAndRebuild = 0, mergeAndUpdate = 0, burst = 0, paint = 0, passMerge = 0;
    int burstRebuilds = 0;
};

// Fresh settings with these columns and sort, dates in fixed formats, the clock fixed, and a
// table of `clients` rows.
void prepare(int clients, const QString &flags, int sortColumn)
{
    resetEigenschaften();
    Clock::setFixedNow(Now);
    Eigenschaften.PrefMainListBoxEnabledColums = flags;
    Eigenschaften.PrefListBoxSortedColumn = sortColumn;
    Eigenschaften.PrefStartTimeFormat = 3;
    Eigenschaften.PrefDueTimeFormat = 3;
    Eigenschaften.PrefUpdateTimeFormat = 7;
    fillTable(clients);
}

Figures run(int clients, const QString &flags, int sortColumn)
{
    prepare(clients, flags, sortColumn);

    QWidget host;
    host.resize(900, 600);
    auto *list = new ClientListController(&host);
    list->rebuildHeader();
    host.show();
    list->rebuild(); // warm-up: date texts cached, model filled
    QCoreApplication::processEvents();

    const int runs = clients >= 10000 ? 21 : 31;
    QElapsedTimer t;
    std::vector<double> rebuilds, merges, both, updates, paints;
    for (int r = 0; r < runs; ++r) {
        t.start();
        list->rebuild();
        rebuilds.push_back(t.nsecsElapsed() / 1000.0);

        t.start();
        list->view()->viewport()->grab();
        paints.push_back(t.nsecsElapsed() / 1000.0);

        const int i = (r * 7919) % clients;
        const QString payload = record(i, (r * 13) % 100);
        t.start();
        RecordMerge::Read11Data(Eigenschaften.FoldingClientArray, mergeIndex, payload, Now);
        const double merged = t.nsecsElapsed() / 1000.0;
        list->rebuild();
        const double total = t.nsecsElapsed() / 1000.0;
        merges.push_back(merged);
        both.push_back(total);

        // The same, followed by the list's update of the merged row alone (and whatever it
        // repaints; the repaint the rebuild asked for is done first).
        QCoreApplication::processEvents();
        const int k = (r * 104729 + 17) % clients;
        t.start();
        const int row =
            RecordMerge::Read11Data(Eigenschaften.FoldingClientArray, mergeIndex, record(k, (r * 29) % 100), Now).row;
        list->rowsChanged({row});
        while (list->rowUpdatePending())
            QCoreApplication::processEvents();
        updates.push_back(t.nsecsElapsed() / 1000.0);
        QThread::msleep(ClientListController::RowUpdateIntervalMs); // the next update comes at once
    }

    // Read passes as the program makes them at 167 records a second: four a second, each
    // merging the records that came meanwhile (42), then the list's update of those rows.
    // The figure is the time per record of the merges alone.
    std::vector<double> passMerges;
    for (int pass = 0; pass < runs; ++pass) {
        QList<QString> payloads;
        for (int k = 0; k < 42; ++k)
            payloads.append(record((pass * 42 + k) * 7919 % clients, (pass + k) % 100));
        QList<int> rows;
        t.start();
        for (const QString &payload : payloads) {
            rows.append(RecordMerge::Read11Data(Eigenschaften.FoldingClientArray, mergeIndex, payload, Now).row);
        }
        passMerges.push_back(t.nsecsElapsed() / 1000.0 / payloads.size());
        list->rowsChanged(rows);
        while (list->rowUpdatePending())
            QCoreApplication::processEvents();
        QThread::msleep(ClientListController::RowUpdateIntervalMs);
    }

    // A burst: 100 records read in one pass, each asking for a rebuild; the list is
    // rebuilt once, in the next event-loop pass.
    const int before = list->rebuildCount();
    t.start();
    for (int k = 0; k < 100; ++k) {
        const int i = (k * 104729) % clients;
        RecordMerge::Read11Data(Eigenschaften.FoldingClientArray, mergeIndex, record(i, k % 100), Now);
        list->scheduleRebuild();
    }
    while (list->rebuildScheduled())
        QCoreApplication::processEvents();
    Figures f;
    f.burst = t.nsecsElapsed() / 1000.0;
    f.burstRebuilds = list->rebuildCount() - before;
    f.rebuild = median(rebuilds);
    f.merge = median(merges);
    f.mergeAndRebuild = median(both);
    f.mergeAndUpdate = median(updates);
    f.paint = median(paints);
    f.passMerge = median(passMerges);
    return f;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Runs the event loop until `done` holds (at most 5 s).
template <typename Done> void runUntil(Done done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs the event loop for `ms` milliseconds.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 processCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// A mouse click on a point of a widget.
void click(QWidget *w, const QPoint &at)
{
    const QPointF local(at);
    const QPointF global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
}

struct WindowFigures
{
    double click = 0, clickPainted = 0, drawer = 0, sheetClosed = 0, sheetOpen = 0;
};

WindowFigures windowRun(App &app, int clients, const QString &flags, int sortColumn)
{
    prepare(clients, flags, sortColumn);
    Eigenschaften.PrefListBoxSortDirection = 1;
    Eigenschaften.PrefMainTop = 40;
    Eigenschaften.PrefMainLeft = 40;
    Eigenschaften.PrefMainWidth = 960;
    Eigenschaften.PrefMainHeigth = 640;

    FensterMain *main = FensterMain::instance();
    ClientListController *list = main->clientList();
    QHeaderView *header = list->view()->header();
    PaintCounter listPaints(list->view()->viewport());
    runUntil([&] { return !list->rebuildScheduled() && listPaints.paints > 0; });
    spin(300);

    const int runs = clients >= 10000 ? 11 : 21;
    WindowFigures f;

    // Clicks on the headings of two columns in turn: each sorts the whole list afresh.
    const QList<int> columns = list->ListBoxColumnArray;
    const int a = int(columns.indexOf(1)), b = int(columns.indexOf(6));
    std::vector<double> clicks, painted;
    QElapsedTimer t;
    for (int r = 0; r < runs; ++r) {
        const int section = r % 2 ? a : b;
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
        const int before = listPaints.paints;
        t.start();
        click(header->viewport(), at);
        clicks.push_back(t.nsecsElapsed() / 1000.0);
        runUntil([&] { return listPaints.paints > before; });
        painted.push_back(t.nsecsElapsed() / 1000.0);
        spin(100);
    }
    f.click = median(clicks);
    f.clickPainted = median(painted);

    // The drawer opened by its triangle, until it and the list are painted; closed again.
    std::vector<double> drawers;
    QToolButton *triangle = list->disclosureTriangle();
    for (int r = 0; r < runs; ++r) {
        const int before = listPaints.paints;
        t.start();
        triangle->click();
        FensterCPUHistory *drawer = FensterCPUHistory::ifOpen();
        PaintCounter drawerPaints(drawer->Canvas_CPU);
        runUntil([&] { return drawerPaints.paints > 0 && listPaints.paints > before && !list->rebuildScheduled(); });
        drawers.push_back(t.nsecsElapsed() / 1000.0);
        spin(100);
        triangle->click();
        spin(200);
    }
    f.drawer = median(drawers);

    // Read passes as the socket makes them at 167 records a second: four a second, each
    // merging 42 records and telling the program which rows it merged. The sheet shows the
    // client of table row 0, which sends nothing meanwhile.
    app.setSocket(std::make_unique<SocketKlasse>(Eigenschaften));
    SocketKlasse *socket = app.UDPCommSocket.get();
    int pass = 0;
    auto share = [&](int seconds) {
        const qint64 cpu0 = processCpuNs();
        QElapsedTimer wall;
        wall.start();
        for (int k = 0; k < seconds * 4; ++k) {
            QList<int> rows;
            for (int j = 0; j < 42; ++j) {
                const int i = 1 + (pass * 42 + j) * 7919 % (clients - 1);
                rows.append(RecordMerge::Read11Data(Eigenschaften.FoldingClientArray, mergeIndex,
                                                    record(i, (pass + j) % 100), Now)
                                .row);
            }
            ++pass;
            if (pass % 4 == 0)
                Clock::advance(1);
            Q_EMIT socket->recordsMerged(rows, true);
            Q_EMIT socket->readPassFinished();
            spin(250);
        }
        return 100.0 * double(processCpuNs() - cpu0) / double(wall.nsecsElapsed());
    };
    std::vector<double> closedShares, openShares;
    for (int r = 0; r < 5; ++r) {
        closedShares.push_back(share(5));
        FensterInfoSheet *sheet = FensterInfoSheet::openFor(main, 0);
        spin(300);
        openShares.push_back(share(5));
        sheet->close();
        spin(300);
    }
    f.sheetClosed = median(closedShares);
    f.sheetOpen = median(openShares);
    app.setSocket(nullptr);

    main->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    Clock::setFixedNow(Now);
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    App theApp;

    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.isEmpty())
        sizes = {1000, 10000};

    const QString defaults =
        QStringLiteral("False,True,False,True,False,False,True,False,False,True,False,False,False,False,");
    const QString all = QStringLiteral("True,").repeated(15);
    QTextStream out(stdout);
    out << "merge: RecordMerge::Read11Data (layout 1.1 record into FoldingClientArray)\n";
    // Each size with the default columns sorted by computer, and with all 15 sorted by progress.
    auto forEachVariant = [&](const auto &measure) {
        for (int n : sizes) {
            for (const bool allColumns : {false, true}) {
                out << QStringLiteral("%1  %2  %3  ")
                           .arg(n, 7)
                           .arg(allColumns ? "all 15 " : "default", 7)
                           .arg(allColumns ? "progress" : "computer", 8)
                    << measure(n, allColumns ? all : defaults, allColumns ? 6 : 1) << "\n";
                out.flush();
            }
        }
    };
    out << "clients  columns  sort      rebuild_us  merge_us  merge+rebuild_us  merge+update_us  paint_us  "
           "burst100_us  burst_rebuilds  pass_merge_us\n";
    forEachVariant([](int n, const QString &flags, int sortColumn) {
        const Figures f = run(n, flags, sortColumn);
        return QStringLiteral("%1  %2  %3  %4  %5  %6  %7  %8")
            .arg(f.rebuild, 10, 'f', 0)
            .arg(f.merge, 8, 'f', 1)
            .arg(f.mergeAndRebuild, 16, 'f', 0)
            .arg(f.mergeAndUpdate, 15, 'f', 0)
            .arg(f.paint, 8, 'f', 0)
            .arg(f.burst, 11, 'f', 0)
            .arg(f.burstRebuilds, 14)
            .arg(f.passMerge, 13, 'f', 1);
    });
    out << "main window 960 x 640: clients  columns  sort  click_us  click_painted_us  drawer_open_us  "
           "passes_share_%  passes_share_sheet_open_%\n";
    forEachVariant([&theApp](int n, const QString &flags, int sortColumn) {
        const WindowFigures f = windowRun(theApp, n, flags, sortColumn);
        return QStringLiteral("%1  %2  %3  %4  %5")
            .arg(f.click, 8, 'f', 0)
            .arg(f.clickPainted, 16, 'f', 0)
            .arg(f.drawer, 14, 'f', 0)
            .arg(f.sheetClosed, 14, 'f', 2)
            .arg(f.sheetOpen, 25, 'f', 2);
    });

    // The status line with the highest progress on a computer with a long name, 900 pixels
    // wide: one paint (the text is cut to the width).
    out << "status line, 900 px, computer name of N characters: paint_us\n";
    for (int length : {500, 2000, 4000}) {
        ClientListStatusLine line;
        line.resize(900, 20);
        const QString name(length, QLatin1Char('W'));
        std::vector<double> paints;
        for (int r = 0; r < 9; ++r) {
            // A new text each time, as a new record brings it.
            line.setText(QStringLiteral("10000 Objekte; Höchster Fortschritt: %1 % (").arg(90 + r) + name + ')');
            QElapsedTimer t;
            t.start();
            line.grab();
            paints.push_back(t.nsecsElapsed() / 1000.0);
        }
        out << QStringLiteral("%1  %2\n").arg(length, 5).arg(median(paints), 10, 'f', 0);
    }
    return 0;
}
