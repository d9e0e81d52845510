#pragma once

class QWidget;

// The one way the program brings a window to the front for the user (the menu items that show
// a window, the tray icon's click, a later start of the program, the start itself): a
// minimised window comes back in the state it was minimised from (a maximised one maximised),
// a hidden one is shown, and the window is raised and takes the keyboard. A window whose own
// window (the sheet on it) has the keyboard is in front already and keeps it so.
void bringToFront(QWidget *window);
