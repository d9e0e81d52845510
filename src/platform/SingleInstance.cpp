#include "platform/SingleInstance.h"

#include "platform/FileNames.h"
#include "platform/Paths.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr auto LockFileName = "ProteinSentinel.lock";
// A request is one short line; anything longer is not ours.
constexpr qint64 MaxRequestBytes = 64;

// A local stream socket for the path's bytes (Qt would take the name as UTF-8 text and name
// another file where it is not): -1 with errno set when the path does not fit.
int unixSocket(const QString &path, sockaddr_un *address)
{
    const QByteArray bytes = FileNames::encodeName(path);
    *address = {};
    address->sun_family = AF_UNIX;
    if (bytes.isEmpty() || size_t(bytes.size()) >= sizeof address->sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address->sun_path, bytes.constData(), size_t(bytes.size()));
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

// Opens a lock file (`name` in `folder`), making it where it is missing: a new one can be read
// and written by its owner alone, whatever the umask (a lock file its owner cannot open would
// keep the owner's later starts from the lock). -1 with errno set when it could not be opened.
int openOwnLockFile(int folder, const char *name, int flags)
{
    int fd = ::openat(folder, name, O_RDWR | flags);
    for (int attempt = 0; fd < 0 && errno == ENOENT && attempt < 2; ++attempt) {
        fd = ::openat(folder, name, O_RDWR | O_CREAT | O_EXCL | flags, 0600);
        if (fd >= 0)
            (void)::fchmod(fd, 0600);
        else if (errno == EEXIST) // made by a start at the same moment
            fd = ::openat(folder, name, O_RDWR | flags);
    }
    return fd;
}

// Closes a connection at once and frees it.
void drop(QLocalSocket *socket)
{
    socket->abort();
    socket->deleteLater();
}

} // namespace

SingleInstance::SingleInstance(const Paths::SettledFolder &configFolder, const QString &runtimeFolder, QObject *parent)
    : QObject(parent), m_configFolder(configFolder.folder), m_folder(configFolder.held)
{
    // The same folder reached by another spelling (a link, a trailing slash) is the same folder:
    // the start settled it as the system resolves it, a link to a folder not made yet as that
    // folder, so that a start before it is made and one after are starts with the same folder.
    // Without a folder there is no lock (never one in the root folder).
    if (!m_configFolder.isEmpty())
        m_lockPath = Paths::inFolder(m_configFolder, QLatin1String(LockFileName));
    if (!runtimeFolder.isEmpty()) {
        const QByteArray key = QCryptographicHash::hash(FileNames::toBytes(m_configFolder), QCryptographicHash::Sha256);
        m_serverPath = Paths::inFolder(runtimeFolder,
                                       QStringLiteral("ProteinSentinel-") + QString::fromLatin1(key.toHex().left(16)));
    }
}

SingleInstance::~SingleInstance()
{
    if (m_server) {
        // The socket's name goes first, by its bytes; then the server closes its descriptor.
        const QByteArray path = FileNames::encodeName(m_serverPath);
        struct stat st = {};
        if (::lstat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode))
            ::unlink(path.constData());
        m_server->close();
        delete m_server;
    }
    if (m_lockFd >= 0)
        ::close(m_lockFd); // frees the lock
    if (m_runtimeLockFd >= 0)
        ::close(m_runtimeLockFd);
}

bool SingleInstance::isListening() const
{
    // Qt's own answer depends on reading the socket's name as text, which a name that is
    // not UTF-8 defeats; the server is kept only while it listens.
    return m_server != nullptr;
}

bool SingleInstance::belongsToAnotherUser(const struct stat &st, const char *what, const QString &path)
{
    const uid_t me = ::geteuid();
    if (me == 0 || st.st_uid == me)
        return false;
    m_error = QStringLiteral("the %1 %2 belongs to another user (uid %3)")
                  .arg(QLatin1String(what), FileNames::displayName(path))
                  .arg(st.st_uid);
    return true;
}

SingleInstance::Lock SingleInstance::openLockFile()
{
    if (m_lockPath.isEmpty()) {
        m_error = QStringLiteral("there is no configuration folder");
        return Lock::Failed;
    }
    // Only in the folder held since the start: one that was not there then has no lock.
    if (!m_folder.descriptor.isOpen()) {
        m_error = QStringLiteral("the folder does not exist");
        return Lock::Failed;
    }
    Lock lock = Lock::Failed;
    int fd = -1;
    // In the folder with the rights of its work (the superuser's in a user's folder are the
    // user's), relative to the folder held.
    const bool ran = m_folder.run([&] {
        const int folder = m_folder.descriptor.fd();
        // Another user's folder or lock file is not this program's: nothing there is opened for
        // writing, made or locked (it would run with that user's settings, or keep that user
        // out).
        struct stat st = {};
        if ((::fstat(folder, &st) == 0 && belongsToAnotherUser(st, "configuration folder", m_configFolder)) ||
            (::fstatat(folder, LockFileName, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
             belongsToAnotherUser(st, "lock file", m_lockPath))) {
            lock = Lock::Foreign;
            return;
        }
        // Close-on-exec: a program started from here (the browser) must not keep the lock.
        // Never through a link, and without blocking (a FIFO under the name must not hold the
        // start). An existing file is opened as it is; a new one is its owner's alone.
        constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
        fd = openOwnLockFile(folder, LockFileName, flags);
        if (fd < 0) {
            const int writeError = errno;
            // A folder this user may only read: flock locks a descriptor open for reading alike.
            fd = ::openat(folder, LockFileName, O_RDONLY | flags);
            if (fd < 0) {
                m_error =
                    QStringLiteral("cannot open %1: %2")
                        .arg(FileNames::displayName(m_lockPath), QString::fromLocal8Bit(std::strerror(writeError)));
                return;
            }
        }
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            m_error = QStringLiteral("%1 is not a regular file").arg(FileNames::displayName(m_lockPath));
            ::close(fd);
            fd = -1;
            return;
        }
        if (belongsToAnotherUser(st, "lock file", m_lockPath)) { // swapped in since the look above
            ::close(fd);
            fd = -1;
            lock = Lock::Foreign;
            return;
        }
        lock = Lock::Taken;
    });
    if (!ran) {
        m_error = QStringLiteral("cannot take the rights of the owner of %1: %2")
                      .arg(FileNames::displayName(m_configFolder), QString::fromLocal8Bit(std::strerror(errno)));
        return Lock::Failed;
    }
    if (lock == Lock::Taken)
        m_lockFd = fd;
    return lock;
}

SingleInstance::Lock SingleInstance::tryLock()
{
    if (m_lockFd < 0) {
        const Lock opened = openLockFile();
        if (opened != Lock::Taken)
            return opened;
    }
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0) {
        m_locked = true;
        return Lock::Taken;
    }
    if (errno == EWOULDBLOCK || errno == EINTR)
        return Lock::Held;
    m_error = QStringLiteral("cannot lock %1: %2")
                  .arg(FileNames::displayName(m_lockPath), QString::fromLocal8Bit(std::strerror(errno)));
    ::close(m_lockFd);
    m_lockFd = -1;
    return Lock::Failed;
}

// Without a lock in the configuration folder, a lock beside the socket in the user's own
// runtime folder lets one start at a time decide whether it listens there: two starts at the
// same moment would otherwise both find nobody and both listen.
SingleInstance::Lock SingleInstance::lockRuntime()
{
    if (m_runtimeLockFd < 0) {
        const QByteArray path = FileNames::encodeName(m_serverPath + QStringLiteral(".lock"));
        m_runtimeLockFd = openOwnLockFile(AT_FDCWD, path.constData(), O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (m_runtimeLockFd < 0)
            return Lock::Failed;
    }
    if (::flock(m_runtimeLockFd, LOCK_EX | LOCK_NB) == 0)
        return Lock::Taken;
    return errno == EWOULDBLOCK || errno == EINTR ? Lock::Held : Lock::Failed;
}

void SingleInstance::releaseLocks()
{
    if (m_lockFd >= 0)
        ::flock(m_lockFd, LOCK_UN);
    if (m_runtimeLockFd >= 0)
        ::flock(m_runtimeLockFd, LOCK_UN);
    m_locked = false;
}

SingleInstance::Claim SingleInstance::claim(int timeoutMs)
{
    m_error.clear();
    const QDeadlineTimer deadline(timeoutMs);
    Lock lock = Lock::Held;
    QString lockError; // why no lock could be had at all
    for (;;) {
        // A lock another process holds may come free (that one ended); one that could not be
        // had at all is not tried again.
        if (lock != Lock::Failed) {
            lock = tryLock();
            if (lock == Lock::Foreign)
                return Claim::Refused;
            if (lock == Lock::Failed)
                lockError = m_error;
        }
        if (m_serverPath.isEmpty()) {
            if (lock == Lock::Held) {
                m_error = QStringLiteral("another process holds %1 and there is no runtime folder to reach it")
                              .arg(FileNames::displayName(m_lockPath));
                return Claim::NoAnswer;
            }
            if (lock == Lock::Failed)
                return Claim::Unguarded;
            listen(); // says why nobody can reach this one
            return Claim::Primary;
        }
        // The folder's lock only keeps out starts that can take it: a program of this folder
        // may run unguarded all the same (started while no lock could be had), or a start
        // without the lock may be deciding whether it listens (it holds the lock beside the
        // socket). So every start asks the socket first, and listens only where nobody answers
        // there, no other process holds the folder's lock and no other start holds the lock
        // beside the socket. A runtime lock that cannot be had at all decides nothing.
        const bool mayListen = lock != Lock::Held && lockRuntime() != Lock::Held;
        switch (askRunningInstance(int(std::min<qint64>(deadline.remainingTime(), 1000)))) {
        case Asked::Answered:
            releaseLocks();
            return Claim::HandedOver;
        case Asked::Nobody:
            if (!mayListen)
                break;
            // Nobody listens: this program runs, and a later start finds it on the socket.
            listen();
            if (lock == Lock::Taken)
                return Claim::Primary;
            m_error = isListening() ? lockError : lockError + QStringLiteral("; ") + m_error;
            return Claim::Unguarded;
        case Asked::Refused: // a program that is quitting: wait for it to end
            break;
        }
        if (deadline.hasExpired()) {
            const QString server = FileNames::displayName(m_serverPath);
            switch (lock) {
            case Lock::Held:
                m_error = QStringLiteral("another process holds %1 but does not answer on %2")
                              .arg(FileNames::displayName(m_lockPath), server);
                break;
            case Lock::Taken:
                m_error = QStringLiteral("another program of this folder, started unguarded, does not answer on %1")
                              .arg(server);
                break;
            default:
                m_error = lockError + QStringLiteral("; a program on %1 does not answer").arg(server);
                break;
            }
            releaseLocks();
            return Claim::NoAnswer;
        }
        QThread::msleep(50);
    }
}

SingleInstance::Asked SingleInstance::askRunningInstance(int timeoutMs)
{
    const QDeadlineTimer deadline(std::max(timeoutMs, 1));
    // A local connect is made or refused at once.
    sockaddr_un address;
    const int fd = unixSocket(m_serverPath, &address);
    if (fd < 0)
        return Asked::Nobody;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        const bool nobody = errno != EAGAIN; // EAGAIN: a listener whose queue is full
        ::close(fd);
        return nobody ? Asked::Nobody : Asked::Refused;
    }
    QLocalSocket socket;
    if (!socket.setSocketDescriptor(fd, QLocalSocket::ConnectedState)) {
        ::close(fd);
        return Asked::Nobody;
    }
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
    // Made here from the path's bytes and handed to the server. Only this user may connect: the
    // socket is its own before it listens, and the runtime folder is its own as well.
    sockaddr_un address;
    const int fd = unixSocket(m_serverPath, &address);
    const auto fail = [&](const QString &why) {
        m_error = QStringLiteral("cannot listen on %1: %2").arg(FileNames::displayName(m_serverPath), why);
        if (fd >= 0)
            ::close(fd);
    };
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // A socket left behind by a process that ended without closing it: nobody answered there
    // just now, and this process holds a lock that keeps other starts from listening. Only a
    // socket is removed, nothing else (then the bind below fails and says so).
    struct stat st = {};
    if (::lstat(address.sun_path, &st) == 0 && S_ISSOCK(st.st_mode))
        ::unlink(address.sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (::chmod(address.sun_path, 0600) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        const int reason = errno;
        ::unlink(address.sun_path);
        return fail(QString::fromLocal8Bit(std::strerror(reason)));
    }
    m_server = new QLocalServer(this);
    if (!m_server->listen(qintptr(fd))) {
        ::unlink(address.sun_path);
        fail(m_server->errorString());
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
