#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TestSupport {

// The text of a preference file of the current layout for a program started by a test: the
// main window hidden at start, hop choice "Selbe Site", the default columns, no frame stored,
// and the given client.cfg paths.
inline QByteArray hiddenMainPrefs(const QString &id, int sendMinutes, const QString &group, const QString &port,
                                  const QStringList &clientPaths = {})
{
    QStringList lines{
        QStringLiteral("Version 170"),
        id,
        QString::number(sendMinutes),
        group,
        port,
        QStringLiteral("2"),
        QStringLiteral("DropNilObjects"),
        QStringLiteral("HideMainOnStart"),
        QStringLiteral("ShowMainOnDeactivate"),
        QStringLiteral("0"),
        QStringLiteral("0"),
        QStringLiteral("DontUseAlternateColours"),
        QStringLiteral("0,").repeated(15),
        QStringLiteral("False,True,False,True,False,False,True,False,False,True,False,False,False,False,")};
    for (int line = 15; line <= 26; ++line)
        lines << QStringLiteral("0");
    lines << QString::number(clientPaths.size()) << clientPaths;
    return lines.join(QLatin1Char('\n')).toUtf8() + '\n';
}

} // namespace TestSupport
