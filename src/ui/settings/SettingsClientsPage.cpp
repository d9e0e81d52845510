/*
 * Builds and runs the local-clients settings page. The constructor places every control at a fixed
 * position and connects it to the page's handlers, and Event_Open fills both lists and the volume
 * menu. ReadArray rebuilds both lists from Eigenschaften.LocalClientsArray and the
 * unavailable-clients list, and stores each row's full config path in its item so that removal can
 * check the shown row against the table row at the same index. A volume search runs through a
 * CatSearchKlasse held in m_search. StartCatSearch creates it, CatSearch_Found appends each
 * accepted config as one row without a rebuild, and CatSearch_Finished releases it and returns the
 * controls to idle.
 */
#include "ui/settings/SettingsClientsPage.h"

#include "platform/FileNames.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "state/Eigenschaften.h"
#include "state/Prefs.h"
#include "ui/common/FolderDialog.h"
#include "ui/common/WindowKeys.h"
#include "ui/settings/CatSearchKlasse.h"
#include "ui/settings/LocalClientRules.h"
#include "ui/settings/PlacedControls.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

// The page's fixed size; every control below is placed in absolute coordinates inside it.
constexpr int PageWidth = 470;
constexpr int PageHeight = 400;
// Item data role on column 0 that keeps the full config path, because the "Pfad" column shows only
// a display name; removal compares against it.
constexpr int PathRole = Qt::UserRole;

using PlacedControls::button;

QFrame *separator(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QString::fromUtf8(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(geometry);
    return line;
}

// A read-only table with single-row selection and no tree decoration, so the QTreeWidget acts as a
// flat list whose row index equals the top-level item index, which selectedRow and the removal
// rely on.
QTreeWidget *list(QWidget *parent, const char *name, const QStringList &headings, const QRect &geometry)
{
    auto *l = new QTreeWidget(parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setColumnCount(int(headings.size()));
    l->setHeaderLabels(headings);
    l->setRootIsDecorated(false);
    l->setItemsExpandable(false);
    l->setUniformRowHeights(true);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setAllColumnsShowFocus(true);
    // The rows keep the table's order: a click on a heading sorts nothing.
    l->setSortingEnabled(false);
    l->header()->setSectionsClickable(false);
    // A fixed column order keeps the column indices used below for widths and alignment valid.
    l->header()->setSectionsMovable(false);
    l->setGeometry(geometry);
    // The keys are seen (a frame while the list has them, also when it is empty), and the first
    // arrow key selects a row.
    frameWhileFocused(l, QString::fromUtf8(name) + QStringLiteral("FocusFrame"));
    selectRowsByKeys(l);
    return l;
}

// Rows 0, 2, 4, ... tinted, rows 1, 3, 5, ... white; the selection is drawn over it.
void stripe(QTreeWidgetItem *item, int row)
{
    const QColor colour = row % 2 == 0 ? QColor::fromRgb(SettingsClientsPage::StripeColor) : QColor(Qt::white);
    for (int c = 0; c < item->columnCount(); ++c)
        item->setBackground(c, colour);
}

// The index of the selected top-level row, or -1 when nothing is selected; single selection allows
// at most one selected item.
int selectedRow(const QTreeWidget *list)
{
    const QList<QTreeWidgetItem *> items = list->selectedItems();
    return items.isEmpty() ? -1 : list->indexOfTopLevelItem(items.constFirst());
}

// The folder the dialog starts in: "Folding@home" beside the preferences folder, or that
// parent folder when it has none.
QString initialFolder()
{
    // absolutePath of the preferences folder's path gives the folder that contains it.
    const QString parent = QFileInfo(Paths::preferencesFolder()).absolutePath();
    const QString fah = QDir(parent).filePath(QStringLiteral("Folding@home"));
    return QFileInfo(fah).isDir() ? fah : parent;
}

} // namespace

// Every control has the page or its group box as parent, so Qt deletes them with the page; the
// search and remove buttons start disabled until a volume or a row is chosen.
SettingsClientsPage::SettingsClientsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Page1"));
    resize(PageWidth, PageHeight);

    ListBox1 =
        list(this, "ListBox1",
             {QStringLiteral("ID"), QStringLiteral("Benutzername"), QStringLiteral("Gruppe"), QStringLiteral("Pfad")},
             QRect(10, 10, 450, 100));
    // ListBox1_Open: column widths "20,,60,250" (the second column takes the rest), all
    // columns resizable by the user.
    QHeaderView *header = ListBox1->header();
    // Columns 0, 2 and 3 take 20, 60 and 250 pixels, and column 1 stretches over the rest of the
    // 450-pixel view: roughly 450 − 330 = 120, less the frame and any scroll bar.
    header->setMinimumSectionSize(20);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->resizeSection(0, 20);
    header->resizeSection(2, 60);
    header->resizeSection(3, 250);

    ListBoxNAClients =
        list(this, "ListBoxNAClients", {QStringLiteral("Momentan nicht vorhandene Clients")}, QRect(10, 115, 450, 62));
    // The single column fills the list's width and the user cannot resize it.
    ListBoxNAClients->header()->setSectionResizeMode(QHeaderView::Fixed);
    ListBoxNAClients->header()->setStretchLastSection(true);

    GroupBoxAddClient = new QGroupBox(QStringLiteral("Einen neuen Client hinzufügen:"), this);
    GroupBoxAddClient->setObjectName(QStringLiteral("GroupBoxAddClient"));
    GroupBoxAddClient->setGeometry(10, 185, 450, 140);

    VolumePopupMenu = new QComboBox(GroupBoxAddClient);
    VolumePopupMenu->setObjectName(QStringLiteral("VolumePopupMenu"));
    VolumePopupMenu->setToolTip(
        QStringLiteral("Wählen Sie das Volume, welches nach Folding@Home Informationen durchsucht werden soll."));
    // The menu is at least 22 pixels high, or higher when the style's size hint asks for more.
    VolumePopupMenu->setGeometry(15, 27, 255, std::max(22, VolumePopupMenu->sizeHint().height()));

    PushButtonSearch =
        button(GroupBoxAddClient, "PushButtonSearch", QStringLiteral("Durchsuchen"), QRect(280, 28, 120, 20));
    PushButtonSearch->setEnabled(false);
    // PushButtonStopSearch_Open: at the search button's place, covering it while shown.
    PushButtonStopSearch =
        button(GroupBoxAddClient, "PushButtonStopSearch", QStringLiteral("Abbrechen"), QRect(280, 28, 120, 20));
    // Takes the search button's final geometry, which button() may have made taller, so the stop
    // button covers it exactly.
    PushButtonStopSearch->setGeometry(PushButtonSearch->geometry());
    PushButtonStopSearch->hide();

    auto *busy = new QProgressBar(GroupBoxAddClient);
    busy->setObjectName(QStringLiteral("ChasingArrows1"));
    // A range of 0 to 0 makes QProgressBar show a moving busy indicator with no value.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setGeometry(408, 30, 28, 16);
    busy->hide();
    ChasingArrows1 = busy;

    Separator2 = separator(GroupBoxAddClient, "Separator2", QRect(15, 60, 420, 2));
    PushButtonAdd =
        button(GroupBoxAddClient, "PushButtonAdd", QStringLiteral("Manuell Auswählen..."), QRect(15, 71, 160, 20));
    Separator1 = separator(GroupBoxAddClient, "Separator1", QRect(15, 100, 420, 2));
    StaticText1 = new QLabel(QStringLiteral("Den ausgewählten Client"), GroupBoxAddClient);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setTextFormat(Qt::PlainText);
    StaticText1->setGeometry(15, 110, 250, 20);
    PushButtonRemove =
        button(GroupBoxAddClient, "PushButtonRemove", QStringLiteral("Entfernen"), QRect(280, 110, 120, 20));
    PushButtonRemove->setEnabled(false);

    connect(ListBox1, &QTreeWidget::itemSelectionChanged, this, &SettingsClientsPage::ListBox1_Change);
    connect(ListBoxNAClients, &QTreeWidget::itemSelectionChanged, this, &SettingsClientsPage::ListBoxNAClients_Change);
    // currentIndexChanged passes the new index, which VolumePopupMenu_Change checks against
    // VolumeList.
    connect(VolumePopupMenu, &QComboBox::currentIndexChanged, this, &SettingsClientsPage::VolumePopupMenu_Change);
    connect(PushButtonAdd, &QPushButton::clicked, this, &SettingsClientsPage::PushButtonAdd_Action);
    connect(PushButtonRemove, &QPushButton::clicked, this, &SettingsClientsPage::PushButtonRemove_Action);
    connect(PushButtonSearch, &QPushButton::clicked, this, &SettingsClientsPage::PushButtonSearch_Action);
    connect(PushButtonStopSearch, &QPushButton::clicked, this, &SettingsClientsPage::PushButtonStopSearch_Action);
}

// m_search is a QPointer, so it is null once the search object has been deleted, and the delete
// then does nothing.
SettingsClientsPage::~SettingsClientsPage()
{
    // A search still under way ends with the page; CatSearchKlasse waits for its worker.
    delete m_search;
}

// CatSearch_Found drops matches while CancelSearch is set, so the flag is reset first.
// TheVolumeCount is taken after the menu is built so that the volume watch compares against this
// same list.
void SettingsClientsPage::Event_Open()
{
    CancelSearch = false;
    ReadArray();
    BuildVolumeMenu();
    TheVolumeCount = int(VolumeList.size());
}

// ---- the two lists ----

QTreeWidgetItem *SettingsClientsPage::localClientItem(int r) const
{
    const TextTable &local = Eigenschaften.LocalClientsArray;
    // Cells come from table row r; the path column shows a display name, and the full path is kept
    // under PathRole.
    auto *item = new QTreeWidgetItem(QStringList{local.cell(r, LcaMachineID), local.cell(r, LcaUserName),
                                                 local.cell(r, LcaTeamNumber),
                                                 FileNames::displayName(local.cell(r, LcaConfigPath))});
    item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(2, Qt::AlignHCenter | Qt::AlignVCenter);
    item->setData(0, PathRole, local.cell(r, LcaConfigPath));
    // Striped by table row, so rows appended during a search carry on the alternation.
    stripe(item, r);
    return item;
}

void SettingsClientsPage::fitIdColumn(int firstRow)
{
    // Takes the widest size hint among the ID cells from firstRow on. For example, with the
    // section at 20 and hints of 18 and 35, the column widens to 35; if every hint is 20 or less,
    // the column stays as it is.
    int needed = 0;
    for (int r = firstRow; r < ListBox1->topLevelItemCount(); ++r)
        needed = std::max(needed, ListBox1->sizeHintForIndex(ListBox1->model()->index(r, 0)).width());
    if (needed > ListBox1->header()->sectionSize(0))
        ListBox1->header()->resizeSection(0, needed);
}

void SettingsClientsPage::ReadArray()
{
    const TextTable &local = Eigenschaften.LocalClientsArray;
    // Both lists are cleared, and their items are then gathered and added in one call per list.
    ListBox1->clear();
    QList<QTreeWidgetItem *> rows;
    for (int r = 0; r < local.rowCount(); ++r)
        rows.append(localClientItem(r));
    ListBox1->addTopLevelItems(rows);
    // Every row is measured because the list was rebuilt; a column already wider is kept.
    fitIdColumn(0);

    const SpareList &missing = Eigenschaften.PrefLocalClientsArrayUnavailableClients;
    ListBoxNAClients->clear();
    rows.clear();
    for (int k = 0; k < missing.count(); ++k) {
        auto *item = new QTreeWidgetItem(QStringList{FileNames::displayName(missing.at(k))});
        item->setData(0, PathRole, missing.at(k));
        stripe(item, k);
        rows.append(item);
    }
    ListBoxNAClients->addTopLevelItems(rows);
    // Nothing is selected after the refill, so removal stays off until the user selects a row
    // again.
    PushButtonRemove->setEnabled(false);
}

// Selecting in one list clears the other's selection, so that "Entfernen" removes what the
// user selected last.
void SettingsClientsPage::ListBox1_Change()
{
    const bool selected = selectedRow(ListBox1) >= 0;
    if (selected) {
        // Blocking the other list's signals stops its own change handler from running, which would
        // otherwise disable the remove button that this selection enables.
        const QSignalBlocker blocker(ListBoxNAClients);
        ListBoxNAClients->clearSelection();
    }
    PushButtonRemove->setEnabled(selected);
}

void SettingsClientsPage::ListBoxNAClients_Change()
{
    const bool selected = selectedRow(ListBoxNAClients) >= 0;
    if (selected) {
        const QSignalBlocker blocker(ListBox1);
        ListBox1->clearSelection();
    }
    PushButtonRemove->setEnabled(selected);
}

// ---- adding and removing ----

void SettingsClientsPage::PushButtonAdd_Action()
{
    FolderDialog::Request request;
    request.prompt = QStringLiteral("Bitte wählen Sie das Folding@Home Verzeichniss.");
    request.acceptLabel = QStringLiteral("Wählen");
    request.cancelLabel = QStringLiteral("Abbrechen");
    request.initialFolder = initialFolder();
    const QString folder = FolderDialog::choose(window(), request);
    // An empty result ends the action with nothing changed.
    if (folder.isEmpty())
        return;

    // The chosen folder is turned into its config path and checked against the listed clients; any
    // result other than Ok shows that result's message and adds nothing.
    const QString configPath = LocalClientRules::configPathForFolder(folder);
    QString text;
    const LocalClientRules::AddCheck check =
        LocalClientRules::checkManualAdd(Eigenschaften.LocalClientsArray, configPath, &text);
    if (check != LocalClientRules::AddCheck::Ok) {
        MessageBox::showText(LocalClientRules::messageFor(check));
        return;
    }
    // The row is built from the text that the check filled in. The list is then refilled, and a
    // send of every client's status is requested.
    Prefs::addLocalClientFromConfig(Eigenschaften.LocalClientsArray, configPath, text);
    ReadArray();
    Q_EMIT sendNowRequested();
}

void SettingsClientsPage::PushButtonRemove_Action()
{
    // A selection in ListBox1 is handled first; the selection handlers keep at most one of the two
    // lists selected.
    if (const int k = selectedRow(ListBox1); k >= 0) {
        TextTable &local = Eigenschaften.LocalClientsArray;
        // The list shows the table's rows in order; a row that is no longer the one shown
        // is not removed.
        const QString shown = ListBox1->topLevelItem(k)->data(0, PathRole).toString();
        // On a mismatch or a failed removeRow, the list is refilled to show the table as it is,
        // and no signal is sent.
        if (local.cell(k, LcaConfigPath) != shown || !local.removeRow(k)) {
            ReadArray();
            return;
        }
        ReadArray();
        Q_EMIT localClientRemoved();
    } else if (const int n = selectedRow(ListBoxNAClients); n >= 0) {
        SpareList &missing = Eigenschaften.PrefLocalClientsArrayUnavailableClients;
        const QString shown = ListBoxNAClients->topLevelItem(n)->data(0, PathRole).toString();
        // The missing path is removed only while it still matches the shown item; the list is
        // refilled either way.
        if (missing.at(n) == shown)
            missing.removeAt(n);
        ReadArray();
    }
}

// ---- the volume menu ----

void SettingsClientsPage::BuildVolumeMenu()
{
    {
        // Signals are blocked while the menu is refilled so that clear and addItem do not call
        // VolumePopupMenu_Change for each change; the handler is called once afterwards with -1.
        const QSignalBlocker blocker(VolumePopupMenu);
        VolumePopupMenu->clear();
        VolumeList.clear();
        for (const VolumeInfo &volume : Volumes::mounted()) {
            VolumeList.append(volume);
            VolumePopupMenu->addItem(Volumes::menuText(volume));
        }
        // Index -1 leaves nothing chosen, so the search button starts disabled.
        VolumePopupMenu->setCurrentIndex(-1);
    }
    VolumePopupMenu_Change(-1);
}

void SettingsClientsPage::TimerCheckNewVolumes_Action()
{
    const QList<VolumeInfo> now = Volumes::mounted();
    // Nothing is rebuilt while the mounted volumes equal the last list, so the user's choice in
    // the menu survives the repeated checks.
    if (int(now.size()) == TheVolumeCount && now == VolumeList)
        return;
    BuildVolumeMenu();
    TheVolumeCount = int(VolumeList.size());
}

void SettingsClientsPage::VolumePopupMenu_Change(int index)
{
    // Index -1 (nothing chosen or menu cleared), or any index outside VolumeList, disables the
    // search; TheSelectedVolume keeps its last value.
    if (index < 0 || index >= VolumeList.size()) {
        PushButtonSearch->setEnabled(false);
        return;
    }
    TheSelectedVolume = VolumeList.at(index);
    PushButtonSearch->setEnabled(true);
}

// ---- the volume search ----

void SettingsClientsPage::PushButtonSearch_Action()
{
    StartCatSearch();
}

void SettingsClientsPage::PushButtonStopSearch_Action()
{
    // The flag makes CatSearch_Found ignore matches that still arrive; requestStop asks the search
    // to end, and its finished signal is what resets the controls.
    CancelSearch = true;
    if (m_search)
        m_search->requestStop();
}

bool SettingsClientsPage::pressStopButton()
{
    if (PushButtonStopSearch->isHidden())
        return false;
    // click() emits clicked, so PushButtonStopSearch_Action runs just as it would on a mouse
    // press.
    PushButtonStopSearch->click();
    return true;
}

bool SettingsClientsPage::searchRunning() const
{
    // The busy indicator is visible exactly while setSearchState(true) is in effect, so its
    // visibility stands for the search state.
    return !ChasingArrows1->isHidden();
}

void SettingsClientsPage::setSearchState(bool on)
{
    // All four controls switch together; the volume menu is locked so the chosen volume cannot
    // change during a search.
    ChasingArrows1->setVisible(on);
    PushButtonStopSearch->setVisible(on);
    PushButtonSearch->setVisible(!on);
    VolumePopupMenu->setEnabled(!on);
}

void SettingsClientsPage::StartCatSearch()
{
    if (m_search)
        return; // one search at a time
    // The controls switch to the search state before the volume check and switch back if the check
    // fails.
    setSearchState(true);
    // With no volume chosen, the menu is rebuilt and the user is asked to choose again.
    if (!TheSelectedVolume) {
        BuildVolumeMenu();
        MessageBox::showText(
            QStringLiteral("Das aufgewählte Laufwerk ist nicht verfügbar. Bitte wählen Sie erneut aus der Liste."));
        setSearchState(false);
        return;
    }
    m_foundAny = false;
    // The listed clients are looked at afresh for every search: a client.cfg rewritten since
    // the last one is another file under the same name.
    m_listed = {};
    // The search object has the page as parent and is kept in m_search, which blocks a second
    // StartCatSearch until CatSearch_Finished clears it.
    m_search = new CatSearchKlasse(TheSelectedVolume->rootPath, this);
    connect(m_search, &CatSearchKlasse::found, this, &SettingsClientsPage::CatSearch_Found);
    connect(m_search, &CatSearchKlasse::finished, this,
            [this](CatSearchKlasse::End end) { CatSearch_Finished(int(end)); });
    m_search->start();
}

// A client.cfg found: added at once when it is new, readable and holds the three keys;
// passed over without a message otherwise.
void SettingsClientsPage::CatSearch_Found(const QString &configPath)
{
    // Matches that arrive after a stop are ignored and do not count as found.
    if (CancelSearch)
        return;
    // Set before the acceptance check, so a config that is found but rejected still keeps the
    // no-client alert from sounding.
    m_foundAny = true;
    TextTable &local = Eigenschaften.LocalClientsArray;
    m_listed.follow(local);
    QString text;
    if (!LocalClientRules::acceptFoundConfig(m_listed, configPath, &text))
        return;
    Prefs::addLocalClientFromConfig(local, configPath, text);
    // The new row joins the list, which shows every row before it already.
    const int row = local.rowCount() - 1;
    ListBox1->addTopLevelItem(localClientItem(row));
    // Only the new row is measured for the ID column.
    fitIdColumn(row);
}

void SettingsClientsPage::CatSearch_Finished(int end)
{
    if (m_search) {
        // deleteLater rather than delete, because this runs from a signal of the search object
        // itself.
        m_search->deleteLater();
        m_search = nullptr;
    }
    // An unsearchable volume shows a message and returns without the send request that every other
    // end makes.
    if (CatSearchKlasse::End(end) == CatSearchKlasse::End::NotSearchable) {
        MessageBox::showText(QStringLiteral("Konnte das angegebene Laufwerk nicht durchsuchen."));
        CancelSearch = false;
        setSearchState(false);
        return;
    }
    // The whole volume searched and not one client.cfg on it.
    if (CatSearchKlasse::End(end) == CatSearchKlasse::End::Complete && !m_foundAny) {
        QApplication::beep();
        Q_EMIT alertSounded();
    }
    // Every other end, whether complete or stopped, resets the flag and the controls and asks for
    // a send.
    CancelSearch = false;
    setSearchState(false);
    Q_EMIT sendNowRequested();
}
