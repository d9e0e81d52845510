// A stand-in for logind on a private bus, for the sleep and wake tests. Run it under
// dbus-run-session; it prints "READY <bus address>" once its names are registered.
//
// org.freedesktop.login1 /org/freedesktop/login1 org.freedesktop.login1.Manager:
//   Inhibit(what, who, why, mode) -> fd   the write end of a pipe; the inhibitor is held while
//                                          any copy of it is open (as logind does it)
//   signal PrepareForSleep(b)
// org.freedesktop.login1 /control org.proteinsentinel.test.FakeLogin1:
//   EmitPrepareForSleep(b), InhibitorHeld() -> b, InhibitCount() -> i, LastInhibit() -> s, Quit()
//
// With --no-login1 the bus has no logind: nothing is registered.
// The program ends when its standard input closes (and dbus-run-session with it).

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QSocketNotifier>
#include <QTextStream>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

class Manager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QList<int> readEnds;
    int count = 0;
    QString last;

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return {};
        readEnds.append(fds[0]);
        ++count;
        last = QStringList{what, who, why, mode}.join(u'|');
        QDBusUnixFileDescriptor out(fds[1]); // keeps a copy of its own
        ::close(fds[1]);
        return out;
    }

Q_SIGNALS:
    void PrepareForSleep(bool start);
};

class Control : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.proteinsentinel.test.FakeLogin1")
public:
    explicit Control(Manager *manager) : m(manager) {}

public Q_SLOTS:
    void EmitPrepareForSleep(bool start) { Q_EMIT m->PrepareForSleep(start); }
    bool InhibitorHeld()
    {
        // A pipe's read end reports a hang-up once every copy of the write end is closed.
        for (int fd : m->readEnds) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 0) == 0 || !(p.revents & POLLHUP))
                return true;
        }
        return false;
    }
    int InhibitCount() { return m->count; }
    QString LastInhibit() { return m->last; }
    void Quit() { QCoreApplication::quit(); }

private:
    Manager *m;
};

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return 2;
    Manager manager;
    Control control(&manager);
    if (!application.arguments().contains(QStringLiteral("--no-login1"))) {
        if (!bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager,
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
            !bus.registerObject(QStringLiteral("/control"), &control, QDBusConnection::ExportAllSlots) ||
            !bus.registerService(QStringLiteral("org.freedesktop.login1")))
            return 3;
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&input] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    QTextStream(stdout) << "READY " << qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS") << Qt::endl;
    return application.exec();
}

#include "fake_logind.moc"
