#include "ui/settings/LocalClientRules.h"

#include "platform/FileNames.h"
#include "state/Eigenschaften.h"
#include "state/Prefs.h"
#include "state/TextTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace LocalClientRules {

namespace {

bool statFile(const QString &path, struct stat *st)
{
    const QByteArray native = FileNames::encodeName(path); // a listed path keeps its bytes
    return !native.isEmpty() && ::stat(native.constData(), st) == 0;
}

} // namespace

QString configPathForFolder(const QString &folder)
{
    return QDir::cleanPath(QDir(QFileInfo(folder).absoluteFilePath()).filePath(QLatin1String(ConfigFileName)));
}

bool hasClientConfigKeys(const QString &text)
{
    for (const char *key : {"machineid=", "username=", "team="})
        if (!text.contains(QLatin1String(key), Qt::CaseInsensitive))
            return false;
    return true;
}

bool pathHasLineBreak(const QString &path)
{
    return path.contains(u'\n') || path.contains(u'\r');
}

int findListedRow(const TextTable &localClients, const QString &configPath)
{
    struct stat target = {};
    const bool haveTarget = statFile(configPath, &target);
    for (int row = 0; row < localClients.rowCount(); ++row) {
        const QString listed = localClients.cell(row, LcaConfigPath);
        struct stat other = {};
        if (haveTarget && statFile(listed, &other)) {
            if (other.st_dev == target.st_dev && other.st_ino == target.st_ino)
                return row;
            continue;
        }
        if (QDir::cleanPath(listed).compare(QDir::cleanPath(configPath), Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

AddCheck checkManualAdd(const TextTable &localClients, const QString &configPath, QString *text)
{
    if (text)
        text->clear();
    if (pathHasLineBreak(configPath))
        return AddCheck::LineBreakInPath;
    // Present as anything at all (a link that leads nowhere included): the reading below
    // tells what it is.
    struct stat st = {};
    const QByteArray native = QFile::encodeName(configPath);
    if (::lstat(native.constData(), &st) != 0 && errno != EACCES)
        return AddCheck::NoConfig;
    if (findListedRow(localClients, configPath) >= 0)
        return AddCheck::AlreadyListed;
    QString content;
    switch (Prefs::readClientConfig(configPath, &content)) {
    case TextIO::RegularFileRead::Ok:
        break;
    case TextIO::RegularFileRead::Missing:
        return AddCheck::NoConfig;
    case TextIO::RegularFileRead::NotRegular:
    case TextIO::RegularFileRead::Unreadable:
    case TextIO::RegularFileRead::TooLarge:
        return AddCheck::Unreadable;
    }
    if (!hasClientConfigKeys(content))
        return AddCheck::KeysMissing;
    if (text)
        *text = content;
    return AddCheck::Ok;
}

bool acceptFoundConfig(const TextTable &localClients, const QString &configPath, QString *text)
{
    if (text)
        text->clear();
    if (pathHasLineBreak(configPath) || findListedRow(localClients, configPath) >= 0)
        return false;
    QString content;
    if (Prefs::readClientConfig(configPath, &content) != TextIO::RegularFileRead::Ok || !hasClientConfigKeys(content))
        return false;
    if (text)
        *text = content;
    return true;
}

QString messageFor(AddCheck check)
{
    switch (check) {
    case AddCheck::Ok:
        return {};
    case AddCheck::NoConfig:
        return QStringLiteral("Die nötigen Dateien konnten nicht im ausgewählten Verzeichniss gefunden werden. Bitte "
                              "wählen Sie das Folding@Home Verzeichniss erneut aus.");
    case AddCheck::AlreadyListed:
        return QStringLiteral("Dieser Folding@Home Client ist bereits in der Liste. Wählen Sie bitte einen andern "
                              "Client, um ihn der Liste hinzuzufügen.");
    case AddCheck::KeysMissing:
        return QStringLiteral("Das gewählte Verzeichniss beinhaltet leider nicht die richtigen Datein bzw. stimmt "
                              "deren Inhalt nicht. Wählen Sie das Verzeichniss bitte erneut aus. Falls Sie eine "
                              "neuere Version von Folding@Home nutzen, sehen Sie bitte auf der ProteinSentinel Web- "
                              "Site nach, ob eine Aktualisierung vorhanden ist.");
    case AddCheck::Unreadable:
        return QStringLiteral("Die Datei client.cfg im ausgewählten Verzeichnis kann nicht gelesen werden. Sie muss "
                              "eine gewöhnliche, lesbare Datei (keine Verknüpfung) von höchstens 64 KB sein. Bitte "
                              "prüfen Sie die Datei und wählen Sie das Verzeichnis erneut aus.");
    case AddCheck::LineBreakInPath:
        return QStringLiteral("Der Pfad des ausgewählten Verzeichnisses enthält einen Zeilenumbruch und kann deshalb "
                              "nicht gespeichert werden. Bitte benennen Sie das Verzeichnis um und wählen Sie es "
                              "erneut aus.");
    }
    return {};
}

} // namespace LocalClientRules
