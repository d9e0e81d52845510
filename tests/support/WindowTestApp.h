#pragma once

#include "app/App.h"
#include "platform/Browser.h"
#include "platform/MessageBox.h"
#include "state/Eigenschaften.h"
#include "ui/settings/FensterEinstellung.h"
#include "ui/settings/SettingsClientsPage.h"
#include "ui/settings/SettingsConnectionPage.h"

#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace TestSupport {

// The application object for window tests: message boxes and the browser answer through
// their seams, and the shared state starts from its start values.
inline std::unique_ptr<App> makeWindowTestApp()
{
    MessageBox::setTestMode(true);
    Browser::setTestMode(true);
    resetEigenschaften();
    return std::make_unique<App>();
}

// The shared state from its start values, with the connection as the open sequence leaves it
// (the settings window checks it at close) and a send period of one minute.
inline void resetAsOpened()
{
    resetEigenschaften();
    Eigenschaften.PrefUDPPortString = QStringLiteral("29179");
    Eigenschaften.PrefUDPGroupString = QStringLiteral("224.0.0.0");
    Eigenschaften.PrefRouterHops = 2;
    Eigenschaften.PrefSendDataTimer = 1;
}

// A settings window a test left refusing to close (a search shown as running, a port or group
// that is not valid) is put right, so that it closes.
inline void putSettingsWindowRight()
{
    if (FensterEinstellung *w = FensterEinstellung::ifOpen()) {
        w->ChasingArrows1->hide();
        w->LocalClientsPage->PushButtonStopSearch->hide();
        w->PageConnection->EditFieldUDP->setText(QStringLiteral("29179"));
        w->PageConnection->EditFieldMCGroup->setText(QStringLiteral("224.0.0.0"));
    }
}

} // namespace TestSupport
