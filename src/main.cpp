#include "app/App.h"
#include "state/Eigenschaften.h"
#include "ui/common/Pictures.h"
#include "ui/common/MessageBoxWidgets.h"
#include "platform/QuitSignals.h"

#include <QApplication>
#include <QTimer>

namespace {

// The value after a command-line option, or an empty text.
QString optionValue(const QStringList &args, const QString &option)
{
    const qsizetype at = args.indexOf(option);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ProteinSentinel"));
    QApplication::setApplicationVersion(App::LongVersion());
    // Closing the last window does not quit: the program keeps watching the clients.
    QApplication::setQuitOnLastWindowClosed(false);
    installWidgetMessageBoxBackend();

    // Every shared property holds its start value before the application object exists.
    resetEigenschaften();
    // The application object with its menu bar, bindings, icon and tray icon.
    App theApp;

    // Test hooks of the integration tests (see App::tableDumpPath, App::readyFilePath).
    const QStringList args = QCoreApplication::arguments();
    theApp.tableDumpPath = optionValue(args, QStringLiteral("--dump-table"));
    theApp.readyFilePath = optionValue(args, QStringLiteral("--ready-file"));

    // SIGTERM, SIGINT (and SIGHUP) and the end of the desktop session stop the program
    // along the one orderly quit path, as does anything that ends the event loop.
    QuitSignals::install([&theApp](int) { theApp.quit(0, App::QuitKind::Stop); });
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &theApp,
                     [&theApp] { theApp.quit(0, App::QuitKind::Stop); });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &theApp,
                     [&theApp] { theApp.quit(0, App::QuitKind::Stop); });

    QTimer::singleShot(0, &theApp, &App::Event_Open);
    const int exitCode = QApplication::exec();
    // The kept pictures go while the GUI still exists.
    Pictures::releaseAll();
    return exitCode;
}
