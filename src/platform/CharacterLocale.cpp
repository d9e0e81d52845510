/*
 * Switches the C library's character type alone to a UTF-8 codeset when the environment gave none.
 * It tries the environment's language first and C.UTF-8 next, and puts back the earlier setting
 * when neither is installed.
 */
#include "platform/CharacterLocale.h"

#include <QList>
#include <clocale>
#include <langinfo.h>
#include <strings.h>

namespace CharacterLocale {

bool isUtf8()
{
    const char *codeset = nl_langinfo(CODESET);
    // Both common spellings of the codeset name count, in any letter case.
    return codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
}

QByteArray useUtf8()
{
    // Copied before any change, because a later setlocale call may overwrite the string it
    // returned.
    const QByteArray current = std::setlocale(LC_CTYPE, nullptr);
    if (isUtf8())
        return current;
    // The language and territory without codeset and modifier ("de_DE" of "de_DE.ISO-8859-1@euro").
    QByteArray language = current;
    // Cutting at '@' first, then at '.', leaves "de_DE" of "de_DE.ISO-8859-1@euro".
    for (char end : {'@', '.'}) {
        if (const qsizetype at = language.indexOf(end); at >= 0)
            language.truncate(at);
    }
    QList<QByteArray> candidates;
    // C and POSIX have no language of their own, so only C.UTF-8 is tried for them.
    if (!language.isEmpty() && language != "C" && language != "POSIX")
        candidates.append(language + ".UTF-8");
    candidates.append("C.UTF-8");
    for (const QByteArray &name : candidates) {
        if (std::setlocale(LC_CTYPE, name.constData()) && isUtf8())
            return std::setlocale(LC_CTYPE, nullptr);
    }
    // Reached when no candidate gave UTF-8: undoes the last attempt.
    std::setlocale(LC_CTYPE, current.constData());
    return current;
}

} // namespace CharacterLocale
