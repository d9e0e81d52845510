#include "ui/overview/FensterCPUHistory.h"

#include <QPointer>

namespace {
QPointer<FensterCPUHistory> g_instance;
}

FensterCPUHistory *FensterCPUHistory::instance()
{
    if (!g_instance) {
        g_instance = new FensterCPUHistory;
        g_instance->setAttribute(Qt::WA_DeleteOnClose);
        g_instance->show();
    }
    return g_instance;
}
FensterCPUHistory *FensterCPUHistory::ifOpen() { return g_instance; }
FensterCPUHistory::FensterCPUHistory(QWidget *parent) : QWidget(parent) {}
void FensterCPUHistory::refreshGraph() { update(); }
