#include "app/App.h"
#include "net/MulticastGroup.h"
#include "net/SocketKlasse.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "state/Eigenschaften.h"

#include <QTextStream>
#include <limits>

void App::StartUDPComm()
{
    if (UDPCommSocket && UDPCommSocket->IsConnected())
        UDPCommSocket->Close();
    setSocket(std::make_unique<SocketKlasse>(Eigenschaften));
    SocketKlasse &socket = *UDPCommSocket;

    socket.setRouterHops(MulticastGroup::hopLimit(Eigenschaften.PrefRouterHops));

    if (Eigenschaften.PrefUDPPortString.isEmpty())
        Eigenschaften.PrefUDPPortString = QString::number(MulticastGroup::DefaultPort);
    const double port = Numbers::Val(Eigenschaften.PrefUDPPortString);
    socket.setPort(port >= 0 && port <= std::numeric_limits<quint16>::max() ? quint16(port) : 0);

    socket.setSendToSelf(true);
    const bool bound = socket.Connect();
    // A burst of records on a big LAN needs more than many systems grant by default: said once.
    const int granted = socket.ReceiveBufferSize();
    if (granted > 0 && granted < SocketKlasse::WantedReceiveBufferBytes && !m_toldReceiveBuffer) {
        m_toldReceiveBuffer = true;
        QTextStream(stderr) << "ProteinSentinel: the system grants a receive buffer of " << granted / 2
                            << " bytes (net.core.rmem_max); a burst of records on a big LAN may be lost." << Qt::endl;
    }

    if (Eigenschaften.PrefUDPGroupString.isEmpty())
        Eigenschaften.PrefUDPGroupString = MulticastGroup::DefaultGroup;
    // Joined and written in plain decimal: a field with leading zeros is never read as octal.
    if (const std::optional<QString> group = MulticastGroup::canonical(Eigenschaften.PrefUDPGroupString))
        Eigenschaften.PrefUDPGroupString = *group;
    // A port that could not be bound has its error in LastUDPCommError and the send timer
    // reopens the socket; the group message is only for a group that cannot be joined.
    if (bound && !socket.JoinMulticastGroup(Eigenschaften.PrefUDPGroupString))
        MessageBox::showCaution(QStringLiteral("Kann der angegebenen Multicast- Gruppe nicht beitreten. Bitte wählen "
                                               "Sie eine andere Gruppe in den Einstellungen aus."));
}
