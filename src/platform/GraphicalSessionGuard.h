#pragma once

// Qt ends a program that finds no display to open its windows on (no graphical session,
// an X server that is not there, no platform plugin) with a fatal message and an abort.
// While a guard lives, that case ends the program instead with one line saying that a
// graphical session is needed, and the exit code ExitCode. Other messages of that time
// are held back and passed on unchanged when the guard ends. Made around the construction
// of the QApplication.
class GraphicalSessionGuard
{
public:
    static constexpr int ExitCode = 1;
    static constexpr char Message[] =
        "ProteinSentinel needs a graphical session: no display could be opened (is DISPLAY or WAYLAND_DISPLAY "
        "set?).\n";

    GraphicalSessionGuard();
    ~GraphicalSessionGuard();
    GraphicalSessionGuard(const GraphicalSessionGuard &) = delete;
    GraphicalSessionGuard &operator=(const GraphicalSessionGuard &) = delete;
};
