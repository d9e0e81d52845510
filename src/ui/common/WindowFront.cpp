#include "ui/common/WindowFront.h"

#include <QApplication>
#include <QWidget>

namespace {

// The active window is one of the window's own (a window whose parent is in it).
bool ownWindowIsActive(const QWidget *window)
{
    const QWidget *active = QApplication::activeWindow();
    if (!active || active == window)
        return false;
    for (const QWidget *w = active->parentWidget(); w; w = w->parentWidget()) {
        if (w == window)
            return true;
    }
    return false;
}

} // namespace

void bringToFront(QWidget *window)
{
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    if (ownWindowIsActive(window))
        return;
    window->raise();
    window->activateWindow();
}
