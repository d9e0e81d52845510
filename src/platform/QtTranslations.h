#pragma once

#include <QString>

// Qt's own texts in German: the headings and labels of Qt's dialogs (the folder dialog's
// "Größe", "Typ", "Änderungsdatum", "Verzeichnisse") and their standard buttons ("Ja",
// "Abbrechen"), from the translations Qt ships (Debian: qt6-translations-l10n). Where they
// are not installed Qt's dialogs stay English and the program starts all the same, silently.
namespace QtTranslations {

// Installs Qt's German translation from `folder` (empty: the folder Qt keeps its
// translations in) on the running application, in place of one installed before. False
// when there is none to load; nothing is installed then.
bool install(const QString &folder = QString());

} // namespace QtTranslations
