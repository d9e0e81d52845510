#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <unistd.h>

namespace TestSupport {

// A chain of links through a linked folder, in `folder`: "hop" is a link to the folder itself
// ("."), `name` leads to "hop/<name>-1", each "<name>-k" to "hop/<name>-(k+1)" and the last
// of `hops` to "hop/" + `end`. The system counts two links for `name` and for each hop (the
// link itself and "hop" in its target) and refuses a path that needs more than 40: with 19
// hops (40 links) `name` reads `end`, with 20 (42 links) it is a loop to the system (ELOOP),
// while following the links at the last part of the path alone counts only 21. Returns false
// when a link could not be made.
inline bool makeLinkChain(const QString &folder, const QString &name, int hops, const QString &end)
{
    const QDir dir(folder);
    const auto link = [&](const QString &from, const QString &to) {
        return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(dir.filePath(from)).constData()) == 0;
    };
    if (!QFileInfo(dir.filePath(QStringLiteral("hop"))).isSymLink() &&
        !link(QStringLiteral("hop"), QStringLiteral(".")))
        return false;
    for (int k = 0; k <= hops; ++k) {
        const QString from = k == 0 ? name : QStringLiteral("%1-%2").arg(name).arg(k);
        const QString to = k == hops ? QStringLiteral("hop/") + end : QStringLiteral("hop/%1-%2").arg(name).arg(k + 1);
        if (!link(from, to))
            return false;
    }
    return true;
}

} // namespace TestSupport
