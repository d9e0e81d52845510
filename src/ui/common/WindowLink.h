#pragma once

#include <QObject>
#include <QPointer>

class SocketKlasse;

// The windows' one link to the application. Windows read the current exchange socket here
// and ask the application for what only it can do by emitting the request signals; the
// application connects those once when it is made and keeps the socket up to date. Whether
// a window is open is its own ifOpen() (SingleWindow). Windows never include the
// application; the settings window learns of a quit from the application closing it with
// closeForQuit.
class WindowLink : public QObject
{
    Q_OBJECT
public:
    static WindowLink &instance();

    // The exchange socket in use; nullptr before it is first opened.
    SocketKlasse *socket() const;
    void setSocket(SocketKlasse *socket);

Q_SIGNALS:
    // Requests of the windows.
    void clearFoldingClientArrayRequested();
    // FoldingClientArray was cleared: lists that name its rows rebuild.
    void foldingClientArrayCleared();

private:
    WindowLink() = default;

    QPointer<SocketKlasse> m_socket;
};
