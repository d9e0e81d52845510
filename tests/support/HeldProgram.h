#pragma once

// The built program for a test that covers the folder it lies in with a file system of its own
// (a tmpfs mounted over /tmp, where a clone of the project may have been built). Made before the
// mount, this holds the program open, and the leak checker's suppression file that a sanitizer
// build is told about (LSAN_OPTIONS), and names them through this process's descriptors
// (/proc/<pid>/fd/<n>), which reach them whatever covers their folders, while this lives.

#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace TestSupport {

class HeldProgram
{
public:
    explicit HeldProgram(const QString &program) : m_program(open(program))
    {
        for (const QString &option : qEnvironmentVariable("LSAN_OPTIONS").split(QLatin1Char(':'))) {
            if (option.startsWith(SuppressionsKey))
                m_suppressions = open(option.mid(SuppressionsKey.size()));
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

    // The path to start the program by; empty, with the reason in *why, where it could not be
    // opened.
    QString path(QString *why) const
    {
        if (m_program.fd < 0) {
            *why = QStringLiteral("cannot open the program %1: %2")
                       .arg(m_program.path, QString::fromLocal8Bit(::strerror(m_program.error)));
            return {};
        }
        return byDescriptor(m_program.fd);
    }

    // `env` for the program: LSAN_OPTIONS names the suppression file through its descriptor.
    void adjust(QProcessEnvironment *env) const
    {
        if (m_suppressions.fd < 0)
            return;
        QStringList options = env->value(QStringLiteral("LSAN_OPTIONS")).split(QLatin1Char(':'));
        for (QString &option : options) {
            if (option.startsWith(SuppressionsKey))
                option = SuppressionsKey + byDescriptor(m_suppressions.fd);
        }
        env->insert(QStringLiteral("LSAN_OPTIONS"), options.join(QLatin1Char(':')));
    }

private:
    static constexpr QLatin1String SuppressionsKey{"suppressions="};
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
    static QString byDescriptor(int fd) { return QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(fd); }

    Held m_program;
    Held m_suppressions;
};

} // namespace TestSupport
