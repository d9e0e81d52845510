#pragma once

// Temporary folders that another user must reach (a test that starts the program as another
// user, or makes folders as one). The temporary folder ($TMPDIR) may be private: libpam-tmpdir,
// for one, gives every user a TMPDIR of mode 0700 (/tmp/user/0), which nobody else may enter.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace TestSupport {

// Whether other users may pass through `folder` and every folder above it.
inline bool othersCanPass(const QString &folder)
{
    if (!QDir::isAbsolutePath(folder))
        return false;
    QString path = QDir::cleanPath(folder);
    for (;;) {
        struct stat st = {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || !(st.st_mode & S_IXOTH))
            return false;
        if (path == QLatin1String("/"))
            return true;
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        path = slash > 0 ? path.left(slash) : QStringLiteral("/");
    }
}

// Where such a folder is made: the temporary folder where others may pass through it, else
// /tmp, which everybody may enter.
inline QString reachableTemporaryBase()
{
    const QString temporary = QDir::tempPath(); // empty where $TMPDIR names no folder
    return !temporary.isEmpty() && othersCanPass(temporary) ? temporary : QStringLiteral("/tmp");
}

// A temporary folder in a place that other users can reach, whatever $TMPDIR is. The folder
// itself is made for its owner alone (0700), as QTemporaryDir makes it: a test that lets
// others in opens it.
class ReachableTemporaryDir : public QTemporaryDir
{
public:
    ReachableTemporaryDir()
        : QTemporaryDir(reachableTemporaryBase() + QLatin1Char('/') + QCoreApplication::applicationName() +
                        QStringLiteral("-XXXXXX"))
    {}
};

} // namespace TestSupport
