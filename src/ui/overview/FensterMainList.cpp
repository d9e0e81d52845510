#include "ui/overview/FensterMain.h"

#include <QTimer>

void FensterMain::setupClientList() {}
void FensterMain::teardownClientList() {}
void FensterMain::Update_ListBox() { m_updateScheduled = false; }
void FensterMain::scheduleUpdate_ListBox()
{
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    QTimer::singleShot(0, this, &FensterMain::Update_ListBox);
}
void FensterMain::Update_ListBoxHeader() {}
void FensterMain::UpdateColumnWidthsArray() {}
int FensterMain::sortedColumn() const { return 0; }
int FensterMain::sortDirection() const { return 0; }
void FensterMain::setSort(int, int) {}
