// One instance of the program for the two-namespace settings test: the application object
// with its open sequence, driven through its settings window by commands on standard input.
//   port N   opens the settings window from the menu, shows the connection page, types N
//            into the port field (the field's key filter applies) and closes the window;
//            answers "port <closed 0/1> <socket port> <stored port>"
//   clear    empties the all-clients table; answers "cleared"
//   quit     quits along the program's quit path
// Whenever the set of known sender IDs changes it prints "table ID,ID,...".
#include "app/App.h"
#include "net/SocketKlasse.h"
#include "platform/MessageBox.h"
#include "state/Eigenschaften.h"
#include "ui/settings/FensterEinstellung.h"
#include "ui/settings/SettingsConnectionPage.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <unistd.h>

namespace {

void say(const QString &line)
{
    QTextStream out(stdout);
    out << line << Qt::endl;
}

QString knownSenders()
{
    QStringList ids;
    const TextTable &table = Eigenschaften.FoldingClientArray;
    for (int row = 0; row < table.rowCount(); ++row)
        ids << table.cell(row, FcaSenderID);
    ids.sort();
    return ids.join(QLatin1Char(','));
}

void changePort(App &app, const QString &port)
{
    app._AppleEinstellungen_Action();
    FensterEinstellung *settings = FensterEinstellung::ifOpen();
    if (!settings) {
        say(QStringLiteral("port 0 no-window"));
        return;
    }
    settings->ToolbarItem1[FensterEinstellung::ConnectionPage]->trigger();
    QLineEdit *field = settings->PageConnection->EditFieldUDP;
    field->selectAll();
    QTest::keyClicks(field, port);
    const bool closed = settings->close();
    const SocketKlasse *socket = app.UDPCommSocket.get();
    say(QStringLiteral("port %1 %2 %3")
            .arg(closed ? 1 : 0)
            .arg(socket ? int(socket->Port()) : -1)
            .arg(Eigenschaften.PrefUDPPortString));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    MessageBox::setTestMode(true);
    resetEigenschaften();
    App app;
    app.Event_Open();
    for (const MessageBox::Request &r : MessageBox::shown())
        say(QStringLiteral("message ") + r.text);

    QString lastTable = QStringLiteral("-");
    QTimer tableWatch;
    QObject::connect(&tableWatch, &QTimer::timeout, &app, [&lastTable] {
        const QString now = knownSenders();
        if (now != lastTable) {
            lastTable = now;
            say(QStringLiteral("table ") + now);
        }
    });
    tableWatch.start(100);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray buffer;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[256];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) { // the test went away
            input.setEnabled(false);
            app.quit();
            return;
        }
        buffer.append(chunk, n);
        qsizetype end;
        while ((end = buffer.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(buffer.left(end)).trimmed();
            buffer.remove(0, end + 1);
            if (line.startsWith(QLatin1String("port ")))
                changePort(app, line.mid(5));
            else if (line == QLatin1String("clear")) {
                app.ClearFoldingClientArray();
                lastTable = QStringLiteral("-");
                say(QStringLiteral("cleared"));
            } else if (line == QLatin1String("quit"))
                app.quit();
        }
    });
    return QApplication::exec();
}
