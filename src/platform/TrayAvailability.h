#pragma once

#include <functional>
#include <optional>

// Whether the desktop shows tray icons. The answer comes from a probe that the application
// installs (the tray lives in the widgets, above this layer) and is asked afresh at every
// call, since a panel can come and go; without a probe there is no tray. Tests fix the
// answer.
namespace TrayAvailability {

bool isAvailable();
void setProbe(std::function<bool()> probe);
// A fixed answer for tests; std::nullopt gives the probe back.
void setForTest(std::optional<bool> available);

} // namespace TrayAvailability
