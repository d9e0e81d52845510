/*
 * Returns the one WindowLink, created on first use, and stores the socket windows read.
 */
#include "ui/common/WindowLink.h"

#include "net/SocketKlasse.h"

WindowLink &WindowLink::instance()
{
    static WindowLink link;
    return link;
}

const SocketKlasse *WindowLink::socket() const
{
    return m_socket;
}

void WindowLink::setSocket(SocketKlasse *socket)
{
    m_socket = socket;
}
