#include "ui/detail/FensterInfoSheet.h"

#include "ui/common/WindowLink.h"

#include <QCloseEvent>
#include <QPointer>

namespace {
QPointer<FensterInfoSheet> g_instance;
}

FensterInfoSheet *FensterInfoSheet::instance()
{
    if (!g_instance) {
        g_instance = new FensterInfoSheet;
        g_instance->setAttribute(Qt::WA_DeleteOnClose);
        g_instance->show();
    }
    return g_instance;
}

FensterInfoSheet *FensterInfoSheet::ifOpen()
{
    return g_instance;
}

FensterInfoSheet::FensterInfoSheet(QWidget *parent) : QWidget(parent)
{}

void FensterInfoSheet::Update_InfoFields()
{}

void FensterInfoSheet::showEvent(QShowEvent *event)
{
    WindowLink::instance().FensterInfoSheetVisible = true;
    QWidget::showEvent(event);
}

void FensterInfoSheet::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted()) {
        WindowLink::instance().FensterInfoSheetVisible = false;
        if (g_instance == this)
            g_instance = nullptr;
    }
}
