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
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr auto LockFileName = "ProteinSentinel.lock";
// A request is one short line; anything longer is not ours.
constexpr qint64 MaxRequestBytes = 64;

// Closes a connection at once and frees it.
void drop(QLocalSocket *socket)
{
    socket->abort();
    socket->deleteLater();
}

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

int SingleInstance::openLockFile()
{
    const QByteArray path = QFile::encodeName(m_lockPath);
    // Close-on-exec: a program started from here (the browser) must not keep the lock. Never
    // through a link, and without blocking (a FIFO under the name must not hold the start).
    constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | flags, 0644);
    if (fd < 0) {
        const int writeError = errno;
        // A folder this user may only read: flock locks a descriptor open for reading alike.
        fd = ::open(path.constData(), O_RDONLY | flags);
        if (fd < 0) {
            m_error =
                QStringLiteral("cannot open %1: %2").arg(m_lockPath, QString::fromLocal8Bit(std::strerror(writeError)));
            return -1;
        }
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        m_error = QStringLiteral("%1 is not a regular file").arg(m_lockPath);
        ::close(fd);
        return -1;
    }
    // Readable to all who may read the folder: another user who starts the program with this
    // folder must meet the lock, not run beside its owner with the owner's settings.
    if (st.st_uid == ::geteuid() && (st.st_mode & 0044) != 0044)
        ::fchmod(fd, (st.st_mode & 07777) | 0044);
    return fd;
}

SingleInstance::Lock SingleInstance::tryLock()
{
    if (m_lockFd < 0) {
        m_lockFd = openLockFile();
        if (m_lockFd < 0)
            return Lock::Failed;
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
            return claimUnguarded(deadline);
        case Lock::Held:
            break;
        }
        if (m_serverPath.isEmpty()) {
            m_error =
                QStringLiteral("another process holds %1 and there is no runtime folder to reach it").arg(m_lockPath);
            return Claim::NoAnswer;
        }
        if (askRunningInstance(int(std::min<qint64>(deadline.remainingTime(), 1000))) == Asked::Answered)
            return Claim::HandedOver;
        if (deadline.hasExpired()) {
            m_error =
                QStringLiteral("another process holds %1 but does not answer on %2").arg(m_lockPath, m_serverPath);
            return Claim::NoAnswer;
        }
        QThread::msleep(50);
    }
}

SingleInstance::Claim SingleInstance::claimUnguarded(const QDeadlineTimer &deadline)
{
    const QString lockError = m_error;
    if (m_serverPath.isEmpty())
        return Claim::Unguarded;
    for (;;) {
        switch (askRunningInstance(int(std::min<qint64>(deadline.remainingTime(), 1000)))) {
        case Asked::Answered:
            return Claim::HandedOver;
        case Asked::Nobody:
            // Nobody listens: this program runs, and a later start finds it on the socket.
            listen();
            m_error = isListening() ? lockError : lockError + QStringLiteral("; ") + m_error;
            return Claim::Unguarded;
        case Asked::Refused: // a program that is quitting: wait for it to end
            break;
        }
        if (deadline.hasExpired()) {
            m_error = lockError + QStringLiteral("; a program on %1 does not answer").arg(m_serverPath);
            return Claim::NoAnswer;
        }
        QThread::msleep(50);
    }
}

SingleInstance::Asked SingleInstance::askRunningInstance(int timeoutMs)
{
    const QDeadlineTimer deadline(std::max(timeoutMs, 1));
    QLocalSocket socket;
    socket.connectToServer(m_serverPath);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return Asked::Nobody;
    socket.write(ShowRequest);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return Asked::Refused;
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() < MaxRequestBytes) {
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        answer += socket.read(MaxRequestBytes - answer.size());
    }
    return answer == Answer ? Asked::Answered : Asked::Refused;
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
        if (m_connections >= MaxConnections) { // a flood: each would hold a descriptor
            drop(socket);
            continue;
        }
        ++m_connections;
        connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        QTimer::singleShot(SilentConnectionMs, socket, [socket] { drop(socket); });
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
            drop(socket);
        return;
    }
    const QByteArray line = socket->readLine(MaxRequestBytes);
    socket->setProperty("answered", true);
    if (line == ShowRequest && m_handler && m_handler()) {
        socket->write(Answer);
        socket->disconnectFromServer();
    } else {
        drop(socket);
    }
}
