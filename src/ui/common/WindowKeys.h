#pragma once

#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QString;
class QWidget;

// The keys the windows share, beside Escape (WindowEscape.h) and the menus (Menueleiste1.h).

// Return and Enter press the button while it has the keys, as Space does. A tool button does
// not take them itself (in a dialog they would press the default button instead), and a
// shortcut of the window for them (a page's default button) does not take them from the
// button. For a push button, its auto-default does this (Qt's own way, which also marks the
// button that Return presses); this is for the buttons that have none.
void pressOnReturn(QAbstractButton *button);

// The keys of a tab widget for the whole window, whichever of its controls has the keys:
// Ctrl+Tab and Ctrl+PgDn call `step` with 1 (the next page), Ctrl+Shift+Tab and Ctrl+PgUp with
// -1 (the one before). They are the window's, so that no control (a pop-up menu, a slider, a
// button beside the tabs) keeps them for itself.
void addPageKeys(QWidget *window, std::function<void(int step)> step);

// The window's controls show which of them has the keys from the moment it opens, each time it
// is shown (the style draws the keyboard focus), not only once Tab has moved the keys: the
// window is opened by the keys as often as by the mouse.
void showFocusFromTheStart(QWidget *window);

// While the widget has the keys a frame in the highlight colour surrounds it, outside its own
// border, so that a list shows the keys also when it is empty or no row is marked. The frame
// is named `frameName` and lives beside the widget while it is shown.
void frameWhileFocused(QWidget *widget, const QString &frameName);

// A list's keys while no row is selected: the first arrow key (or PgUp, PgDn) selects the row
// that has the keys (the first row where none has them), Home the first row and End the last,
// where the list would otherwise pass over the row no one sees marked, or not move at all.
// Once a row is selected the keys move as usual.
void selectRowsByKeys(QAbstractItemView *list);
