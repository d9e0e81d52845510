#pragma once

#include <QString>
#include <QStringView>

// The rules of the settings window's connection page, without widgets: the range of each value
// (the defaults of port, group and reach are the exchange's, in MulticastGroup), the key
// filters of the two edit fields, the check that decides whether the window may close, and
// what the close does with the connection.
namespace ConnectionRules {

inline constexpr int MinPort = 1025;
inline constexpr int MaxPort = 64512;
inline constexpr int PortFieldLength = 5;
inline constexpr int GroupFieldLength = 15;

// The send interval in minutes: the slider's range and its default.
inline constexpr int MinSendMinutes = 1;
inline constexpr int MaxSendMinutes = 10;
inline constexpr int DefaultSendMinutes = 1;

// A stored value outside the control's range is shown at the nearest end.
int shownSendMinutes(int storedMinutes);
int shownRouterHops(int storedIndex);

// "Minute." for 1, "Minuten." for more.
QString minuteText(int minutes);

// The port field read as a number: the decimal number its text begins with, 0 when it
// begins with none (an empty field included).
int portNumber(QStringView text);
bool portValid(QStringView text);
// The port field as it is stored: its number in decimal ("01025" becomes "1025").
QString portText(QStringView text);

// True when the text is an acceptable multicast group: four fields of one to three decimal
// digits, the first 224 to 239, each at most 255.
bool ValidateIP(QStringView text);
// The group as stored and joined: plain decimal. The text unchanged when it is not valid.
QString groupText(QStringView text);

// The key filters of the two fields: digits, backspace, tab (either way), the left and right
// arrows and Escape (which the window answers) pass; the group field also lets "." pass.
// Every other key is swallowed.
enum class Field { Port, Group };
bool keyAccepted(Field field, int qtKey, QStringView keyText);

// The close check: the first field that keeps the window open (the group before the port).
enum class Problem { None, Group, Port };
Problem closeCheck(QStringView groupField, QStringView portField);
QString message(Problem problem);

// The connection as the socket uses it, and as the page holds it.
struct Connection
{
    int port = 0;
    QString group;
    int routerHops = 0;
};
// What the close does with the connection: when port, group or hop index differ from what
// the socket was set up with, all three are stored (the port and group in their stored
// form) and the socket is reopened; otherwise nothing is stored and the socket stays.
struct ClosePlan
{
    bool reopenSocket = false;
    QString portText;
    QString groupText;
    int routerHops = 0;
};
ClosePlan closePlan(const Connection &current, QStringView portField, QStringView groupField, int hopIndex);

} // namespace ConnectionRules
