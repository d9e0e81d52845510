#include "ui/overview/FensterMain.h"

namespace {
QPointer<FensterMain> g_instance;
}

FensterMain *FensterMain::instance()
{
    if (!g_instance) {
        g_instance = new FensterMain;
        g_instance->setAttribute(Qt::WA_DeleteOnClose);
        g_instance->show();
    }
    return g_instance;
}

FensterMain *FensterMain::ifOpen() { return g_instance; }

FensterMain::FensterMain(QWidget *parent) : QMainWindow(parent) { setupClientList(); }

FensterMain::~FensterMain() { teardownClientList(); }
