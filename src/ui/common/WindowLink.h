#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class SocketKlasse;

// The windows' one link to the application. Windows set their open flags here, read the
// current exchange socket, and ask the application for what only it can do by
// emitting the request signals; the application connects those once when it is made and
// keeps the socket up to date. Windows never include the application; the settings window
// learns of a quit from the application closing it with closeForQuit.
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

    // The exchange socket in use; nullptr before it is first opened.
    SocketKlasse *socket() const;
    void setSocket(SocketKlasse *socket);

Q_SIGNALS:
    // Requests of the windows.
    void clearFoldingClientArrayRequested();
    // FoldingClientArray was cleared: lists that name its rows rebuild.
    void foldingClientArrayCleared();
    // A window wrote into these rows of FoldingClientArray (the information sheet's "I" at
    // the end of an unanswered wait): the lists follow them as they follow merged records.
    void foldingClientRowsChanged(const QList<int> &rows);

private:
    WindowLink() = default;

    QPointer<SocketKlasse> m_socket;
};
