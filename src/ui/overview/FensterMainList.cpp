/*
 * Ties the main window's client list to a ClientListController. setupClientList creates the
 * controller inside the central widget, making that widget first if the window has none, and takes
 * the controller's view and status line. Every other method forwards to the controller while it
 * exists. After teardownClientList the pointer is null, so later calls do nothing and the sort
 * getters report column -1 and direction 0.
 */
#include "ui/overview/FensterMain.h"

#include "ui/overview/ClientListController.h"
#include "ui/overview/ClientListStatusLine.h"
#include "ui/overview/ClientListView.h"

#include <QLabel>
#include <QTreeView>

void FensterMain::setupClientList()
{
    QWidget *content = centralWidget();
    if (!content) {
        content = new QWidget(this);
        content->setObjectName(QStringLiteral("FensterMainContent"));
        setCentralWidget(content);
    }
    m_list = new ClientListController(content);
    ListBox1 = m_list->view();
    StatusLine = m_list->statusLine();
    // ListBox1's open step: columns, headings, widths and the sorted heading.
    m_list->rebuildHeader();
    m_list->scheduleRebuild();
}

void FensterMain::teardownClientList()
{
    // ListBox1's close step: the widths the user gave the columns are kept.
    if (m_list)
        m_list->saveColumnWidths();
    // Cleared so that every forwarding method below becomes a no-op after teardown.
    m_list = nullptr;
}

void FensterMain::Update_ListBox()
{
    if (m_list)
        m_list->rebuild();
}

void FensterMain::clientRowsChanged(const QList<int> &rows)
{
    if (m_list)
        m_list->rowsChanged(rows);
}

void FensterMain::Update_ListBoxHeader()
{
    if (m_list)
        m_list->rebuildHeader();
}

void FensterMain::UpdateColumnWidthsArray()
{
    if (m_list)
        m_list->saveColumnWidths();
}

int FensterMain::sortedColumn() const
{
    return m_list ? m_list->sortedColumn() : -1;
}

int FensterMain::sortDirection() const
{
    return m_list ? m_list->sortDirection() : 0;
}

void FensterMain::setSort(int column, int direction)
{
    if (m_list)
        m_list->setSort(column, direction);
}
