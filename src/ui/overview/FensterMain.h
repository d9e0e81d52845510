#pragma once

#include "ui/common/SingleWindow.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

class QTreeView;
class QLabel;
class ClientListController;

// The main window: the list of every client of the network with its status line.
// The window shell (frame, menus, transparency, close rules) lives in FensterMain.cpp;
// building, sorting and painting the list live in FensterMainList.cpp and ClientList*.
class FensterMain : public QMainWindow, public SingleWindow<FensterMain>
{
    Q_OBJECT
public:
    // The single instance: the open main window, or a new one (opened visible).
    static FensterMain *instance();

    ~FensterMain() override;

    // The visible client list and the status line below it.
    QTreeView *ListBox1 = nullptr;
    QLabel *StatusLine = nullptr;

    // Rebuilds the list from FoldingClientArray at once (FensterMainList.cpp).
    void Update_ListBox();
    // These rows of FoldingClientArray were merged: the list follows them alone, at a
    // bounded rate (FensterMainList.cpp). With no rows named, the list follows what time
    // changed (rows turned stale, remaining times): the same list as a rebuild, at the cost
    // of what changed.
    void clientRowsChanged(const QList<int> &rows);
    void Update_ListBoxHeader();
    void UpdateColumnWidthsArray();

    // The visible list's sort, as stored in PrefMainSortedColumn / PrefMainSortDirection.
    int sortedColumn() const;
    int sortDirection() const;
    void setSort(int column, int direction);

    // The client list (rows, sort, selection, the drawer's room); nullptr while the
    // window is being torn down.
    ClientListController *clientList() const { return m_list; }

protected:
    explicit FensterMain(QWidget *parent = nullptr);
    // Sets up ListBox1's model, delegate and header (FensterMainList.cpp).
    void setupClientList();
    // Drops the list's state when the window closes (FensterMainList.cpp).
    void teardownClientList();

    ClientListController *m_list = nullptr;
};
