#pragma once

#include <functional>

class QWidget;

// Escape (the desktop's cancel key) on a window that none of its controls took for itself: the
// window's cancel step where it has one that applies now (`cancel` returns true when it used
// the key), else the path of the window's close box, close(), with the window's close check.
// This is what a dialog does with the key (QDialog's cancel step, which the information sheet
// and the display options lead to their close path), for windows that are no dialog.
void closeOnEscape(QWidget *window, std::function<bool()> cancel = {});
