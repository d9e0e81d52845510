#pragma once

// The built program for a test that covers the folder it lies in with a file system of its own
// (a tmpfs mounted over /tmp, where a clone of the project may have been built): made before the
// mount, this holds the program open, and the leak checker's suppression file that a sanitizer
// build is told about, so that copies of both can be put on the new file system afterwards.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

class HeldProgram
{
public:
    // Opens `program` and, where LSAN_OPTIONS names one, the suppression file.
    explicit HeldProgram(const QString &program) : m_program(open(program))
    {
        const QString options = qEnvironmentVariable("LSAN_OPTIONS");
        const QString key = QStringLiteral("suppressions=");
        for (const QString &option : options.split(QLatin1Char(':'))) {
            if (option.startsWith(key))
                m_suppressions = open(option.mid(key.size()));
        }
    }
    ~HeldProgram()
    {
        for (const Held *held : {&m_program, &m_suppressions}) {
            if (held->fd >= 0)
                ::close(held->fd);
        }
    }
    HeldProgram(const HeldProgram &) = delete;
    HeldProgram &operator=(const HeldProgram &) = delete;

    // Puts a copy of the program into `folder` (and of the suppression file, where one was
    // named; `env`'s LSAN_OPTIONS then names the copy). Returns the copy's path, or an empty text
    // with the reason in *why.
    QString copyInto(const QString &folder, QProcessEnvironment *env, QString *why) const
    {
        const QString program = QDir(folder).filePath(QFileInfo(m_program.path).fileName());
        *why = copy(m_program, program, 0755);
        if (!why->isEmpty())
            return {};
        if (!m_suppressions.path.isEmpty()) {
            const QString suppressions = QDir(folder).filePath(QStringLiteral("lsan.supp"));
            *why = copy(m_suppressions, suppressions, 0644);
            if (!why->isEmpty())
                return {};
            QStringList options = env->value(QStringLiteral("LSAN_OPTIONS")).split(QLatin1Char(':'));
            for (QString &option : options) {
                if (option.startsWith(QStringLiteral("suppressions=")))
                    option = QStringLiteral("suppressions=") + suppressions;
            }
            env->insert(QStringLiteral("LSAN_OPTIONS"), options.join(QLatin1Char(':')));
        }
        return program;
    }

private:
    struct Held
    {
        QString path;
        int fd = -1;
        int error = 0; // errno of a failed open
    };
    static Held open(const QString &path)
    {
        Held held{path, ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC), 0};
        held.error = held.fd < 0 ? errno : 0;
        return held;
    }
    static QString reason(const QString &what, int error)
    {
        return what + QStringLiteral(": ") + QString::fromLocal8Bit(::strerror(error));
    }
    static QString copy(const Held &from, const QString &to, mode_t mode)
    {
        if (from.fd < 0)
            return reason(QStringLiteral("cannot open %1").arg(from.path), from.error);
        const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0)
            return reason(QStringLiteral("cannot make %1").arg(to), errno);
        char buffer[65536];
        off_t at = 0;
        for (;;) {
            const ssize_t n = ::pread(from.fd, buffer, sizeof buffer, at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                const int error = errno;
                ::close(out);
                return reason(QStringLiteral("cannot read %1").arg(from.path), error);
            }
            if (n == 0)
                break;
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(out, buffer + done, size_t(n - done));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w < 0) {
                    const int error = errno;
                    ::close(out);
                    return reason(QStringLiteral("cannot write %1").arg(to), error);
                }
                done += w;
            }
            at += n;
        }
        const bool done = ::fchmod(out, mode) == 0;
        const int error = errno;
        ::close(out);
        return done ? QString() : reason(QStringLiteral("cannot set the mode of %1").arg(to), error);
    }

    Held m_program;
    Held m_suppressions;
};

} // namespace TestSupport
