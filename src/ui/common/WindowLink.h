#pragma once

#include <QObject>
#include <QPointer>

class SocketKlasse;

// The windows' one link to the application. Windows set their open flags here, read the quit
// state and the current exchange socket, and ask the application for what only it can do by
// emitting the request signals; the application connects those once when it is made and
// keeps the socket and the quit state up to date. Windows never include the application.
class WindowLink : public QObject
{
    Q_OBJECT
public:
    static WindowLink &instance();

    // Start values (the application sets them when it is made).
    void reset();

    // Window flags, set by the windows' own open and close steps.
    bool FensterMainVisible = false;
    bool FensterInfoSheetVisible = false;
    bool FensterCPUHistoryVisible = false;

    // The quit under way: closing while the program quits; forced while a stop (a signal, the
    // end of the session) closes the windows, when close checks must not refuse or ask.
    bool isClosing() const { return m_closing; }
    bool quitIsForced() const { return m_closing && m_forced; }
    void setQuitState(bool closing, bool forced);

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

    bool m_closing = false;
    bool m_forced = false;
    QPointer<SocketKlasse> m_socket;
};
