/*
 * Turns one Snapshot into the label texts of the statistics window. Captions and Values return
 * parallel lists per tab, so entry i of one belongs to entry i of the other; an unknown tab gives
 * empty lists. Numbers go through Numbers::Format with German marks. Sizes switch from KBytes to
 * MBytes above 1024 KBytes, and some counts get their share of a divisor in percent.
 */
#include "ui/overview/StatisticsTexts.h"

#include "platform/Numbers.h"

namespace StatisticsTexts {

namespace {

QString fmt(double value, const char16_t *pattern)
{
    return Numbers::Format(value, pattern, Numbers::Marks::German);
}

// A count or size followed by its share of a divisor, when the divisor is above zero.
QString withPercent(const QString &text, double part, double divisor)
{
    // A divisor of zero or below adds no percent and avoids a division by zero. For example, a
    // part of 5 with a divisor of 200 gives 2.5, which is shown as " (2,5%)".
    return divisor > 0 ? text + PercentText(part * 100.0 / divisor) : text;
}

} // namespace

QString SizeText(double bytes)
{
    // Strictly above 1024 KBytes: 2,000,000 bytes is 1953.1 KBytes, so it shows as 1.907 MBytes,
    // rounded to "1,91 MBytes". Exactly 1,048,576 bytes is 1024 KBytes, not above it, so it stays
    // "1.024,0 KBytes".
    if (bytes / 1024.0 > 1024.0)
        return fmt(bytes / 1048576.0, u"###,###,##0.00") + QStringLiteral(" MBytes");
    return fmt(bytes / 1024.0, u"###,###,##0.0") + QStringLiteral(" KBytes");
}

QString PercentText(double percent)
{
    return fmt(percent, u"\\ (#0.0\\%)");
}

QStringList Captions(int tab)
{
    switch (tab) {
    case Verbindung:
        return {QStringLiteral("Verbindung aktiv:"), QStringLiteral("IP- Adresse:"), QStringLiteral("UDP- Port:"),
                QStringLiteral("Letzter Fehler:"), QStringLiteral("Computer Name:")};
    case Kommunikation:
        return {QStringLiteral("Empfangene Pakete:"),    QStringLiteral("Gesendete Pakete:"),
                QStringLiteral("Empfangene Daten:"),     QStringLiteral("Gesendete Daten:"),
                QStringLiteral("Empfangener Overhead:"), QStringLiteral("Gesendeter Overhead:"),
                QStringLiteral("Defekte Pakete:"),       QStringLiteral("Verlorene Pakete:"),
                QStringLiteral("Pakete im Puffer:"),     QStringLiteral("Wiederholte Anfragen:")};
    case ProtokollDetails:
        return {QStringLiteral("Protokoll Version"), QStringLiteral("Version unbekannt:"),
                QStringLiteral("Version 1.0:"), QStringLiteral("Version 1.1:"),
                QStringLiteral("Gegenwärtig verwendet:")};
    default:
        return {};
    }
}

QStringList Values(int tab, const Snapshot &s)
{
    switch (tab) {
    case Verbindung:
        return {s.IsConnected ? QStringLiteral("Ja") : QStringLiteral("Nein"), s.LocalAddress,
                s.IsConnected ? Numbers::Str(s.Port) : QStringLiteral("-"), Numbers::Str(s.LastUDPCommError),
                s.ComputerName};
    case Kommunikation: {
        // A defect count is related to the reads only when there is one; the lost count
        // shows its share whenever anything was read, zero included.
        QString defect = fmt(s.DefectUDPDatagrams, u"#,##0");
        if (s.DefectUDPDatagrams > 0)
            defect = withPercent(defect, s.DefectUDPDatagrams, s.RXPackets);
        return {fmt(s.RXPackets, u"###,###,##0"),
                fmt(s.TXPackets, u"###,###,##0"),
                SizeText(s.RXDataSize),
                SizeText(s.TXDataSize),
                withPercent(SizeText(s.RXOverheadSize), s.RXOverheadSize, s.RXDataSize),
                withPercent(SizeText(s.TXOverheadSize), s.TXOverheadSize, s.TXDataSize),
                defect,
                withPercent(fmt(s.LostPackets, u"#,##0"), s.LostPackets, s.RXPackets),
                fmt(s.PacketsAvailable, u"#,##0"),
                fmt(s.RequestedNilObjects, u"#,##0")};
    }
    case ProtokollDetails:
        // The first entry is a heading line that stands beside the caption "Protokoll Version",
        // not a value.
        return {QStringLiteral("Empfangene Pakete"), Numbers::Str(s.RXUnknownPackets), Numbers::Str(s.RX10Packets),
                Numbers::Str(s.RX11Packets), s.MessageProtocolVersion};
    default:
        return {};
    }
}

} // namespace StatisticsTexts
