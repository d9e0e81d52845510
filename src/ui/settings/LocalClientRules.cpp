/*
 * Decides whether a client.cfg may become a row of the local clients table and which message a
 * refusal gets. Paths are matched against listed rows by device and inode where both files can be
 * looked at, and by cleaned, case-folded text otherwise. ListedClients keeps these lookups per
 * table generation, so follow() must run before find() sees new rows; findListedRow builds a fresh
 * one on each call. checkManualAdd reports each refusal for a message, while acceptFoundConfig
 * only says yes or no.
 */
#include "ui/settings/LocalClientRules.h"

#include "platform/FileNames.h"
#include "platform/TextIO.h"
#include "state/Eigenschaften.h"
#include "state/Prefs.h"
#include "state/TextTable.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace LocalClientRules {

namespace {

// An empty path counts as not looked at, so its row falls back to the text comparison.
bool statFile(const QString &path, struct stat *st)
{
    // A listed path keeps its bytes; it is looked at as it is read (the superuser's look into a
    // user's client folder is that user's).
    return !path.isEmpty() && TextIO::lookAt(path, st);
}

} // namespace

QString configPathForFolder(const QString &folder)
{
    // QFileInfo makes a relative folder absolute against the working directory, then cleanPath
    // drops "." and "..": "/home/u/fah/." gives "/home/u/fah/client.cfg".
    return QDir::cleanPath(QDir(QFileInfo(folder).absoluteFilePath()).filePath(QLatin1String(ConfigFileName)));
}

bool hasClientConfigKeys(const QString &text)
{
    // Plain substring search: a key counts wherever it appears in the text, and one missing key is
    // enough to refuse.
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
    // The cache lives only for this call, so every listed row is looked at again each time.
    ListedClients listed;
    listed.follow(localClients);
    return listed.find(configPath);
}

QString ListedClients::textKey(const QString &path)
{
    // "/A/./Client.cfg" and "/a/client.cfg" give the same key, since cleanPath runs before the
    // case folding.
    return QDir::cleanPath(path).toCaseFolded();
}

void ListedClients::follow(const TextTable &localClients)
{
    // A new generation means rows were replaced or removed, so the counts and row numbers held are
    // stale and everything is looked at again from row 0.
    if (localClients.generation() != m_generation) {
        m_generation = localClients.generation();
        m_rows = 0;
        m_byFile.clear();
        m_byText.clear();
        m_byTextUnlooked.clear();
    }
    // Each key keeps the first row that has it.
    for (; m_rows < localClients.rowCount(); ++m_rows) {
        const QString listed = localClients.cell(m_rows, LcaConfigPath);
        const QString key = textKey(listed);
        if (!m_byText.contains(key))
            m_byText.insert(key, m_rows);
        struct stat st = {};
        // Every row stays in m_byText; a row whose file cannot be looked at is also kept in
        // m_byTextUnlooked so that find() can still match it by text.
        if (statFile(listed, &st)) {
            const FileId id{quint64(st.st_dev), quint64(st.st_ino)};
            if (!m_byFile.contains(id))
                m_byFile.insert(id, m_rows);
        } else if (!m_byTextUnlooked.contains(key)) {
            m_byTextUnlooked.insert(key, m_rows);
        }
    }
}

int ListedClients::find(const QString &configPath) const
{
    const QString key = textKey(configPath);
    struct stat target = {};
    // The asked path cannot be looked at, so it is compared as text with every row, including rows
    // whose file could be looked at.
    if (!statFile(configPath, &target))
        return m_byText.value(key, -1);
    // The same file, or the same text where the listed file could not be looked at.
    const int byFile = m_byFile.value({quint64(target.st_dev), quint64(target.st_ino)}, -1);
    const int byText = m_byTextUnlooked.value(key, -1);
    // When both match, the earlier row wins: byFile 3 and byText 1 give 1.
    return byFile < 0 ? byText : byText < 0 ? byFile : std::min(byFile, byText);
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
    const QByteArray native = FileNames::encodeName(configPath);
    // lstat looks at a link itself, so a link leading nowhere passes here, and EACCES counts as
    // present; the read below then decides.
    if (native.isEmpty() || (::lstat(native.constData(), &st) != 0 && errno != EACCES))
        return AddCheck::NoConfig;
    // Listing is checked before reading, so a listed file that has since become unreadable still
    // reports AlreadyListed.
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

bool acceptFoundConfig(const ListedClients &listed, const QString &configPath, QString *text)
{
    if (text)
        text->clear();
    // The answer is only as current as the last follow() on `listed`.
    if (pathHasLineBreak(configPath) || listed.find(configPath) >= 0)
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
                              "eine gewöhnliche, lesbare Datei (oder eine Verknüpfung auf eine solche) von höchstens "
                              "64 KB sein. Bitte prüfen Sie die Datei und wählen Sie das Verzeichnis erneut aus.");
    case AddCheck::LineBreakInPath:
        return QStringLiteral("Der Pfad des ausgewählten Verzeichnisses enthält einen Zeilenumbruch und kann deshalb "
                              "nicht gespeichert werden. Bitte benennen Sie das Verzeichnis um und wählen Sie es "
                              "erneut aus.");
    }
    // Reached only by a value outside the enum's named cases.
    return {};
}

} // namespace LocalClientRules
