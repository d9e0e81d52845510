#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class SocketKlasse;

// The windows' one way to the application. Windows ask for what only the application can do
// by emitting the request signals below (one signal per request); the application connects
// them once, when it is made. Windows read the exchange socket here (they never call it),
// and learn here that the all-clients table was cleared. Whether a window is open is its own
// ifOpen() (SingleWindow). Windows never include the application; the settings window
// learns of a quit from the application closing it with closeForQuit.
class WindowLink : public QObject
{
    Q_OBJECT
public:
    static WindowLink &instance();

    // The exchange socket in use, to read; nullptr before it is first opened.
    const SocketKlasse *socket() const;
    void setSocket(SocketKlasse *socket);

Q_SIGNALS:
    // Requests of the windows.
    // Empty FoldingClientArray.
    void clearFoldingClientArrayRequested();
    // Ask every instance on the network to send its status now.
    void updateAllRequested();
    // Ask every instance on the network to return to the newest record layout.
    void resetProtocolRequested();
    // Send every local client's status now and start the send period afresh.
    void sendNowRequested();
    // A local client was removed: it must leave every list, here and at the peers.
    void localClientRemoved();
    // The send timer restarts with this period (in minutes), the next send one period from now.
    void sendTimerRestartRequested(int minutes);
    // Port, group or hop limit changed (already stored): reopen the socket.
    void socketReopenRequested();
    // The transparency slider moved: the open main window shows the value at once.
    void transparencyChanged(int value);

    // From the application:
    // FoldingClientArray was cleared: lists that name its rows rebuild.
    void foldingClientArrayCleared();
    // A window wrote into these rows of FoldingClientArray (the information sheet's "I" at
    // the end of an unanswered wait): the lists follow them as they follow merged records.
    void foldingClientRowsChanged(const QList<int> &rows);

private:
    WindowLink() = default;

    QPointer<SocketKlasse> m_socket;
};
