#include "ui/common/WindowLink.h"

#include "net/SocketKlasse.h"

WindowLink &WindowLink::instance()
{
    static WindowLink link;
    return link;
}

void WindowLink::reset()
{
    FensterMainVisible = false;
    FensterInfoSheetVisible = false;
    FensterCPUHistoryVisible = false;
    m_closing = false;
    m_forced = false;
    m_socket = nullptr;
}

void WindowLink::setQuitState(bool closing, bool forced)
{
    m_closing = closing;
    m_forced = forced;
}

SocketKlasse *WindowLink::socket() const
{
    return m_socket;
}

void WindowLink::setSocket(SocketKlasse *socket)
{
    m_socket = socket;
}
