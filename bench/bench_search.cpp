// Cost of a volume search that finds many clients, driven through the local clients page as
// a user drives it: the time until the search has ended, the longest time the event loop
// went without turning meanwhile (a 10 ms timer measures the gaps), and, in a second run,
// how long after a press of "Abbrechen" the search has ended.
//
//   bench_search [--stop-at MS] [clients...]     (default: --stop-at 500, 1000 3000)
//
// Each client is a folder with a client.cfg in a temporary tree. Runs offscreen unless
// QT_QPA_PLATFORM says otherwise.

#include "platform/MessageBox.h"
#include "platform/Volumes.h"
#include "state/Eigenschaften.h"
#include "ui/settings/SettingsClientsPage.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>

namespace {

struct Run
{
    qint64 totalMs = -1;  // from the press of "Durchsuchen" to the idle page
    qint64 maxGapMs = 0;  // the longest time the event loop did not turn
    qint64 stopMs = -1;   // from the moment "Abbrechen" was due to the idle page
    bool pressed = false; // "Abbrechen" was pressed (the search had not ended before)
    int added = 0;
};

bool makeClients(const QString &root, int count)
{
    for (int i = 0; i < count; ++i) {
        const QString folder = QStringLiteral("%1/Users/u%2/fah%3").arg(root).arg(i % 50).arg(i);
        if (!QDir().mkpath(folder))
            return false;
        QFile f(folder + QStringLiteral("/client.cfg"));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(QStringLiteral("[settings]\nusername=user%1\nteam=%2\nasknet=no\nmachineid=%3\n\n[core]\naddr=\n")
                    .arg(i)
                    .arg(1000 + i % 7)
                    .arg(i % 16 + 1)
                    .toUtf8());
    }
    return true;
}

// One search of root through the page; a stop is pressed stopAtMs after the start (never
// when negative).
Run search(const QString &root, qint64 stopAtMs)
{
    resetEigenschaften();
    SettingsClientsPage page;
    page.resize(470, 400);
    page.show();
    page.Event_Open();
    Volumes::setTestVolumes({{root, QStringLiteral("Bench"), "ext4"}});
    page.BuildVolumeMenu();
    page.VolumePopupMenu->setCurrentIndex(0);

    Run run;
    QElapsedTimer clock;
    QElapsedTimer gap;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        run.maxGapMs = std::max(run.maxGapMs, gap.restart());
        if (!page.searchRunning() && run.totalMs < 0) {
            run.totalMs = clock.elapsed();
            if (stopAtMs >= 0 && run.totalMs > stopAtMs)
                run.stopMs = run.totalMs - stopAtMs;
            QApplication::exit();
        }
    });
    QTimer stopper;
    stopper.setSingleShot(true);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (page.searchRunning()) {
            run.pressed = true;
            page.PushButtonStopSearch->click();
        }
    });

    clock.start();
    gap.start();
    ticker.start();
    if (stopAtMs >= 0)
        stopper.start(int(stopAtMs));
    page.PushButtonSearch->click();
    QApplication::exec();
    run.added = Eigenschaften.LocalClientsArray.rowCount();
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MessageBox::setTestMode(true);

    qint64 stopAt = 500;
    QList<int> counts;
    const QStringList args = QApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--stop-at") && i + 1 < args.size())
            stopAt = args.at(++i).toLongLong();
        else
            counts.append(args.at(i).toInt());
    }
    if (counts.isEmpty())
        counts = {1000, 3000};

    QTextStream out(stdout);
    for (int n : counts) {
        QTemporaryDir dir;
        if (!dir.isValid() || !makeClients(dir.path(), n)) {
            out << "cannot make the client folders" << Qt::endl;
            return 1;
        }
        const Run whole = search(dir.path(), -1);
        const Run stopped = search(dir.path(), stopAt);
        out << n << " clients: search " << whole.totalMs << " ms, " << whole.added << " added, longest loop gap "
            << whole.maxGapMs << " ms; stop pressed at " << stopAt << " ms: ";
        if (stopped.stopMs < 0)
            out << "search ended before (" << stopped.totalMs << " ms)";
        else
            out << "ended " << stopped.stopMs << " ms later" << (stopped.pressed ? "" : " (not pressed: ended first)")
                << ", " << stopped.added << " added, longest loop gap " << stopped.maxGapMs << " ms";
        out << Qt::endl;
    }
    return 0;
}
