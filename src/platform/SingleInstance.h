#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QDeadlineTimer;
class QLocalServer;
class QLocalSocket;

// One running program per configuration folder. The first start holds a lock on a file in
// that folder (released by the system when the process ends, however it ends) and listens
// on a local socket in the user's runtime folder, named after the configuration folder.
// A later start with the same folder finds the lock held, asks the running program to show
// itself and ends; starts with other configuration folders never meet.
//
// The lock file is readable by everybody who may read the folder, and a start that may not
// write there (a read-only folder, another user's folder) locks it through a descriptor open
// for reading only: the lock is the same exclusive lock, so such a start and the folder's
// owner still keep each other out. Where no lock can be had at all (the lock's name is a
// folder, a link or a FIFO, or a read-only folder holds no lock file), the runtime socket
// decides: a program that answers there gets the hand-over, else this one runs unguarded
// and listens there itself.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim {
        Primary,    // this process is the program of the folder (and listens when it can)
        HandedOver, // another process runs with the folder and took the request to show itself
        NoAnswer,   // another process holds the folder but did not answer in time
        Unguarded,  // no lock could be had at all and nobody answers on the socket: runs unguarded
    };

    SingleInstance(const QString &configFolder, const QString &runtimeFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Tries to become the program of the folder. While another process holds the lock, it
    // asks that one to show itself, retrying until timeoutMs has passed (the other one may
    // be starting and not yet listening, or ending and about to free the lock).
    Claim claim(int timeoutMs = 5000);

    // Where the lock and the socket are (the socket path is empty without a runtime folder).
    QString lockFilePath() const { return m_lockPath; }
    QString serverPath() const { return m_serverPath; }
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
    enum class Lock { Taken, Held, Failed };
    Lock tryLock();
    int openLockFile();
    enum class Asked { Answered, Refused, Nobody };
    Asked askRunningInstance(int timeoutMs);
    Claim claimUnguarded(const QDeadlineTimer &deadline);
    void listen();
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);

    QString m_configFolder;
    QString m_lockPath;
    QString m_serverPath;
    QString m_error;
    int m_lockFd = -1;
    QLocalServer *m_server = nullptr;
    int m_connections = 0; // served at the moment
    std::function<bool()> m_handler;
};
