#pragma once

#include <QString>

// The exchange as the client monitoring sees it. The application hands its multicast socket
// in through this, so that the monitor neither knows the socket class nor which socket is the
// current one (the socket is replaced whenever it is reopened).
class ExchangeLink
{
public:
    virtual ~ExchangeLink() = default;

    // A socket exists and is bound.
    virtual bool isConnected() const = 0;
    // This computer has heard a peer speak the old record layout "1.0", so it answers in it.
    virtual bool heardLayout10() const = 0;
    // The address peers know this computer by; empty without a socket.
    virtual QString localAddress() const = 0;
    // Notes `layout` as the socket's sending layout and sends the record while connected.
    virtual void sendRecord(const QString &layout, const QString &record) = 0;
    // Opens the socket anew.
    virtual void reopen() = 0;
    // Asks every instance (this one included) to send its status at once.
    virtual void requestUpdateAll() = 0;
    // Changes whenever the socket is replaced.
    virtual quint64 socketGeneration() const = 0;
    // Read attempts of the current socket (0 without one).
    virtual double socketReads() const = 0;
};
