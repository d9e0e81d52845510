#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

// One running program per configuration folder. The first start holds a lock on a file in
// that folder (released by the system when the process ends, however it ends) and listens
// on a local socket in the user's runtime folder, named after the configuration folder.
// A later start with the same folder finds the lock held, asks the running program to show
// itself and ends; starts with other configuration folders never meet.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim {
        Primary,    // this process is the program of the folder (and listens when it can)
        HandedOver, // another process runs with the folder and took the request to show itself
        NoAnswer,   // another process holds the folder but did not answer in time
        Unguarded,  // no lock could be had at all (folder not writable, no file locks): runs unguarded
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

    // Called on the event loop when a later start asks this program to show itself. True:
    // it did, and the later start ends. False (or no handler): it cannot, for instance
    // because it is quitting; the later start goes on trying and takes over once this
    // process has ended.
    void setActivationHandler(std::function<bool()> handler) { m_handler = std::move(handler); }

private:
    enum class Lock { Taken, Held, Failed };
    Lock tryLock();
    bool askRunningInstance(int timeoutMs);
    void listen();
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);

    QString m_configFolder;
    QString m_lockPath;
    QString m_serverPath;
    QString m_error;
    int m_lockFd = -1;
    QLocalServer *m_server = nullptr;
    std::function<bool()> m_handler;
};
