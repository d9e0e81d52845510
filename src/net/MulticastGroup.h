#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>

// The multicast group that all instances share, as the user writes it: a dotted address; the
// port and group used where the settings name none, and the reach (hop limit) of sent datagrams.
namespace MulticastGroup {

inline constexpr quint16 DefaultPort = 29179;
inline constexpr QLatin1String DefaultGroup("224.0.0.0");

// The settings' reach choices, in the order of their menu (the index is PrefRouterHops), with
// the hop limit each gives.
struct HopChoice
{
    const char *name; // UTF-8
    int hopLimit;
};
inline constexpr std::array<HopChoice, 6> HopChoices{{{"Selber Host", 0},
                                                      {"Selbes Subnetz", 1},
                                                      {"Selbe Site", 32},
                                                      {"Selbe Region", 64},
                                                      {"Selber Continent", 128},
                                                      {"Unbeschränkt", 255}}};
inline constexpr int DefaultHopChoice = 2; // "Selbe Site"
QStringList hopChoiceNames();
// The hop limit of a choice; an index outside the menu gives the last choice's.
int hopLimit(int choice);

// The group in plain decimal ("224.10.0.1" for "224.010.0.1") when the text is exactly four
// fields of one to three decimal digits, the first 224 to 239 and each at most 255;
// std::nullopt for every other text (an empty field, a blank, a sign, "0x", five fields ...).
// Leading zeros are read as decimal: the address is never taken as octal.
std::optional<QString> canonical(QStringView text);

inline bool isValid(QStringView text)
{
    return canonical(text).has_value();
}

} // namespace MulticastGroup
