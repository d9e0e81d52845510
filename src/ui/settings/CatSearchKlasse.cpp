#include "ui/settings/CatSearchKlasse.h"

#include "ui/settings/VolumeWalk.h"

#include <QPointer>
#include <QThread>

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
        const VolumeWalk::Result r = VolumeWalk::walk(m_root, m_stop, [this](const QString &path) {
            QMetaObject::invokeMethod(
                this, [this, path] { deliver(path); }, Qt::QueuedConnection);
        });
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

void CatSearchKlasse::deliver(const QString &configPath)
{
    if (m_stop.load())
        return;
    Q_EMIT found(configPath);
}

void CatSearchKlasse::end(bool started, bool stopped)
{
    if (m_thread)
        m_thread->wait(); // it has nothing left to do but return
    m_running = false;
    const End result = !started ? End::NotSearchable : ((stopped || m_stop.load()) ? End::Stopped : End::Complete);
    Q_EMIT finished(result);
}
