#include "ui/overview/FensterMain.h"
#include "ui/overview/ClientListController.h"
#include "ui/overview/ClientListView.h"

#include "state/Eigenschaften.h"
#include "state/MainWindowFrame.h"
#include "ui/common/Menueleiste1.h"
#include "ui/common/WindowLink.h"
#include "ui/detail/FensterAnsicht.h"
#include "ui/detail/FensterInfoSheet.h"

#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMargins>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>
#include <QWindow>
#include <algorithm>

namespace {

constexpr int LayoutWidth = 440; // content area at creation
constexpr int LayoutHeight = 151;

QAction *item(const char *name)
{
    return Menueleiste1::instance()._Lookup(QString::fromUtf8(name));
}

// The window's own steps (open, close, resize, clicks, list focus, menus). Kept beside
// the window as a child object that watches the window's events, so that the window
// class itself stays the list's.
class FensterMainShell : public QObject
{
public:
    FensterMainShell(FensterMain *window, QWidget *content) : QObject(window), w(window), content(content)
    {
        setObjectName(QStringLiteral("FensterMainShell"));
    }

    void Event_Open();
    void Event_Close();
    void AddMenuHandlers();
    void Event_EnableMenuItems();
    // The information sheet on the selected row (double click, "Details einblenden...").
    void openDetails();
    // The display options ("Darstellungsoptionen einblenden...").
    void openDisplayOptions();

    FensterMain *w;
    QWidget *content;
    QPointer<QWidget> listBox; // the list whose focus is watched
    bool closed = false;
    bool fitFrameWhenShown = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The window's place within the screen it opens on (the one that holds its centre, else the main
// screen): a frame stored on a larger screen, or before the desktop's fonts grew (Qt then counts
// fewer pixels to the screen), is made no larger than the screen's free area and moved into it,
// its border and title bar (`margins`, where the window system has told them) included.
QRect keptOnScreen(const QRect &content, const QMargins &margins = {})
{
    QRect frame = content.marginsAdded(margins);
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return content;
    const QRect area = screen->availableGeometry();
    frame.setWidth(std::min(frame.width(), area.width()));
    frame.setHeight(std::min(frame.height(), area.height()));
    frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() + 1 - frame.width()));
    frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() + 1 - frame.height()));
    return frame.marginsRemoved(margins);
}

FensterMainShell *shellOf(FensterMain *window)
{
    return window->findChild<FensterMainShell *>(QStringLiteral("FensterMainShell"), Qt::FindDirectChildrenOnly);
}

void FensterMainShell::Event_Open()
{
    // Frame: stored values brought onto the main screen, then applied.
    QSize screen(1280, 1024);
    if (const QScreen *s = QGuiApplication::primaryScreen())
        screen = s->geometry().size();
    const MainWindowFrame::Placement p =
        MainWindowFrame::place({Eigenschaften.PrefMainTop, Eigenschaften.PrefMainLeft, Eigenschaften.PrefMainWidth,
                                Eigenschaften.PrefMainHeigth},
                               screen);
    Eigenschaften.PrefMainTop = p.corrected.top;
    Eigenschaften.PrefMainLeft = p.corrected.left;
    Eigenschaften.PrefMainWidth = p.corrected.width;
    Eigenschaften.PrefMainHeigth = p.corrected.height;

    QRect frame = w->geometry();
    if (p.top)
        frame.moveTop(*p.top);
    if (p.width)
        frame.setWidth(*p.width);
    if (p.height)
        frame.setHeight(*p.height);
    // Without a stored left edge the window keeps its own horizontal place: centred.
    frame.moveLeft(p.left ? *p.left : std::max(0, (screen.width() - frame.width()) / 2));
    w->setGeometry(keptOnScreen(frame));
    // Once shown, with the frame the window system gave it, the window is kept on the screen
    // once more (its title bar and border may not fit either).
    fitFrameWhenShown = true;

    // The heading's sort indicator (the rows' order comes from the data list).
    const int columns = w->ListBox1->header() ? w->ListBox1->header()->count() : 0;
    if (const std::optional<int> column = MainWindowFrame::sortColumn(Eigenschaften.PrefMainSortedColumn, columns)) {
        Eigenschaften.PrefMainSortedColumn = *column;
        w->setSort(*column, Eigenschaften.PrefMainSortDirection);
    }

    w->Update_ListBox();

    w->setWindowOpacity(MainWindowFrame::opacity(Eigenschaften.PrefTransparencyValue));
}

void FensterMainShell::Event_Close()
{
    if (closed)
        return;
    closed = true;
    // ListBox1's close step: the widths the user gave the visible columns.
    w->UpdateColumnWidthsArray();

    Eigenschaften.PrefMainSortedColumn = w->sortedColumn();
    Eigenschaften.PrefMainSortDirection = w->sortDirection();
    const QRect frame = w->geometry();
    Eigenschaften.PrefMainTop = frame.top();
    Eigenschaften.PrefMainWidth = frame.width();
    // The stored height is the window's own, without an open processor-history drawer.
    const int drawer = w->clientList() ? w->clientList()->drawerGrowth() : 0;
    Eigenschaften.PrefMainHeigth = frame.height() - drawer;
    Eigenschaften.PrefMainLeft = frame.left();
    FensterMain::forget(w);
}

void FensterMainShell::AddMenuHandlers()
{
    Menueleiste1 &bar = Menueleiste1::instance();
    FensterMain *window = w;
    bar.addWindowHandler(window, QStringLiteral("DateiSchließen"), [window] {
        window->close();
        return false;
    });
    bar.addWindowHandler(window, QStringLiteral("BearbeitenAnsicht"), [this] {
        openDisplayOptions();
        return false;
    });
    bar.addWindowHandler(window, QStringLiteral("MenuFileDetails"), [this] {
        openDetails();
        return false;
    });
    bar.addWindowHandler(window, QStringLiteral("MenuFileMenuClearFoldingArray"), [] {
        WindowLink &link = WindowLink::instance();
        Q_EMIT link.clearFoldingClientArrayRequested();
        Q_EMIT link.updateAllRequested();
        return false;
    });
    bar.setEnableMenuItems(window, [this] { Event_EnableMenuItems(); });
}

void FensterMainShell::openDetails()
{
    // Nothing without a selected row, or for a row whose client is no longer in the table.
    ClientListController *list = w->clientList();
    const int arrayRow = list ? list->selectedArrayRow() : -1;
    if (arrayRow >= 0)
        FensterInfoSheet::openFor(w, arrayRow);
}

void FensterMainShell::openDisplayOptions()
{
    // The widths the user dragged are kept first, so the rebuild after "Übernehmen" keeps them.
    w->UpdateColumnWidthsArray();
    const bool wasOpen = FensterAnsicht::ifOpen() != nullptr;
    FensterAnsicht *sheet = FensterAnsicht::openFor(w);
    if (wasOpen)
        return;
    FensterMain *window = w;
    connect(sheet, &FensterAnsicht::applied, window, [window] {
        window->Update_ListBoxHeader();
        window->Update_ListBox();
        window->ListBox1->viewport()->update();
    });
}

void FensterMainShell::Event_EnableMenuItems()
{
    const QItemSelectionModel *selection = w->ListBox1->selectionModel();
    item("MenuFileDetails")->setEnabled(selection && selection->hasSelection());
    item("MenuFileCheckpointReset")->setEnabled(Eigenschaften.CheckpointOn);
    item("MenuFileUpdate")->setEnabled(true);
    item("MenuFileCheckpoint")->setEnabled(true);
    item("BearbeitenAnsicht")->setEnabled(true);
}

bool FensterMainShell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == w) {
        if (event->type() == QEvent::Close)
            Event_Close();
        // The window is shown: its frame is known once it is on the screen (exposed).
        if (event->type() == QEvent::Show && fitFrameWhenShown && w->windowHandle())
            w->windowHandle()->installEventFilter(this);
    } else if (watched == w->windowHandle()) {
        if (event->type() == QEvent::Expose && fitFrameWhenShown && w->windowHandle()->isExposed()) {
            fitFrameWhenShown = false;
            w->windowHandle()->removeEventFilter(this);
            const QRect inside = w->geometry();
            const QRect outside = w->frameGeometry();
            const QMargins margins(inside.left() - outside.left(), inside.top() - outside.top(),
                                   outside.right() - inside.right(), outside.bottom() - inside.bottom());
            const QRect kept = keptOnScreen(inside, margins);
            if (kept != inside)
                w->setGeometry(kept);
        }
    } else if (watched == content) {
        switch (event->type()) {
        case QEvent::Resize:
            // Event_Resized: the list is brought up to what a rebuild would show now, which
            // takes only the rows that changed (the view lays its rows out anew for the size
            // itself), so dragging the window or opening the drawer builds no rows.
            if (FensterMain::ifOpen() == w)
                w->clientRowsChanged({});
            break;
        case QEvent::MouseButtonPress:
            // A click beside the controls takes the focus away from the list.
            content->setFocus(Qt::MouseFocusReason);
            return true;
        default:
            break;
        }
    } else if (listBox && watched == listBox) {
        if (event->type() == QEvent::FocusIn) {
            item("MenuFileDetails")->setEnabled(true); // ListBox1_GotFocus
        } else if (event->type() == QEvent::FocusOut) {
            // ListBox1_LostFocus. The focus going to an open menu or the menu bar is not the
            // list losing it: the item must stay usable from the menu that is opening.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason)
                item("MenuFileDetails")->setEnabled(false);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace

FensterMain *FensterMain::instance()
{
    return openOne([] { return new FensterMain; },
                   [](FensterMain *window) {
                       shellOf(window)->Event_Open();
                       window->show();
                   });
}

FensterMain::FensterMain(QWidget *parent) : QMainWindow(parent)
{
    // The program's one menu bar, before everything else.
    Menueleiste1::instance().installOn(this);

    setObjectName(QStringLiteral("FensterMain"));
    setWindowTitle(QStringLiteral("Übersicht"));

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("FensterMainContent"));
    setCentralWidget(content);

    const int barHeight = menuBar() ? menuBar()->sizeHint().height() : 0;
    resize(LayoutWidth, LayoutHeight + barHeight);
    setMaximumSize(32000, 32000);

    // The list, its status line and the drawer's triangle fill the content area; the
    // list's open step sets its columns, headings and widths from the preferences.
    setupClientList();

    // 200 x 80 at the least. The menu bar is part of the window here, so the smallest
    // window also leaves room for the list's heading and one row below it (and for the
    // horizontal scroll bar that narrow windows get), besides the status line.
    if (auto *view = qobject_cast<ClientListView *>(ListBox1)) {
        view->setMinimumHeight(view->header()->sizeHint().height() + view->rowHeight() + 2 * view->frameWidth() +
                               view->horizontalScrollBar()->sizeHint().height());
    }
    setMinimumSize(200, std::max(80, minimumSizeHint().height()));

    auto *shell = new FensterMainShell(this, content);
    content->installEventFilter(shell);
    if (ListBox1) {
        shell->listBox = ListBox1;
        ListBox1->installEventFilter(shell);
        // ListBox1_DoubleClick: the information sheet on the row double-clicked (a double
        // click selects its row first; one beside the rows opens nothing).
        connect(ListBox1, &QAbstractItemView::doubleClicked, shell, [shell] { shell->openDetails(); });
    }
    installEventFilter(shell);
    shell->AddMenuHandlers();
}

FensterMain::~FensterMain()
{
    forget(this);
    teardownClientList();
}
