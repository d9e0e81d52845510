#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;

// The program's one menu bar with the menus "Ablage", "Bearbeiten" and "Fenster".
//
// Every title and item has an access key ('&' before its letter in the text, shown
// underlined): Alt+A, Alt+B and Alt+F open the menus, a letter chooses an item of the open
// menu, and no two items of one menu (nor of the tray icon's menu, which offers some of the
// same items) share a letter. Alt alone gives the bar the keys with "Ablage" marked. The keys
// go back where they were: when the bar lets them go (Escape on a marked title, an item chosen)
// the control that had them before the menus has them again, also after a title's access key
// was typed while another title was marked (where Qt's bar would take itself for that control).
//
// The menus and their items exist once; every window that shows a menu bar shows these
// same menus (createMenuBar), so an item reached through any bar is one QAction with one
// check mark and one enabled state. Items are known by their names (QObject::objectName),
// and actions are bound to names, not to items: the application binds its handlers once,
// each window binds the names it serves while it exists. Choosing an item runs the handler
// bound under its name for the frontmost window, or else the application's.
//
// Enabling: before a menu opens and before a shortcut is matched, every item is disabled,
// the frontmost window's Event_EnableMenuItems enables items explicitly, and then every
// item marked AutoEnable is enabled when the frontmost window or the application has a
// handler for its name. The quit item is always enabled.
class Menueleiste1 : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Item, Separator, Prefs, Quit, AppleMenu };
    struct ItemSpec
    {
        const char *name; // UTF-8
        Kind kind;
        const char *text; // UTF-8, '&' before the access key
        const char *shortcut;
        bool autoEnable;
    };
    struct MenuSpec
    {
        const char *name;
        const char *text;
        QList<ItemSpec> items;
    };
    // The three menus as they are built, in order.
    static const QList<MenuSpec> &menuSpecs();

    // The one bar: built at the first call (needs the QApplication), held until release().
    static Menueleiste1 &instance();
    static bool exists();
    // Drops the bar (at the end of the program; a later instance() builds a new one).
    static void release();

    // The three menus ("AblageMenu", "BearbeitenMenu", "FensterMenu").
    QList<QMenu *> menus() const { return m_menus; }
    // The bar's direct child menu of that name, or nullptr.
    QMenu *Child(const QString &menuName) const;
    // The item of that name anywhere in the bar (menus and their items), or nullptr.
    QAction *_Lookup(const QString &name) const;
    // Every item of every menu (separators included), in menu order.
    QList<QAction *> items() const;
    bool autoEnable(const QAction *item) const;
    Kind kind(const QAction *item) const;

    // The global accessors of three items.
    static QAction *DateiSchliessen();
    // Its check mark shows Eigenschaften.CheckpointOn (brought up to date with the enabling
    // and after every handler).
    static QAction *MenuFileCheckpoint();
    static QAction *MenuFileUpdate();

    // A new menu bar showing the shared menus, for one window.
    QMenuBar *createMenuBar(QWidget *parent = nullptr);
    // Puts a new menu bar showing the shared menus on the window.
    void installOn(QMainWindow *window);

    // Bindings. A handler takes no arguments and returns false (not handled further).
    using Handler = std::function<bool()>;
    void addApplicationHandler(const QString &name, Handler handler);
    void clearApplicationHandlers();
    bool hasApplicationHandler(const QString &name) const;
    // A window's binding lasts while the window exists.
    void addWindowHandler(QWidget *window, const QString &name, Handler handler);
    bool hasWindowHandler(const QWidget *window, const QString &name) const;
    // The window's Event_EnableMenuItems, run while it is the frontmost window.
    void setEnableMenuItems(QWidget *window, std::function<void()> enabler);
    // A sheet attached to a window (nullptr: none). While the sheet is shown it stands in
    // front of its window: the menus serve the sheet, also when they are chosen from that
    // window's menu bar.
    void setSheet(QWidget *window, QWidget *sheet);

    // Brings every item's enabled state (and the checkpoint's check mark) up to date for the
    // frontmost window (nullptr: no window of the program is in front). The one-argument form
    // remembers the window.
    void updateEnabling(QWidget *frontmost);
    // The same for the window that is active now.
    void updateEnabling();
    QWidget *frontmost() const { return m_frontmost; }

    // Runs the handler bound under the name for the frontmost window (as of the last
    // enabling), else the application's. False when nothing is bound.
    bool dispatch(const QString &name);

    // The control that has the keys: the focus widget, or, while a menu bar or an open menu
    // holds them (Alt, an access key, a menu opened by a click), the control of that window
    // they were taken from. Null where no control of the program has them.
    QWidget *controlWithKeys() const;

Q_SIGNALS:
    // The quit item was chosen (it has no handler of its own; the application quits).
    void quitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Menueleiste1();
    ~Menueleiste1() override;

    // Build one menu each: "Ablage", "Bearbeiten", "Fenster".
    void Untitled1();
    void Untitled2();
    void Untitled3();
    void buildMenu(const MenuSpec &menuSpec);
    // The check marks show the program's state.
    void showState();

    struct WindowBinding
    {
        QHash<QString, Handler> handlers;
        std::function<void()> enabler;
    };
    WindowBinding *bindingFor(const QWidget *window);
    const WindowBinding *bindingFor(const QWidget *window) const;
    WindowBinding &ensureBinding(QWidget *window);

    QList<QMenu *> m_menus;
    QHash<QString, QAction *> m_items;
    QHash<const QAction *, bool> m_autoEnable;
    QHash<const QAction *, Kind> m_kinds;
    QHash<QString, Handler> m_appHandlers;
    QHash<const QWidget *, WindowBinding> m_windowBindings;
    QHash<const QWidget *, QPointer<QWidget>> m_sheets;
    QPointer<QWidget> m_frontmost;
    // The control that last had the keys, not counting menu bars and menus.
    QPointer<QWidget> m_lastControl;
    bool m_updating = false;
};
