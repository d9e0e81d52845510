/*
 * instance() creates and shows the one statistics window on demand; WA_DeleteOnClose deletes it
 * when closed, and the QPointer then reads null.
 */
#include "net/FensterStatistik.h"

#include <QPointer>

namespace {
QPointer<FensterStatistik> g_instance;
}

FensterStatistik *FensterStatistik::instance()
{
    if (!g_instance) {
        g_instance = new FensterStatistik;
        g_instance->setAttribute(Qt::WA_DeleteOnClose);
        g_instance->show();
    }
    return g_instance;
}
FensterStatistik *FensterStatistik::ifOpen() { return g_instance; }
FensterStatistik::FensterStatistik(QWidget *parent) : QWidget(parent) {}
