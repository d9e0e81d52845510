#pragma once

#include <functional>

// Turns SIGTERM and SIGINT into a call on the event loop (never inside the signal
// handler), so that a signal takes the same orderly quit path as the menu.
namespace QuitSignals {
void install(std::function<void(int signalNumber)> onSignal);
}
