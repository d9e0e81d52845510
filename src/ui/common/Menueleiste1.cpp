#include "ui/common/Menueleiste1.h"

#include "state/Eigenschaften.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyleOptionMenuItem>

namespace {

Menueleiste1 *g_bar = nullptr;

using Kind = Menueleiste1::Kind;

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// "Cmd+1" -> Ctrl+1: the command key of the menu tables is the control key here.
QKeySequence shortcutFor(const char *keys)
{
    QString s = QString::fromLatin1(keys);
    if (s.isEmpty())
        return {};
    s.replace(QLatin1String("Cmd+"), QLatin1String("Ctrl+"));
    return QKeySequence(s, QKeySequence::PortableText);
}

// A bar that marks the title the keyboard has chosen. Alt alone gives the bar the keys
// with its first title chosen, and the arrow keys move on from there; the title is then drawn
// as the title of an open menu is, since some styles (Qt's Fusion among them) mark only that.
class MenuBar : public QMenuBar
{
public:
    using QMenuBar::QMenuBar;

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override
    {
        QMenuBar::initStyleOption(option, action);
        if (hasFocus() && option->state.testFlag(QStyle::State_Selected))
            option->state |= QStyle::State_Sunken;
    }
};

} // namespace

const QList<Menueleiste1::MenuSpec> &Menueleiste1::menuSpecs()
{
    static const QList<MenuSpec> tables{
        {"AblageMenu",
         "&Ablage",
         {
             {"AblageUbersichtoffnen", Kind::Item, "Übersicht &anzeigen...", "Cmd+1", true},
             {"MenuFileUpdate", Kind::Item, "Übersicht a&ktualisieren", "", false},
             {"MenuFileMenuClearFoldingArray", Kind::Item, "Übersicht er&neuern", "", true},
             {"MenuFileDetails", Kind::Item, "&Details einblenden...", "Cmd+I", false},
             {"MenuFileCheckpoint", Kind::Item, "&Checkpunkt setzen", "Cmd+S", false},
             {"MenuFileCheckpointReset", Kind::Item, "Checkpoint &zurücksetzen", "Cmd+R", false},
             {"UntitledMenu3", Kind::Separator, "-", "", true},
             {"DateiSchließen", Kind::Item, "&Schließen", "Cmd+W", true},
             {"AppleEinstellungen", Kind::Prefs, "&Einstellungen...", "Cmd+,", true},
             {"AblageBeenden", Kind::Quit, "ProteinSentinel &beenden", "Cmd+Q", true},
         }},
        {"BearbeitenMenu",
         "&Bearbeiten",
         {
             {"BearbeitenWiderrufen", Kind::Item, "&Rückgängig", "Cmd+Z", true},
             {"UntitledMenu2", Kind::Separator, "-", "", true},
             {"BearbeitenAusschneiden", Kind::Item, "&Ausschneiden", "Cmd+X", true},
             {"BearbeitenKopieren", Kind::Item, "&Kopieren", "Cmd+C", true},
             {"BearbeitenEinsetzen", Kind::Item, "&Einfügen", "Cmd+V", true},
             {"BearbeitenLöschen", Kind::Item, "&Löschen", "", true},
             {"UntitledMenu1", Kind::Separator, "-", "", true},
             {"BearbeitenAnsicht", Kind::Item, "&Darstellungsoptionen einblenden...", "Cmd+J", false},
         }},
        {"FensterMenu",
         "&Fenster",
         {
             {"FensterStatistikanzeigen", Kind::Item, "&Statistik anzeigen...", "Cmd+2", true},
             {"UntitledMenu0", Kind::Separator, "-", "", true},
             {"MenuFileNewVersion", Kind::Item, "Auf neue &Version prüfen", "", true},
             {"MenuFilePTSNWebSite", Kind::Item, "ProteinSentinel &Website besuchen", "", true},
             {"MenuFileFah", Kind::Item, "&Folding@Home Website besuchen", "", true},
             {"MenuFileberProteinSentinel", Kind::AppleMenu, "Über &ProteinSentinel...", "", true},
         }},
    };
    return tables;
}

Menueleiste1 &Menueleiste1::instance()
{
    if (!g_bar) {
        g_bar = new Menueleiste1;
        // Dropped while the widgets still exist, at the start of QApplication's end.
        qAddPostRoutine(&Menueleiste1::release);
    }
    return *g_bar;
}

bool Menueleiste1::exists()
{
    return g_bar != nullptr;
}

void Menueleiste1::release()
{
    Menueleiste1 *bar = g_bar;
    g_bar = nullptr;
    delete bar;
}

Menueleiste1::Menueleiste1()
{
    Q_ASSERT_X(qobject_cast<QApplication *>(QCoreApplication::instance()), "Menueleiste1",
               "the menu bar needs a QApplication");
    Untitled1();
    Untitled2();
    Untitled3();
    QCoreApplication::instance()->installEventFilter(this);
}

Menueleiste1::~Menueleiste1()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    qDeleteAll(m_menus);
}

void Menueleiste1::Untitled1()
{
    buildMenu(menuSpecs().at(0));
}
void Menueleiste1::Untitled2()
{
    buildMenu(menuSpecs().at(1));
}
void Menueleiste1::Untitled3()
{
    buildMenu(menuSpecs().at(2));
}

void Menueleiste1::buildMenu(const MenuSpec &menuSpec)
{
    auto *menu = new QMenu(text(menuSpec.text));
    menu->setObjectName(text(menuSpec.name));
    menu->menuAction()->setObjectName(text(menuSpec.name));
    m_menus.append(menu);
    m_items.insert(menu->objectName(), menu->menuAction());
    connect(menu, &QMenu::aboutToShow, this, [this] { updateEnabling(); });

    for (const ItemSpec &row : menuSpec.items) {
        auto *item = new QAction(menu);
        const QString name = text(row.name);
        item->setObjectName(name);
        m_autoEnable.insert(item, row.autoEnable);
        m_kinds.insert(item, row.kind);
        if (row.kind == Kind::Separator) {
            item->setSeparator(true);
        } else {
            item->setText(text(row.text));
            item->setShortcut(shortcutFor(row.shortcut));
            item->setEnabled(false);
            switch (row.kind) {
            case Kind::Prefs:
                item->setMenuRole(QAction::PreferencesRole);
                break;
            case Kind::Quit:
                item->setMenuRole(QAction::QuitRole);
                break;
            case Kind::AppleMenu:
                item->setMenuRole(QAction::AboutRole);
                break;
            default:
                item->setMenuRole(QAction::NoRole);
                break;
            }
        }
        if (row.kind == Kind::Quit) {
            item->setEnabled(true);
            connect(item, &QAction::triggered, this, &Menueleiste1::quitRequested);
        } else if (row.kind != Kind::Separator) {
            connect(item, &QAction::triggered, this, [this, name] {
                dispatch(name);
                // A check mark shows the state the handler left, not the click.
                showState();
            });
        }
        m_items.insert(name, item);
        Child(text(menuSpec.name))->addAction(item);
    }
    // The checkpoint item shows the checkpoint's on/off state in its check mark.
    if (QAction *checkpoint = m_items.value(QStringLiteral("MenuFileCheckpoint")))
        checkpoint->setCheckable(true);
}

QMenu *Menueleiste1::Child(const QString &menuName) const
{
    for (QMenu *menu : m_menus) {
        if (menu->objectName() == menuName)
            return menu;
    }
    return nullptr;
}

QAction *Menueleiste1::_Lookup(const QString &name) const
{
    return m_items.value(name);
}

QList<QAction *> Menueleiste1::items() const
{
    QList<QAction *> all;
    for (QMenu *menu : m_menus)
        all += menu->actions();
    return all;
}

bool Menueleiste1::autoEnable(const QAction *item) const
{
    return m_autoEnable.value(item, false);
}

Menueleiste1::Kind Menueleiste1::kind(const QAction *item) const
{
    return m_kinds.value(item, Kind::Item);
}

QAction *Menueleiste1::DateiSchliessen()
{
    return instance()._Lookup(QStringLiteral("DateiSchließen"));
}
QAction *Menueleiste1::MenuFileCheckpoint()
{
    return instance()._Lookup(QStringLiteral("MenuFileCheckpoint"));
}
QAction *Menueleiste1::MenuFileUpdate()
{
    return instance()._Lookup(QStringLiteral("MenuFileUpdate"));
}

QMenuBar *Menueleiste1::createMenuBar(QWidget *parent)
{
    auto *bar = new MenuBar(parent);
    bar->setObjectName(QStringLiteral("Menueleiste1"));
    // Inside the window on every desktop, so that it shows the same menus everywhere.
    bar->setNativeMenuBar(false);
    for (QMenu *menu : m_menus)
        bar->addMenu(menu);
    return bar;
}

void Menueleiste1::installOn(QMainWindow *window)
{
    window->setMenuBar(createMenuBar(window));
}

void Menueleiste1::addApplicationHandler(const QString &name, Handler handler)
{
    m_appHandlers.insert(name, std::move(handler));
}

void Menueleiste1::clearApplicationHandlers()
{
    m_appHandlers.clear();
}

bool Menueleiste1::hasApplicationHandler(const QString &name) const
{
    return m_appHandlers.contains(name);
}

Menueleiste1::WindowBinding *Menueleiste1::bindingFor(const QWidget *window)
{
    auto it = m_windowBindings.find(window);
    return it == m_windowBindings.end() ? nullptr : &it.value();
}

const Menueleiste1::WindowBinding *Menueleiste1::bindingFor(const QWidget *window) const
{
    auto it = m_windowBindings.constFind(window);
    return it == m_windowBindings.constEnd() ? nullptr : &it.value();
}

Menueleiste1::WindowBinding &Menueleiste1::ensureBinding(QWidget *window)
{
    if (!m_windowBindings.contains(window)) {
        connect(window, &QObject::destroyed, this, [this, window] { m_windowBindings.remove(window); });
    }
    return m_windowBindings[window];
}

void Menueleiste1::addWindowHandler(QWidget *window, const QString &name, Handler handler)
{
    ensureBinding(window).handlers.insert(name, std::move(handler));
}

bool Menueleiste1::hasWindowHandler(const QWidget *window, const QString &name) const
{
    const WindowBinding *binding = window ? bindingFor(window) : nullptr;
    return binding && binding->handlers.contains(name);
}

void Menueleiste1::setEnableMenuItems(QWidget *window, std::function<void()> enabler)
{
    ensureBinding(window).enabler = std::move(enabler);
}

void Menueleiste1::setSheet(QWidget *window, QWidget *sheet)
{
    if (sheet)
        m_sheets.insert(window, sheet);
    else
        m_sheets.remove(window);
}

void Menueleiste1::updateEnabling(QWidget *frontmost)
{
    if (m_updating)
        return;
    m_updating = true;
    QWidget *window = frontmost ? frontmost->window() : nullptr;
    const QPointer<QWidget> sheet = m_sheets.value(window);
    m_frontmost = sheet && sheet->isVisible() ? sheet.data() : window;
    QWidget *front = m_frontmost;
    showState();

    const QList<QAction *> all = items();
    for (QAction *item : all) {
        if (!item->isSeparator())
            item->setEnabled(false);
    }
    if (front) {
        // Copy: the enabler may not change the bindings, but stay safe if it does.
        const WindowBinding *binding = bindingFor(front);
        if (binding && binding->enabler) {
            const std::function<void()> enabler = binding->enabler;
            enabler();
        }
    }
    for (QAction *item : all) {
        if (item->isSeparator())
            continue;
        const Kind k = kind(item);
        if (k == Kind::Quit) {
            item->setEnabled(true);
            continue;
        }
        if (autoEnable(item) &&
            (hasWindowHandler(front, item->objectName()) || hasApplicationHandler(item->objectName())))
            item->setEnabled(true);
    }
    m_updating = false;
}

void Menueleiste1::showState()
{
    if (QAction *checkpoint = _Lookup(QStringLiteral("MenuFileCheckpoint")))
        checkpoint->setChecked(Eigenschaften.CheckpointOn);
}

void Menueleiste1::updateEnabling()
{
    updateEnabling(QApplication::activeWindow());
}

bool Menueleiste1::dispatch(const QString &name)
{
    QWidget *front = m_frontmost;
    if (front) {
        if (const WindowBinding *binding = bindingFor(front)) {
            auto it = binding->handlers.constFind(name);
            if (it != binding->handlers.constEnd()) {
                const Handler handler = it.value(); // the window may go away while it runs
                handler();
                return true;
            }
        }
    }
    auto it = m_appHandlers.constFind(name);
    if (it != m_appHandlers.constEnd()) {
        const Handler handler = it.value();
        handler();
        return true;
    }
    return false;
}

namespace {

// A menu bar, or a control of a menu (a pop-up window): what holds the keys while the menus
// are used.
bool isMenuControl(const QWidget *widget)
{
    return qobject_cast<const QMenuBar *>(widget) || widget->window()->windowType() == Qt::Popup;
}

} // namespace

QWidget *Menueleiste1::controlWithKeys() const
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !isMenuControl(focus))
        return focus;
    // The bar holds the keys of its window; an open menu those of the active window.
    const QWidget *window = qobject_cast<QMenuBar *>(focus) ? focus->window() : QApplication::activeWindow();
    return m_lastControl && m_lastControl->window() == window ? m_lastControl.data() : nullptr;
}

bool Menueleiste1::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // A key press is about to be matched against the shortcuts: bring the items up to date
        // for the window in front first, as the menus do before they open.
        updateEnabling();
        break;
    case QEvent::FocusIn:
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && !isMenuControl(widget))
            m_lastControl = widget;
        break;
    case QEvent::Shortcut:
        // A title's access key while the bar has the keys (another title marked): Qt's bar
        // would note itself as the control to give the keys back to, and keep them once the
        // menus are done. The control it took them from has them again first, so the bar takes
        // them from that control, as from the keys' first visit.
        if (auto *bar = qobject_cast<QMenuBar *>(watched); bar && bar->hasFocus()) {
            if (QWidget *control = m_lastControl;
                control && control->window() == bar->window() && control->isVisible() && control->isEnabled())
                control->setFocus(Qt::MenuBarFocusReason);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
