#pragma once

#include "platform/Volumes.h"
#include "ui/settings/LocalClientRules.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class CatSearchKlasse;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Page 1 of the settings window: this computer's local clients. It shows the local
// clients table (ListBox1) and the client.cfg paths that were missing at start
// (ListBoxNAClients), adds a client from a folder chosen in a dialog, removes a local client
// or a missing path, and searches a mounted volume for client folders.
//
// The page changes LocalClientsArray and PrefLocalClientsArrayUnavailableClients itself (on
// the GUI thread only); what needs the rest of the program it asks for by its signals.
class SettingsClientsPage : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsClientsPage(QWidget *parent = nullptr);
    ~SettingsClientsPage() override;

    // The stripe colour of the even rows of both lists (&hE3ECF7).
    static constexpr unsigned StripeColor = 0xE3ECF7;

    // Controls (all in this page; the search and adding controls in GroupBoxAddClient).
    QTreeWidget *ListBox1 = nullptr;         // "ID", "Benutzername", "Gruppe", "Pfad"
    QTreeWidget *ListBoxNAClients = nullptr; // "Momentan nicht vorhandene Clients"
    QGroupBox *GroupBoxAddClient = nullptr;  // "Einen neuen Client hinzufügen:"
    QComboBox *VolumePopupMenu = nullptr;
    QPushButton *PushButtonSearch = nullptr;     // "Durchsuchen"
    QPushButton *PushButtonStopSearch = nullptr; // "Abbrechen", over PushButtonSearch while searching
    QWidget *ChasingArrows1 = nullptr;           // busy indicator, shown while searching
    QFrame *Separator2 = nullptr;
    QPushButton *PushButtonAdd = nullptr; // "Manuell Auswählen..."
    QFrame *Separator1 = nullptr;
    QLabel *StaticText1 = nullptr;           // "Den ausgewählten Client"
    QPushButton *PushButtonRemove = nullptr; // "Entfernen"

    // The mounted volumes in the order of VolumePopupMenu's items, and the volume watch's
    // last look at them.
    QList<VolumeInfo> VolumeList;
    int TheVolumeCount = 0;
    // The volume chosen for a search (kept when the menu is rebuilt).
    std::optional<VolumeInfo> TheSelectedVolume;
    // A stop of the running search was asked for.
    bool CancelSearch = false;

    // The window's open steps for this page: both lists, the volume menu and its count.
    void Event_Open();
    // Refills both lists from the tables; no row is selected afterwards.
    void ReadArray();
    // Rebuilds the volume menu and VolumeList from the mounted volumes; nothing is chosen.
    void BuildVolumeMenu();
    // The volume watch (the window's TimerCheckNewVolumes, every second): rebuilds the menu
    // when the mounted volumes changed.
    void TimerCheckNewVolumes_Action();
    // Starts a search of TheSelectedVolume.
    void StartCatSearch();
    // True from the start of a search until its controls are back in their idle state.
    bool searchRunning() const;

    void PushButtonAdd_Action();
    void PushButtonRemove_Action();
    void PushButtonSearch_Action();
    void PushButtonStopSearch_Action();
    // Escape in the window: presses the stop button while it is shown (it is the window's
    // cancel button, whichever page is shown). False when no search runs.
    bool pressStopButton();

Q_SIGNALS:
    // The status of every local client should be sent now and the send period start
    // again: after a client was added and at the end of every search.
    void sendNowRequested();
    // A local client was removed: the all-clients table should be emptied, every instance
    // asked for its status, this computer's status sent now and the send period restarted.
    void localClientRemoved();
    // A search went through a whole volume without finding any client.cfg (the alert).
    void alertSounded();

private:
    void ListBox1_Change();
    void ListBoxNAClients_Change();
    void VolumePopupMenu_Change(int index);
    void setSearchState(bool on);
    void CatSearch_Found(const QString &configPath);
    void CatSearch_Finished(int end);
    // ListBox1's item for row r of LocalClientsArray.
    QTreeWidgetItem *localClientItem(int r) const;
    // Widens the "ID" column where an ID of the rows from firstRow on would not show whole
    // (never narrows it).
    void fitIdColumn(int firstRow);

    QPointer<CatSearchKlasse> m_search;
    // The listed clients as the running search checks its matches against them.
    LocalClientRules::ListedClients m_listed;
    bool m_foundAny = false;
};
