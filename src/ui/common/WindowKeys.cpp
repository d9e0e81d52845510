/*
 * Adds keyboard behaviour to widgets through small event filters and shortcuts: Return or Enter
 * clicks a button, Ctrl+Tab and Ctrl+PageUp/PageDown page through a window, focus cues show from a
 * window's first appearance, a focus frame follows one widget, and navigation keys select a row in
 * a list that has no selection. Each filter is a QObject child of the widget it watches, so it
 * goes with that widget. Each install function creates a new helper on every call, so calling one
 * twice stacks two of them.
 */
#include "ui/common/WindowKeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QEvent>
#include <QFocusFrame>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>

namespace {

// Return or Enter alone (Enter comes from the keypad).
bool isReturn(const QKeyEvent *key)
{
    // Masking KeypadModifier lets keypad Enter through, while Shift, Ctrl or Alt with Return leave
    // the key to others.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

class ReturnPresses : public QObject
{
public:
    explicit ReturnPresses(QAbstractButton *button) : QObject(button), m_button(button)
    {
        button->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // Taking the ShortcutOverride as well keeps window shortcuts on Return from firing; only
        // the KeyPress that follows clicks.
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!isReturn(key))
            return false;
        // The button takes the key before any shortcut of its window.
        key->accept();
        // Auto-repeats are ignored, so holding Return clicks once. A disabled button still
        // swallows the key.
        if (type == QEvent::KeyPress && !key->isAutoRepeat() && m_button->isEnabled())
            m_button->animateClick();
        return true;
    }

private:
    QAbstractButton *m_button;
};

// Keeps the frame while the widget has the keys, and drops it with the widget (the frame lives
// in the widget's parent while it is shown).
class FocusFrameKeeper : public QObject
{
public:
    FocusFrameKeeper(QWidget *widget, const QString &frameName) : QObject(widget), m_widget(widget)
    {
        // The frame is a child of the widget. The destructor deletes it explicitly because it may
        // sit in the parent by then, and the QPointer turns that into nothing if it was already
        // destroyed elsewhere.
        m_frame = new QFocusFrame(widget);
        m_frame->setObjectName(frameName);
        // The style draws its focus frame in the frame's text colour: here the highlight.
        QPalette ring = m_frame->palette();
        ring.setColor(QPalette::WindowText, widget->palette().color(QPalette::Active, QPalette::Highlight));
        m_frame->setPalette(ring);
        // Stays hidden until the widget's first FocusIn.
        m_frame->hide();
        widget->installEventFilter(this);
    }
    ~FocusFrameKeeper() override { delete m_frame; }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (!m_frame)
            return false;
        // setWidget(m_widget) attaches and shows the frame; nullptr detaches and hides it.
        if (event->type() == QEvent::FocusIn)
            m_frame->setWidget(m_widget);
        else if (event->type() == QEvent::FocusOut)
            m_frame->setWidget(nullptr);
        return false;
    }

private:
    QWidget *m_widget;
    QPointer<QFocusFrame> m_frame;
};

// Qt lets a window show the keyboard focus once a key has moved it, and forgets that when the
// window is made (shown the first time): it is set again each time the window shows.
class FocusShownFromTheStart : public QObject
{
public:
    explicit FocusShownFromTheStart(QWidget *window) : QObject(window) { window->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the window's own Show counts; the attribute is set on every show because Qt clears
        // it.
        if (event->type() == QEvent::Show && watched == parent())
            static_cast<QWidget *>(watched)->setAttribute(Qt::WA_KeyboardFocusChange);
        return false;
    }
};

// Acts only while the list has no selection, so the first navigation key selects a row instead of
// moving. Once something is selected, the view's own key handling applies.
class RowKeys : public QObject
{
public:
    explicit RowKeys(QAbstractItemView *list) : QObject(list), m_list(list) { list->installEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // With Shift, Ctrl or Alt held, the view handles the key itself, for example extending a
        // selection.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        QItemSelectionModel *selection = m_list->selectionModel();
        const QAbstractItemModel *model = m_list->model();
        if (!selection || !model || selection->hasSelection())
            return false;
        const QModelIndex root = m_list->rootIndex();
        const int rows = model->rowCount(root);
        if (rows <= 0)
            return false;
        const QModelIndex current = m_list->currentIndex();
        // Arrows and page keys keep the current row, or row 0 when there is none, so the first
        // press selects what is already current. For example, with 5 rows and no current index,
        // Down selects row 0 and End selects row 4.
        int row = current.isValid() ? current.row() : 0;
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            break;
        case Qt::Key_Home:
            row = 0;
            break;
        case Qt::Key_End:
            row = rows - 1;
            break;
        default:
            return false;
        }
        const QModelIndex index = model->index(row, current.isValid() ? current.column() : 0, root);
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
        // In row mode the whole row is selected, not just the one cell.
        if (m_list->selectionBehavior() == QAbstractItemView::SelectRows)
            flags |= QItemSelectionModel::Rows;
        // A single call moves the current index and replaces the selection.
        selection->setCurrentIndex(index, flags);
        m_list->scrollTo(index);
        // Consumed, so the view does not move the current row a second time.
        key->accept();
        return true;
    }

private:
    QAbstractItemView *m_list;
};

} // namespace

void pressOnReturn(QAbstractButton *button)
{
    new ReturnPresses(button);
}

void addPageKeys(QWidget *window, std::function<void(int step)> step)
{
    // Ctrl+Tab and Ctrl+PageDown step forward (+1); Ctrl+Shift+Tab and Ctrl+PageUp step back (-1).
    const std::pair<QKeySequence, int> pageKeys[] = {{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                                     {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                                                     {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
                                                     {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}};
    for (const auto &[key, direction] : pageKeys) {
        auto *shortcut = new QShortcut(key, window);
        // The init-capture copies the direction for each shortcut; `window` as the context ends
        // the connection when the window is destroyed.
        QObject::connect(shortcut, &QShortcut::activated, window, [step, direction = direction] { step(direction); });
    }
}

void showFocusFromTheStart(QWidget *window)
{
    new FocusShownFromTheStart(window);
}

void frameWhileFocused(QWidget *widget, const QString &frameName)
{
    new FocusFrameKeeper(widget, frameName);
}

void selectRowsByKeys(QAbstractItemView *list)
{
    new RowKeys(list);
}
