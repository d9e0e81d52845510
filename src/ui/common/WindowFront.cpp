#include "ui/common/WindowFront.h"

#include "ui/common/Menueleiste1.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <utility>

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

const QString KeysBackName = QStringLiteral("GiveKeysBackOnClose");

// Watches its window's hide (its close, or the program hiding it) and then hands the keys to
// the control noted when the window opened.
class KeysBack : public QObject
{
public:
    explicit KeysBack(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(KeysBackName);
        window->installEventFilter(this);
    }

    QPointer<QWidget> control;

    bool eventFilter(QObject *, QEvent *event) override
    {
        // Whether the window has the keys as it is asked to close (the window system may take
        // the activation away before the window has gone).
        if (event->type() == QEvent::Close)
            m_closingWithKeys = QApplication::activeWindow() == m_window;
        // A hide by the window system (minimised) is no close.
        if (event->type() != QEvent::Hide || event->spontaneous())
            return false;
        const bool hadKeys = std::exchange(m_closingWithKeys, false) || QApplication::activeWindow() == m_window;
        QWidget *back = control;
        control = nullptr;
        // Only where this window had the keys: a window closed behind another leaves them there.
        if (!back || !hadKeys)
            return false;
        QWidget *home = back->window();
        if (!back->isVisible() || !back->isEnabled() || home->isMinimized())
            return false;
        back->setFocus(Qt::ActiveWindowFocusReason);
        home->activateWindow();
        return false;
    }

private:
    QWidget *m_window;
    bool m_closingWithKeys = false;
};

} // namespace

void giveKeysBackOnClose(QWidget *window)
{
    QWidget *control =
        Menueleiste1::exists() ? Menueleiste1::instance().controlWithKeys() : QApplication::focusWidget();
    if (control && (control->window() == window || window->isAncestorOf(control)))
        return; // the window has the keys already: what it had before stays noted
    auto *keysBack = window->findChild<KeysBack *>(KeysBackName, Qt::FindDirectChildrenOnly);
    if (!keysBack)
        keysBack = new KeysBack(window);
    keysBack->control = control;
}

void bringToFront(QWidget *window)
{
    giveKeysBackOnClose(window);
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    if (ownWindowIsActive(window))
        return;
    window->raise();
    window->activateWindow();
}
