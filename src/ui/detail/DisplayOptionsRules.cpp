/*
 * Supplies the display sheet's fixed captions and date-style names. It also converts between the
 * stored column flags text and a fifteen-entry bool array, and between stored date styles and
 * pop-up rows, without touching any widget.
 */
#include "ui/detail/DisplayOptionsRules.h"

#include "ui/common/ClientListRules.h"

namespace DisplayOptionsRules {

QStringList columnCaptions()
{
    return {
        QStringLiteral("Gruppe"),
        QStringLiteral("Name des Computers"),
        QStringLiteral("IP- Addresse"),
        QStringLiteral("Maschinen-ID des Client"),
        QStringLiteral("Benutzername"),
        QStringLiteral("Nummer des Teams"),
        QStringLiteral("Fortschritt"),
        QStringLiteral("Zeitdauer pro Prozent"),
        QStringLiteral("Geschätzte Restzeitdauer"),
        QStringLiteral("Protein"),
        QStringLiteral("Startdatum"),
        QStringLiteral("Fälligkeitsdatum"),
        QStringLiteral("Letzte Aktualisierung"),
        QStringLiteral("Letzte CPU- Nutzung des Computers"),
        QStringLiteral("Durchschittliche CPU- Nutzung"),
    };
}

ColumnFlags flagsFromText(const QString &flags)
{
    ColumnFlags on{};
    // The text is parsed by ClientListRules, the same reading the main list uses, so both agree;
    // column numbers outside 0 to 14 are dropped and never index past the array.
    for (int d : ClientListRules::enabledDataColumns(flags)) {
        if (d >= 0 && d < ColumnCount)
            on[size_t(d)] = true;
    }
    return on;
}

QString flagsText(const ColumnFlags &flags)
{
    QString text;
    // Every field keeps its trailing comma, so all columns off gives fifteen "False," and the text
    // always ends in a comma.
    for (bool on : flags)
        text += on ? QStringLiteral("True,") : QStringLiteral("False,");
    return text;
}

QStringList dateStyleItems()
{
    return {
        QStringLiteral("Lang, Datum und Uhrzeit"), QStringLiteral("Lang, nur Datum"),
        QStringLiteral("Lang, nur Uhrzeit"),       QStringLiteral("Gekürzt, Datum und Uhrzeit"),
        QStringLiteral("Gekürzt, nur Datum"),      QStringLiteral("Kurz, Datum und Uhrzeit"),
        QStringLiteral("Kurz, nur Datum"),         QStringLiteral("Kurz, nur Uhrzeit"),
    };
}

int popupRow(int storedStyle)
{
    // There are 8 styles, so a stored 0 to 7 selects its own row, and a stored 8 or -1 gives -1,
    // which leaves the pop-up blank.
    return storedStyle >= 0 && storedStyle < int(dateStyleItems().size()) ? storedStyle : -1;
}

int styleToStore(int selectedRow, int storedStyle)
{
    // A selected row wins; with no selection (-1), the stored value is returned unchanged, even
    // one out of range such as 9.
    return selectedRow >= 0 && selectedRow < int(dateStyleItems().size()) ? selectedRow : storedStyle;
}

} // namespace DisplayOptionsRules
