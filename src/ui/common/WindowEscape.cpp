#include "ui/common/WindowEscape.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

// Sees the window's key presses after its controls let them pass, before the window's own
// handler (a key goes from the control that has the focus up to its window).
class EscapeCloses : public QObject
{
public:
    EscapeCloses(QWidget *window, std::function<bool()> cancel) : QObject(window), m_cancel(std::move(cancel))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || watched != parent())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->matches(QKeySequence::Cancel))
            return false;
        if (!m_cancel || !m_cancel())
            static_cast<QWidget *>(watched)->close();
        key->accept();
        return true;
    }

private:
    std::function<bool()> m_cancel;
};

} // namespace

void closeOnEscape(QWidget *window, std::function<bool()> cancel)
{
    new EscapeCloses(window, std::move(cancel));
}
