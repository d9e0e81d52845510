/*
 * Creates a new exchange socket for the application; assigning it destroys the previous one.
 */
#include "app/App.h"
#include "net/SocketKlasse.h"

void App::StartUDPComm()
{
    UDPCommSocket = std::make_unique<SocketKlasse>();
}
