#include "app/App.h"
#include "platform/CharacterLocale.h"
#include "platform/FileNames.h"
#include "platform/GraphicalSessionGuard.h"
#include "platform/Paths.h"
#include "platform/QtTranslations.h"
#include "platform/QuitSignals.h"
#include "platform/SingleInstance.h"
#include "state/Eigenschaften.h"
#include "ui/common/MessageBoxWidgets.h"
#include "ui/common/Pictures.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>
#include <memory>

namespace {

// The value after a command-line option, or an empty text.
QString optionValue(const QStringList &args, const QString &option)
{
    const qsizetype at = args.indexOf(option);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

// Exit code of a start that found the program running with its configuration folder but
// got no answer from it, or found a folder of another user.
constexpr int NoAnswerExitCode = 2;

} // namespace

int main(int argc, char *argv[])
{
    // The runtime folder is settled before Qt starts: Qt looks at XDG_RUNTIME_DIR while the
    // application object is made and would make a folder it names that is missing, even a
    // relative one below the working folder. Qt and the programs started from here see the
    // folder that passed the checks; without one, nothing in the environment names one.
    // Without a folder of its own, Qt would fall back to one in TMPDIR, which is passed over
    // before Qt starts where it is relative, as the other folder variables are.
    QString runtimeNote;
    const QString runtimeFolder = Paths::runtimeFolder(&runtimeNote);
    if (runtimeFolder.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", FileNames::encodeName(runtimeFolder));
    const QString temporaryNote = Paths::passOverRelativeTemporaryFolder();

    // Without a display Qt would abort; the guard ends the start with one line instead.
    std::unique_ptr<GraphicalSessionGuard> guard = std::make_unique<GraphicalSessionGuard>();
    QApplication application(argc, argv);
    guard.reset();
    // The application object set the locale from the environment; the window titles reach the
    // window manager's WM_NAME through the C library's character type, which must be UTF-8
    // also where the environment names no locale (numbers and dates keep the environment's).
    CharacterLocale::useUtf8();
    QApplication::setApplicationName(QStringLiteral("ProteinSentinel"));
    QApplication::setApplicationVersion(App::LongVersion());
    // Qt's own dialogs speak German where Qt's translations are installed.
    QtTranslations::install();

    for (const QString &note : {runtimeNote, temporaryNote})
        if (!note.isEmpty())
            QTextStream(stderr) << "ProteinSentinel: " << note << Qt::endl;

    // The configuration folder is settled once, and made where it is missing (the lock lies in
    // it, and the files are written there at quit); where it cannot be, the running program says
    // why below. The folder is held from here on: the lock is taken there, both files are read
    // there, and the quit writes there, wherever the names on the way lead by then.
    const QString configFolder = Paths::preferencesFolder();
    const QString folder = FileNames::displayName(configFolder);
    const Paths::SettledFolder settled = Paths::settleFolder(configFolder, LinkWalk::Make::Folders);
    const QString &unmade = settled.unmade;

    // One program per configuration folder: a second start brings the running one to the
    // front and ends (two would send the same clients under one ID and overwrite each
    // other's settings).
    SingleInstance instance(settled, runtimeFolder);
    const SingleInstance::Claim claim = instance.claim();
    switch (claim) {
    case SingleInstance::Claim::Primary:
        if (!instance.isListening())
            QTextStream(stderr) << "ProteinSentinel: a second start cannot reach this one: " << instance.errorString()
                                << Qt::endl;
        break;
    case SingleInstance::Claim::HandedOver:
        return 0;
    case SingleInstance::Claim::NoAnswer:
        QTextStream(stderr) << "ProteinSentinel is already running with the configuration folder " << folder
                            << " but does not answer: " << instance.errorString() << Qt::endl;
        return NoAnswerExitCode;
    case SingleInstance::Claim::Refused:
        QTextStream(stderr) << "ProteinSentinel does not start with the configuration folder " << folder
                            << ", which is not yours: " << instance.errorString()
                            << ". Nothing there was changed; set XDG_CONFIG_HOME to a folder of your own." << Qt::endl;
        return NoAnswerExitCode;
    case SingleInstance::Claim::Unguarded:
        break;
    }
    // What is wrong with the folder, in one line: no folder at all, one that cannot be made (no
    // lock can be had there either), or no lock.
    const QString unguarded = claim == SingleInstance::Claim::Unguarded
                                  ? QStringLiteral(", so it is unguarded (a second program with it is not kept out)")
                                  : QString();
    if (configFolder.isEmpty())
        QTextStream(stderr) << "ProteinSentinel: no configuration folder (neither XDG_CONFIG_HOME nor HOME nor the "
                               "user's entry in the password database names an absolute path), so settings are not "
                               "kept"
                            << Qt::endl;
    else if (!unmade.isEmpty())
        QTextStream(stderr) << "ProteinSentinel: the configuration folder " << folder << " cannot be made (" << unmade
                            << ")" << unguarded
                            << "; the program starts with start values and writes its settings at quit only where the "
                               "folder is there by then"
                            << Qt::endl;
    else if (!settled.unwritable.isEmpty())
        QTextStream(stderr) << "ProteinSentinel: the configuration folder " << folder << " is not used ("
                            << settled.unwritable << ")" << unguarded
                            << "; the program starts with start values and reads and writes nothing there" << Qt::endl;
    else if (!unguarded.isEmpty())
        QTextStream(stderr) << "ProteinSentinel: the configuration folder " << folder
                            << " is unguarded (a second program with it is not kept out): " << instance.errorString()
                            << Qt::endl;

    // Closing the last window does not quit: the program keeps watching the clients.
    QApplication::setQuitOnLastWindowClosed(false);
    installWidgetMessageBoxBackend();

    // Every shared property holds its start value before the application object exists.
    resetEigenschaften();
    // The application object with its menu bar, bindings, icon and tray icon.
    App theApp;
    theApp.setConfigurationFolder(settled);
    theApp.sweepLeftovers = instance.holdsLock();
    // A later start with the same configuration folder asks for the main window.
    instance.setActivationHandler([&theApp] { return theApp.ShowMainWindow(); });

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
