/*
 * Keeps the connection page's rules free of widgets. The port field is read with Numbers::ValInt,
 * and the group is checked and normalised by MulticastGroup. The close check and the close plan
 * build on these same readings, so what the window stores is exactly what it checked.
 */
#include "ui/settings/ConnectionRules.h"

#include "net/MulticastGroup.h"
#include "platform/Numbers.h"

#include <algorithm>

namespace ConnectionRules {

int shownSendMinutes(int storedMinutes)
{
    return std::clamp(storedMinutes, MinSendMinutes, MaxSendMinutes);
}

int shownRouterHops(int storedIndex)
{
    // Index range 0 to HopChoices.size() − 1; a stored index above it shows the last choice, and a
    // negative one shows the first.
    return std::clamp(storedIndex, 0, int(MulticastGroup::HopChoices.size()) - 1);
}

QString minuteText(int minutes)
{
    // Any value of 1 or below, zero and negatives included, gets the singular.
    return minutes > 1 ? QStringLiteral("Minuten.") : QStringLiteral("Minute.");
}

int portNumber(QStringView text)
{
    return Numbers::ValInt(text);
}

bool portValid(QStringView text)
{
    const int port = portNumber(text);
    // "01025" reads as 1025 and passes; an empty field reads as 0 and fails, as does "70000".
    return port >= MinPort && port <= MaxPort;
}

QString portText(QStringView text)
{
    return QString::number(portNumber(text));
}

bool ValidateIP(QStringView text)
{
    return MulticastGroup::isValid(text);
}

QString groupText(QStringView text)
{
    return MulticastGroup::canonical(text).value_or(text.toString());
}

bool keyAccepted(Field field, int qtKey, QStringView keyText)
{
    switch (qtKey) {
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Escape: // the field does nothing with it: it goes on to the window
        return true;
    default:
        break;
    }
    // Keys that produce no text, such as function keys not listed above, are swallowed.
    if (keyText.isEmpty())
        return false;
    const QChar c = keyText.front();
    if (c >= u'0' && c <= u'9')
        return true;
    return field == Field::Group && c == u'.';
}

Problem closeCheck(QStringView groupField, QStringView portField)
{
    // The group is checked first, so when both fields are wrong only the group is reported.
    if (!ValidateIP(groupField))
        return Problem::Group;
    if (!portValid(portField))
        return Problem::Port;
    return Problem::None;
}

QString message(Problem problem)
{
    switch (problem) {
    case Problem::Group:
        return QStringLiteral("Bitte überprüfen Sie die eingegebene IP- Adresse. Die Multicast IP-Adresse muss im "
                              "Bereich von 224.0.0.0 bis 239.255.255.255 liegen.");
    case Problem::Port:
        return QStringLiteral("Bitte geben Sie einen Port an. Der Port muss im Bereich von 1025 bis 64512 liegen.");
    case Problem::None:
        break;
    }
    // Problem::None has no message and gives an empty string.
    return {};
}

ClosePlan closePlan(const Connection &current, QStringView portField, QStringView groupField, int hopIndex)
{
    ClosePlan plan;
    plan.portText = portText(portField);
    plan.groupText = groupText(groupField);
    plan.routerHops = hopIndex;
    plan.reopenSocket =
        current.port != portNumber(portField) || current.group != plan.groupText || current.routerHops != hopIndex;
    return plan;
}

} // namespace ConnectionRules
