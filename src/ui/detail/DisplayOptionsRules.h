#pragma once

#include <QString>
#include <QStringList>
#include <array>

// The rules of the display options, free of widgets: the column flags text of the main
// list and the date-style pop-ups' rows.
namespace DisplayOptionsRules {

// Data columns 0 to 14 of the main list can be switched on and off.
inline constexpr int ColumnCount = 15;
using ColumnFlags = std::array<bool, ColumnCount>;

// The check boxes' captions, one per data column 0 to 14.
QStringList columnCaptions();

// The default column set ("Standard"); the first run stores the same text.
inline const QString DefaultColumns =
    QStringLiteral("False,True,False,True,False,False,True,False,False,True,False,False,False,False,");

// Which columns a flags text switches on (the same reading as the main list's); empty,
// missing and unknown fields are off.
ColumnFlags flagsFromText(const QString &flags);
// The flags text that is stored: fifteen keywords, each "True," or "False,".
QString flagsText(const ColumnFlags &flags);

// The date styles the pop-ups offer, in order: the row is the style number.
QStringList dateStyleItems();
// The pop-up row that shows a stored style; -1 (nothing selected) for a style the pop-up
// does not offer.
int popupRow(int storedStyle);
// The style to store: the row the user selected, or the stored style when nothing is
// selected (a style outside the pop-up's range is kept, never replaced by -1).
int styleToStore(int selectedRow, int storedStyle);

} // namespace DisplayOptionsRules
