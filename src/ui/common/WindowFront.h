#pragma once

class QWidget;

// The one way the program brings a window to the front for the user (the menu items that show
// a window, the tray icon's click, a later start of the program, the start itself): a
// minimised window comes back in the state it was minimised from (a maximised one maximised),
// a hidden one is shown, and the window is raised and takes the keyboard. A window whose own
// window (the sheet on it) has the keyboard is in front already and keeps it so. The window
// gives the keys back when it closes (giveKeysBackOnClose).
void bringToFront(QWidget *window);

// The keys go back where they were: the control that has the keys now (in another window of
// the program; behind a menu bar or a menu that holds them, the control they were taken from)
// has them again once `window` closes while it has them, and its window is the active one
// again. For every window opened from a menu, a shortcut or a button; called as it opens (a
// later call for the same window notes the control of that moment instead).
void giveKeysBackOnClose(QWidget *window);
