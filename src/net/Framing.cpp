#include "net/Framing.h"

#include <QCryptographicHash>

namespace Framing {

QByteArray frame(const QByteArray &payload, const QString &layout)
{
    QByteArray datagram;
    datagram.reserve(payload.size() + 3 + DigestSize + TrailerSize);
    datagram += payload;
    datagram += Separator;
    datagram += QCryptographicHash::hash(payload, QCryptographicHash::Md5);
    if (layout != Layout10) {
        datagram += TrailerMark;
        datagram += layout.left(3).toLatin1();
    }
    return datagram;
}

Received parse(const QByteArray &datagram)
{
    Received r;
    QByteArrayView body(datagram);
    // A trailer: the sixth-, fifth- and fourth-last bytes are backslashes.
    if (datagram.size() >= TrailerSize && datagram.sliced(datagram.size() - TrailerSize, 3) == TrailerMark) {
        r.hadTrailer = true;
        r.trailerVersion = QString::fromLatin1(datagram.sliced(datagram.size() - 3));
        r.layout = r.trailerVersion == Layout11 ? Layout11 : Layout10;
        body = body.first(datagram.size() - TrailerSize);
    } else {
        r.layout = Layout10;
    }

    const qsizetype sep = body.indexOf(QByteArrayView(Separator));
    if (sep < 0) {
        r.payload = body.toByteArray();
        return r;
    }
    r.hasSeparator = true;
    r.payload = body.first(sep).toByteArray();
    // The digest is everything after the first separator. Senders put exactly the 16 digest
    // bytes there; taking the rest whole (instead of stopping at a further "///") keeps a digest
    // whose own bytes happen to contain "///" verifiable.
    const QByteArrayView digest = body.sliced(sep + 3);
    r.verified = digest.size() == DigestSize &&
                 digest == QByteArrayView(QCryptographicHash::hash(r.payload, QCryptographicHash::Md5));
    return r;
}

} // namespace Framing
