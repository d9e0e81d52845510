#pragma once

#include <functional>
#include <optional>

class QObject;

// Whether the desktop shows tray icons. The answer comes from a probe that the application
// installs (the tray lives in the widgets, above this layer) and is asked afresh at every
// call, since a panel can come and go; without a probe there is no tray. Tests fix the
// answer.
namespace TrayAvailability {

bool isAvailable();
void setProbe(std::function<bool()> probe);
// Calls `onChange` while `context` lives whenever a tray may have come or gone: the X11
// desktop's tray changed hands (a panel started, ended or restarted, also after the
// program), or a test fixed another answer. Then ask isAvailable().
void watch(QObject *context, std::function<void()> onChange);
// A fixed answer for tests (watchers are told); std::nullopt gives the probe back.
void setForTest(std::optional<bool> available);

} // namespace TrayAvailability
