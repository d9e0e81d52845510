/*
 * Turns the reach menu table into display names and hop limits, and checks typed group addresses
 * and writes them in plain decimal.
 */
#include "net/MulticastGroup.h"

#include <QStringList>

namespace MulticastGroup {

QStringList hopChoiceNames()
{
    QStringList names;
    for (const HopChoice &choice : HopChoices)
        names.append(QString::fromUtf8(choice.name));
    return names;
}

int hopLimit(int choice)
{
    // Any index outside the menu falls back to the last entry: 9 or -1 gives 255.
    if (choice < 0 || choice >= int(HopChoices.size()))
        return HopChoices.back().hopLimit;
    return HopChoices[std::size_t(choice)].hopLimit;
}

std::optional<QString> canonical(QStringView text)
{
    const QList<QStringView> fields = text.split(u'.');
    if (fields.size() != 4)
        return std::nullopt;
    QStringList parts;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QStringView field = fields.at(i);
        if (field.isEmpty() || field.size() > 3)
            return std::nullopt;
        int value = 0;
        for (const QChar c : field) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            // At most three digits, so value stays at or below 999 and cannot overflow before the
            // 255 check.
            value = value * 10 + (c.unicode() - u'0');
        }
        // The first field must lie in the IPv4 multicast range 224 to 239; "010" becomes 10 and is
        // written back without its zero.
        if (value > 255 || (i == 0 && (value < 224 || value > 239)))
            return std::nullopt;
        parts.append(QString::number(value));
    }
    return parts.join(u'.');
}

} // namespace MulticastGroup
