#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

// Fixtures for the local clients tests: client folders, unreadable files and folders.
namespace SettingsTest {

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// A client folder with a client.cfg as the client writes it.
inline bool makeClient(const QString &folder, const QByteArray &machine, const QByteArray &user, const QByteArray &team)
{
    return writeFile(QDir(folder).filePath(QStringLiteral("client.cfg")),
                     "[settings]\nusername=" + user + "\nteam=" + team + "\nasknet=no\nmachineid=" + machine +
                         "\n\n[core]\naddr=\n");
}

// Root reads every file whatever its mode. So that a file or folder with mode 000 is
// unreadable to the test (as it is to a user), this thread gives up the two capabilities
// that override file permissions; threads it starts afterwards inherit that. Returns false
// when they could not be given up.
inline bool dropFileAccessOverride()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        data[cap / 32].effective &= ~(1u << (cap % 32));
    return ::syscall(SYS_capset, &header, data) == 0;
}

// True when this thread cannot read a file of mode 000.
inline bool modeIsEnforced(const QString &scratchFolder)
{
    const QString probe = QDir(scratchFolder).filePath(QStringLiteral(".probe"));
    if (!writeFile(probe, "x"))
        return false;
    ::chmod(QFile::encodeName(probe).constData(), 0);
    QFile f(probe);
    const bool readable = f.open(QIODevice::ReadOnly);
    f.close();
    ::chmod(QFile::encodeName(probe).constData(), 0600);
    QFile::remove(probe);
    return !readable;
}

inline bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// A client folder named by bytes (not necessarily UTF-8), and its removal by the same bytes
// (QTemporaryDir removes by text, which cannot name such a folder).
inline bool makeClientAt(const QByteArray &folder, const QByteArray &machine)
{
    if (::mkdir(folder.constData(), 0755) != 0)
        return false;
    const QByteArray config = folder + "/client.cfg";
    const int fd = ::open(config.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const QByteArray text = "[settings]\nusername=u\nteam=1\nmachineid=" + machine + "\n";
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    return ::close(fd) == 0 && written;
}
inline void removeClientAt(const QByteArray &folder)
{
    ::unlink((folder + "/client.cfg").constData());
    ::rmdir(folder.constData());
}

inline bool makeFifo(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

} // namespace SettingsTest
