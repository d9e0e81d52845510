#include "app/App.h"
#include "net/MulticastGroup.h"
#include "net/SocketKlasse.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "state/Eigenschaften.h"

#include <limits>

namespace {

// The hop limit of the settings' reach choice ("Selber Host" ... "Unbeschränkt").
int hopLimit(int choice)
{
    switch (choice) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return 32;
    case 3:
        return 64;
    case 4:
        return 128;
    default:
        return 255;
    }
}

} // namespace

void App::StartUDPComm()
{
    if (UDPCommSocket && UDPCommSocket->IsConnected())
        UDPCommSocket->Close();
    setSocket(std::make_unique<SocketKlasse>(Eigenschaften));
    SocketKlasse &socket = *UDPCommSocket;

    socket.setRouterHops(hopLimit(Eigenschaften.PrefRouterHops));

    if (Eigenschaften.PrefUDPPortString.isEmpty())
        Eigenschaften.PrefUDPPortString = QStringLiteral("29179");
    const double port = Numbers::Val(Eigenschaften.PrefUDPPortString);
    socket.setPort(port >= 0 && port <= std::numeric_limits<quint16>::max() ? quint16(port) : 0);

    socket.setSendToSelf(true);
    const bool bound = socket.Connect();

    if (Eigenschaften.PrefUDPGroupString.isEmpty())
        Eigenschaften.PrefUDPGroupString = QStringLiteral("224.0.0.0");
    // Joined and written in plain decimal: a field with leading zeros is never read as octal.
    if (const std::optional<QString> group = MulticastGroup::canonical(Eigenschaften.PrefUDPGroupString))
        Eigenschaften.PrefUDPGroupString = *group;
    // A port that could not be bound has its error in LastUDPCommError and the send timer
    // reopens the socket; the group message is only for a group that cannot be joined.
    if (bound && !socket.JoinMulticastGroup(Eigenschaften.PrefUDPGroupString))
        MessageBox::showCaution(QStringLiteral("Kann der angegebenen Multicast- Gruppe nicht beitreten. Bitte wählen "
                                               "Sie eine andere Gruppe in den Einstellungen aus."));
}
