#pragma once

#include "platform/Paths.h"

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;
struct stat;

// One running program per configuration folder. The first start holds a lock on a file in
// that folder (released by the system when the process ends, however it ends) and listens
// on a local socket in the user's runtime folder, named after the configuration folder.
// A later start with the same folder finds the lock held, asks the running program to show
// itself and ends; starts with other configuration folders never meet. Folder, lock and
// socket are named by their bytes (FileNames), so a folder whose name is not UTF-8 is the
// folder it names.
//
// The lock file is its owner's alone: it is made readable and writable by its user only, so
// nobody else can hold the lock and keep the owner from starting. A folder or an existing lock
// file that belongs to another user is refused before anything there is touched (the
// superuser may use any folder); an existing lock file is opened as it is, never changed. A
// start that may not write the lock file (a read-only folder) locks it through a descriptor
// open for reading only, the same exclusive lock. Where no lock can be had at all (the lock's
// name is a folder, a link or a FIFO, or a read-only folder holds no lock file), the runtime
// folder decides: a lock beside the socket lets one start at a time listen there, a program
// that answers gets the hand-over, else this one runs unguarded and listens itself.
//
// A program that runs unguarded keeps running once the lock can be had again (the folder was
// mended): a start that takes the lock asks the socket first, as any later start, and hands
// over to a program that answers there; one that is ending is waited for, and so is an
// unguarded start that holds the lock beside the socket while it decides. A folder named by a
// link to a folder not made yet is the folder the link leads to, so a start before the target
// is made and one after it meet on one socket. Only a socket that
// nobody answers on is removed, and only a socket: anything else under its name stays, and
// the program then does not listen.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim {
        Primary,    // this process is the program of the folder (and listens when it can)
        HandedOver, // another process runs with the folder and took the request to show itself
                    // (also one that runs unguarded while this start took the lock)
        NoAnswer,   // another process holds the folder but did not answer in time
        Unguarded,  // no lock could be had at all and nobody answers on the socket: runs unguarded
        Refused,    // the folder or its lock file belongs to another user: nothing there was touched
    };

    // The folder as the start settled it: the lock is taken in the folder held since then (its
    // name is never walked again, so the lock lies where the files are read and written).
    SingleInstance(const Paths::SettledFolder &configFolder, const QString &runtimeFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Tries to become the program of the folder. While another process holds the lock, it
    // asks that one to show itself, retrying until timeoutMs has passed (the other one may
    // be starting and not yet listening, or ending and about to free the lock).
    Claim claim(int timeoutMs = 5000);

    // Where the lock and the socket are (the socket path is empty without a runtime folder).
    QString lockFilePath() const { return m_lockPath; }
    QString serverPath() const { return m_serverPath; }
    // Whether this process holds the folder's lock (after a Primary claim).
    bool holdsLock() const { return m_locked; }
    // Why the last claim was not Primary, or why the primary does not listen.
    QString errorString() const { return m_error; }
    bool isListening() const;

    // The request a later start sends, and the answer it waits for.
    static constexpr char ShowRequest[] = "show\n";
    static constexpr char Answer[] = "ok\n";
    // At most this many connections are served at once; more are closed at once. A later
    // start needs one, for a moment; a connection that says nothing is closed after
    // SilentConnectionMs.
    static constexpr int MaxConnections = 8;
    static constexpr int SilentConnectionMs = 2000;

    // Called on the event loop when a later start asks this program to show itself. True:
    // it did, and the later start ends. False (or no handler): it cannot, for instance
    // because it is quitting; the later start goes on trying and takes over once this
    // process has ended.
    void setActivationHandler(std::function<bool()> handler) { m_handler = std::move(handler); }

private:
    enum class Lock { Taken, Held, Failed, Foreign };
    Lock tryLock();
    Lock openLockFile();
    // Whether the folder or the lock file in it (a link taken as it is) belongs to another user;
    // then says so in the error text. The superuser may use anybody's.
    bool belongsToAnotherUser(const struct stat &st, const char *what, const QString &path);
    Lock lockRuntime();
    // Frees both locks (a start that handed over or gave up holds nothing).
    void releaseLocks();
    enum class Asked { Answered, Refused, Nobody };
    Asked askRunningInstance(int timeoutMs);
    void listen();
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);

    QString m_configFolder;
    HeldFolder m_folder;
    QString m_lockPath;
    QString m_serverPath;
    QString m_error;
    int m_lockFd = -1;
    bool m_locked = false;
    int m_runtimeLockFd = -1; // beside the socket, while no lock in the folder could be had
    QLocalServer *m_server = nullptr;
    int m_connections = 0; // served at the moment
    std::function<bool()> m_handler;
};
