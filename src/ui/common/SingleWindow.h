#pragma once

#include <QPointer>
#include <QWidget>

// The one open window of a kind. A window of which the program shows at most one derives
// from SingleWindow<itself>: ifOpen() is the open window (the one place that knows whether it
// is open), openOne() makes it when none is open, and the window forgets itself in its close
// step (and in its destructor, for a window that goes without closing).
template <typename Window> class SingleWindow
{
public:
    // The open window, or nullptr; never creates one.
    static Window *ifOpen() { return s_open; }
    // The window is no longer the open one (a window that is not the open one changes nothing).
    static void forget(const Window *window)
    {
        if (s_open == window)
            s_open = nullptr;
    }

protected:
    // The open window, or a new one from `make` (deleted when it closes), which is the open
    // window from then on; `opened` then runs on the new window (its open step, showing it).
    template <typename Make, typename Opened> static Window *openOne(Make &&make, Opened &&opened)
    {
        if (!s_open) {
            Window *window = make();
            window->setAttribute(Qt::WA_DeleteOnClose);
            s_open = window;
            opened(window);
        }
        return s_open;
    }

private:
    static inline QPointer<Window> s_open;
};
