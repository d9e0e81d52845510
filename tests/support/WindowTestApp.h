#pragma once

#include "app/App.h"
#include "platform/Browser.h"
#include "platform/MessageBox.h"
#include "state/Eigenschaften.h"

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

} // namespace TestSupport
