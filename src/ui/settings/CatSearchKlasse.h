#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

class QThread;

// The volume search: walks one file system on a worker thread (see VolumeWalk) and hands
// every client.cfg it finds back to the GUI thread by the signal found(), one at a time and
// in the order found. The walk runs once per object; it never starts itself again.
//
// Matches are handed on in short turns of the event loop (a few milliseconds each), however
// many the worker found meanwhile, so that the window, the socket and the timers go on
// between them. After requestStop() no further match is delivered, and the walk ends at its
// next folder. finished() comes last, after every delivered match was handled: a handler that
// runs the event loop (a message box does) gets neither the next match nor the end before it
// returns. Destroying the object stops the walk and waits for the worker to end.
class CatSearchKlasse : public QObject
{
    Q_OBJECT
public:
    enum class End {
        Complete,     // the whole file system was searched
        Stopped,      // the stop request ended the search
        NotSearchable // the volume's root could not be opened
    };
    Q_ENUM(End)

    explicit CatSearchKlasse(const QString &volumeRoot, QObject *parent = nullptr);
    ~CatSearchKlasse() override;

    QString volumeRoot() const { return m_root; }

    // Starts the walk (once; later calls do nothing).
    void start();
    void requestStop();
    bool stopRequested() const { return m_stop.load(); }
    // From start() until finished() was emitted.
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void found(const QString &configPath);
    void finished(CatSearchKlasse::End end);

private:
    // Worker thread: one more match.
    void post(const QString &configPath);
    // GUI thread: hands on what was found, for one turn.
    void deliverFound();
    void end(bool started, bool stopped);
    void finish();

    QString m_root;
    std::atomic<bool> m_stop{false};
    QThread *m_thread = nullptr;
    bool m_started = false;
    bool m_running = false;

    QMutex m_mutex;
    QStringList m_posted;          // found by the worker, not yet taken (m_mutex)
    bool m_deliveryQueued = false; // a call of deliverFound() is on its way (m_mutex)
    bool m_delivering = false;     // a match's handler runs (GUI thread)
    QStringList m_taken;           // taken, handed on from m_next (GUI thread)
    qsizetype m_next = 0;
    std::optional<End> m_end; // the worker is done: finished() waits for the matches
};
