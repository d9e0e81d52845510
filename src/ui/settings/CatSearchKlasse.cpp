#include "ui/settings/CatSearchKlasse.h"

#include "ui/settings/VolumeWalk.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

// How long one turn of handing on matches may take.
constexpr qint64 TurnMs = 8;

} // namespace

CatSearchKlasse::CatSearchKlasse(const QString &volumeRoot, QObject *parent) : QObject(parent), m_root(volumeRoot)
{}

CatSearchKlasse::~CatSearchKlasse()
{
    m_stop = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void CatSearchKlasse::start()
{
    if (m_started)
        return;
    m_started = true;
    m_running = true;
    // The worker only reads the file system and posts what it finds to this object's
    // thread; the posted calls are dropped if this object is gone by then.
    m_thread = QThread::create([this] {
        const VolumeWalk::Result r = VolumeWalk::walk(m_root, m_stop, [this](const QString &path) { post(path); });
        QMetaObject::invokeMethod(
            this, [this, started = r.started, stopped = r.stopped] { end(started, stopped); }, Qt::QueuedConnection);
    });
    m_thread->setObjectName(QStringLiteral("CatSearchKlasse"));
    m_thread->start(QThread::LowPriority);
}

void CatSearchKlasse::requestStop()
{
    m_stop = true;
}

void CatSearchKlasse::post(const QString &configPath)
{
    const QMutexLocker lock(&m_mutex);
    m_posted.append(configPath);
    if (m_deliveryQueued)
        return;
    m_deliveryQueued = true;
    QMetaObject::invokeMethod(this, &CatSearchKlasse::deliverFound, Qt::QueuedConnection);
}

void CatSearchKlasse::deliverFound()
{
    // Called again from an event loop that a match's handler runs (a message box's): the turn
    // under way goes on when that handler returns, and takes what was found meanwhile.
    if (m_delivering)
        return;
    m_delivering = true;
    QElapsedTimer turn;
    turn.start();
    for (;;) {
        {
            const QMutexLocker lock(&m_mutex);
            m_taken += std::exchange(m_posted, {});
            m_deliveryQueued = false;
        }
        if (m_next >= m_taken.size() || m_stop.load() || turn.elapsed() >= TurnMs)
            break;
        Q_EMIT found(m_taken.at(m_next++));
    }
    m_delivering = false;
    if (m_stop.load() || m_next >= m_taken.size()) {
        m_taken.clear();
        m_next = 0;
        if (m_end)
            finish();
        return;
    }
    // The rest in a later turn, after the events that wait now.
    const QMutexLocker lock(&m_mutex);
    if (!m_deliveryQueued) {
        m_deliveryQueued = true;
        QMetaObject::invokeMethod(this, &CatSearchKlasse::deliverFound, Qt::QueuedConnection);
    }
}

void CatSearchKlasse::end(bool started, bool stopped)
{
    if (m_thread)
        m_thread->wait(); // it has nothing left to do but return
    m_end = !started ? End::NotSearchable : (stopped ? End::Stopped : End::Complete);
    // A match's handler still runs (in an event loop of its own): the turn that handed the
    // match on finishes when the handler returns, also after a stop request.
    if (m_delivering)
        return;
    bool pending = m_next < m_taken.size();
    {
        const QMutexLocker lock(&m_mutex);
        pending = pending || m_deliveryQueued;
    }
    // Matches still to hand on come first (deliverFound() finishes then).
    if (!pending || m_stop.load())
        finish();
}

void CatSearchKlasse::finish()
{
    if (!m_running)
        return;
    m_running = false;
    const End result = (*m_end == End::Complete && m_stop.load()) ? End::Stopped : *m_end;
    Q_EMIT finished(result);
}
