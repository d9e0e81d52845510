#include "app/App.h"
#include "app/Eigenschaften.h"
#include "platform/MessageBoxWidgets.h"
#include "platform/QuitSignals.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ProteinSentinel"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3").arg(App::MajorVersion).arg(App::MinorVersion).arg(App::BugVersion));
    QApplication::setQuitOnLastWindowClosed(false);
    installWidgetMessageBoxBackend();

    resetEigenschaften();
    App theApp;
    const QStringList args = QCoreApplication::arguments();
    const qsizetype dump = args.indexOf(QStringLiteral("--dump-table"));
    if (dump >= 0 && dump + 1 < args.size())
        theApp.tableDumpPath = args.at(dump + 1);

    QuitSignals::install([&theApp](int) { theApp.quit(0); });
    // The end of the desktop session takes the same path.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &theApp, [&theApp] { theApp.quit(0); });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &theApp, [&theApp] { theApp.quit(0); });

    QTimer::singleShot(0, &theApp, &App::Event_Open);
    return application.exec();
}
