#pragma once

#include "monitor/ExchangeLink.h"
#include "net/Framing.h"
#include "platform/TextIO.h"

#include <QList>

// The exchange as a monitor test sees it: records are framed as the socket frames them and
// kept instead of being sent.
class FakeExchangeLink : public ExchangeLink
{
public:
    bool connected = true;
    bool layout10 = false;     // a peer was heard in layout "1.0"
    QString layout;            // the sending layout last noted
    QList<QByteArray> written; // the framed records, in order

    bool isConnected() const override { return connected; }
    bool heardLayout10() const override { return layout10; }
    QString localAddress() const override { return QStringLiteral("127.0.0.1"); }
    void sendRecord(const QString &recordLayout, const QString &record) override
    {
        layout = recordLayout;
        if (connected)
            written.append(Framing::frame(TextIO::encode(record), recordLayout));
    }
    void reopen() override {}
    void requestUpdateAll() override {}
    quint64 socketGeneration() const override { return 1; }
    double socketReads() const override { return 0; }
};
