#pragma once

// The built program for a test that covers the folder it lies in with a file system of its own
// (a tmpfs mounted over /tmp, where a clone of the project may have been built). Made before the
// mount, this holds the program open, and the leak checker's suppression file that a sanitizer
// build is told about (LSAN_OPTIONS), and names them through this process's descriptors
// (/proc/<pid>/fd/<n>), which reach them whatever covers their folders, while this lives.

#include <QFile>
#include <QList>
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
        for (const Option &option : options(qEnvironmentVariable("LSAN_OPTIONS"))) {
            if (option.name == SuppressionsKey)
                m_suppressions = open(option.value);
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
        QStringList written;
        for (const Option &option : options(env->value(QStringLiteral("LSAN_OPTIONS"))))
            written.append(option.name + QLatin1Char('=') +
                           (option.name == SuppressionsKey ? byDescriptor(m_suppressions.fd) : option.written));
        env->insert(QStringLiteral("LSAN_OPTIONS"), written.join(QLatin1Char(':')));
    }

private:
    static constexpr QLatin1String SuppressionsKey{"suppressions"};
    // One option of a sanitizer's option text: its name, its value, and the value as written
    // (quotes included).
    struct Option
    {
        QString name, value, written;
    };
    // The options as the sanitizers read them: name=value, one after the other, apart by blanks,
    // commas or colons; a value in single or double quotes runs to the closing quote.
    static QList<Option> options(const QString &text)
    {
        static const QString apart = QStringLiteral(" ,:\n\t\r");
        QList<Option> found;
        qsizetype at = 0;
        while (at < text.size()) {
            if (apart.contains(text.at(at))) {
                ++at;
                continue;
            }
            const qsizetype equals = text.indexOf(QLatin1Char('='), at);
            if (equals < 0)
                break;
            Option option{text.mid(at, equals - at), {}, {}};
            qsizetype end = equals + 1;
            if (end < text.size() && (text.at(end) == QLatin1Char('\'') || text.at(end) == QLatin1Char('"'))) {
                const qsizetype close = text.indexOf(text.at(end), end + 1);
                if (close < 0)
                    break;
                option.value = text.mid(end + 1, close - end - 1);
                end = close + 1;
            } else {
                while (end < text.size() && !apart.contains(text.at(end)))
                    ++end;
                option.value = text.mid(equals + 1, end - equals - 1);
            }
            option.written = text.mid(equals + 1, end - equals - 1);
            found.append(option);
            at = end;
        }
        return found;
    }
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
