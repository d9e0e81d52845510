#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr auto LockFileName = "ProteinSentinel.lock";
// A request is one short line; anything longer is not ours.
constexpr qint64 MaxRequestBytes = 64;
// A connection that says nothing is dropped after this long.
constexpr int ConnectionTimeoutMs = 2000;

} // namespace

SingleInstance::SingleInstance(const QString &configFolder, const QString &runtimeFolder, QObject *parent)
    : QObject(parent)
{
    QDir().mkpath(configFolder);
    const QFileInfo info(configFolder);
    // The same folder reached by another spelling (a link, a trailing slash) is the same folder.
    m_configFolder = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    m_lockPath = QDir(m_configFolder).filePath(QLatin1String(LockFileName));
    if (!runtimeFolder.isEmpty()) {
        const QByteArray key = QCryptographicHash::hash(QFile::encodeName(m_configFolder), QCryptographicHash::Sha256);
        m_serverPath =
            QDir(runtimeFolder)
                .filePath(QStringLiteral("ProteinSentinel-%1").arg(QString::fromLatin1(key.toHex().left(16))));
    }
}

SingleInstance::~SingleInstance()
{
    if (m_server) {
        m_server->close(); // removes the socket file
        delete m_server;
    }
    if (m_lockFd >= 0)
        ::close(m_lockFd); // frees the lock
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

SingleInstance::Lock SingleInstance::tryLock()
{
    if (m_lockFd < 0) {
        // Close-on-exec: a program started from here (the browser) must not keep the lock.
        m_lockFd = ::open(QFile::encodeName(m_lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_lockFd < 0) {
            m_error =
                QStringLiteral("cannot open %1: %2").arg(m_lockPath, QString::fromLocal8Bit(std::strerror(errno)));
            return Lock::Failed;
        }
    }
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0)
        return Lock::Taken;
    if (errno == EWOULDBLOCK || errno == EINTR)
        return Lock::Held;
    m_error = QStringLiteral("cannot lock %1: %2").arg(m_lockPath, QString::fromLocal8Bit(std::strerror(errno)));
    ::close(m_lockFd);
    m_lockFd = -1;
    return Lock::Failed;
}

SingleInstance::Claim SingleInstance::claim(int timeoutMs)
{
    m_error.clear();
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        switch (tryLock()) {
        case Lock::Taken:
            listen();
            return Claim::Primary;
        case Lock::Failed:
            return Claim::Unguarded;
        case Lock::Held:
            break;
        }
        if (m_serverPath.isEmpty()) {
            m_error =
                QStringLiteral("another process holds %1 and there is no runtime folder to reach it").arg(m_lockPath);
            return Claim::NoAnswer;
        }
        if (askRunningInstance(int(std::min<qint64>(deadline.remainingTime(), 1000))))
            return Claim::HandedOver;
        if (deadline.hasExpired()) {
            m_error =
                QStringLiteral("another process holds %1 but does not answer on %2").arg(m_lockPath, m_serverPath);
            return Claim::NoAnswer;
        }
        QThread::msleep(50);
    }
}

bool SingleInstance::askRunningInstance(int timeoutMs)
{
    const QDeadlineTimer deadline(std::max(timeoutMs, 1));
    QLocalSocket socket;
    socket.connectToServer(m_serverPath);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(ShowRequest);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() < MaxRequestBytes) {
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        answer += socket.read(MaxRequestBytes - answer.size());
    }
    return answer == Answer;
}

void SingleInstance::listen()
{
    if (m_serverPath.isEmpty()) {
        m_error = QStringLiteral("no runtime folder: a later start cannot reach this one");
        return;
    }
    m_server = new QLocalServer(this);
    // Only this user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left behind by a process that ended without closing it: this process holds
    // the lock, so nobody listens there any more.
    QLocalServer::removeServer(m_serverPath);
    if (!m_server->listen(m_serverPath)) {
        m_error = QStringLiteral("cannot listen on %1: %2").arg(m_serverPath, m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        QTimer::singleShot(ConnectionTimeoutMs, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable())
            onReadyRead(socket);
    }
}

void SingleInstance::onReadyRead(QLocalSocket *socket)
{
    if (socket->property("answered").toBool())
        return;
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= MaxRequestBytes)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(MaxRequestBytes);
    socket->setProperty("answered", true);
    if (line == ShowRequest && m_handler && m_handler()) {
        socket->write(Answer);
        socket->disconnectFromServer();
    } else {
        socket->abort();
    }
}
