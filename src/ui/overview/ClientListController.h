#pragma once

#include "ui/common/ClientListRules.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <optional>
#include <vector>

class ClientListDelegate;
class ClientListModel;
class ClientListStatusLine;
class ClientListView;
class QToolButton;
class QWidget;

// The main window's client list: builds the hidden data list from FoldingClientArray,
// sorts it, shows the enabled columns in ListBox1, writes the status line and keeps the
// column widths and the sort. It also places the processor-history drawer's disclosure
// triangle and the room the drawer opens into.
//
// Sort state: PrefListBoxSortedColumn (a data column) and PrefListBoxSortDirection (code:
// 1 descending, anything else ascending) decide the row order; the heading shows the
// same column and direction whenever that data column is visible, so both always agree.
class ClientListController : public QObject
{
    Q_OBJECT
public:
    // How much taller the window is while the processor-history drawer is open (0 when closed).
    int drawerGrowth() const { return m_drawerGrowth; }
    // Builds the list, the status line, the triangle and the drawer room inside `host`
    // (which gets a layout of its own).
    explicit ClientListController(QWidget *host);
    ~ClientListController() override;

    ClientListView *view() const { return m_view; }
    ClientListModel *model() const { return m_model; }
    ClientListStatusLine *statusLine() const { return m_statusLine; }
    QToolButton *disclosureTriangle() const { return m_triangle; }
    // The widget the processor-history drawer is placed in (empty while it is closed).
    QWidget *drawerHost() const { return m_drawerHost; }

    // Update_ListBox: rebuilds the rows at once (rules, sort, model, status line) and
    // keeps the selection on the same client.
    void rebuild();
    // One rebuild in the next event-loop pass, however often it is asked for before.
    void scheduleRebuild();
    bool rebuildScheduled() const { return m_rebuildScheduled; }

    // These rows of FoldingClientArray were written (by the exchange's merge): the list
    // follows them, and the rows time has made stale since, without a rebuild. What is shown
    // is brought up to date at most every RowUpdateIntervalMs, however many rows come in; the
    // result is the same as a rebuild at that moment.
    void rowsChanged(const QList<int> &rows);
    static constexpr int RowUpdateIntervalMs = 250;
    bool rowUpdatePending() const { return m_rowUpdateTimer.isActive(); }
    // How many times changed rows were brought in (for tests and the benchmark).
    int rowUpdateCount() const { return m_rowUpdateCount; }
    // Update_ListBoxHeader: the columns, headings, widths and sort indicator from the
    // current preferences; the current widths are kept first, so nothing the user
    // dragged is lost. The same columns again leave the columns in place; other columns
    // keep the selection on the same client, as a rebuild does.
    void rebuildHeader();
    // UpdateColumnWidthsArray: the visible columns' widths into the saved widths.
    void saveColumnWidths();

    // The heading's sort: the visible column (-1 when no visible column carries the
    // sort) and its direction code.
    int sortedColumn() const;
    int sortDirection() const;
    // Shows the sort on visible column `column` (at most the last one; negative: keep
    // the current sort) and sorts the rows by it.
    void setSort(int column, int direction);

    // The FoldingClientArray row of a visible row, or -1 when that row no longer holds
    // the client shown (the table was cleared or refilled since the last rebuild).
    int arrayRowForRow(int row) const;
    // The same for the selected row (-1: nothing selected).
    int selectedArrayRow() const;
    int selectedRow() const;

    // The list's state under the names the rest of the program knows.
    QString StatusTextString;
    QList<int> ListBoxColumnArray; // visible column -> data column
    int ProgressColumnNumber = 0;  // visible column of the progress bar

    // How many rebuilds ran (for tests and the benchmark).
    int rebuildCount() const { return m_rebuildCount; }

Q_SIGNALS:
    void rebuilt();

private:
    void onSortIndicatorChanged(int section, Qt::SortOrder order);
    void onSectionResized(int section, int oldSize, int newSize);
    void applySortIndicator();
    void setIndicator(int section, Qt::SortOrder order);
    void onTriangleToggled(bool open);
    void closeDrawerRoom();
    ClientListRules::BuildContext makeContext();
    void applyChangedRows();
    // Whether the list shows columns, those the flags turn on: then its rows can be followed.
    bool showsEnabledColumns() const;
    // The rows in the order of the current sort preferences.
    void sortRows();
    void showStatus(const ClientListRules::BuildContext &context);
    // The client of the selected row: its machine ID and sender ID, or its address for a
    // client without a sender ID (layout "1.0").
    struct PickedClient
    {
        QString machine;
        QString sender;
        QString address;
    };
    std::optional<PickedClient> pickedClient() const;
    // Selects that client's row (its current one), or nothing when it is not listed.
    void selectClient(const std::optional<PickedClient> &picked);
    void repaintRemainingTimes(qint64 now);

    ClientListView *m_view = nullptr;
    ClientListModel *m_model = nullptr;
    ClientListDelegate *m_delegate = nullptr;
    ClientListStatusLine *m_statusLine = nullptr;
    QToolButton *m_triangle = nullptr;
    QWidget *m_drawerHost = nullptr;
    QWidget *m_host = nullptr;
    ClientListRules::DateTextCache m_dates;
    ClientListRules::BuildCache m_rowCache;
    bool m_settingIndicator = false;
    bool m_rebuildScheduled = false;
    int m_rebuildCount = 0;
    // Rows written since the list last followed the table.
    std::vector<int> m_changedRows;
    QTimer m_rowUpdateTimer;
    QElapsedTimer m_sinceRowUpdate;
    int m_rowUpdateCount = 0;
    qint64 m_remainingShownFor = 0;
    int m_drawerGrowth = 0;
};
