#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// The multicast group that all instances share, as the user writes it: a dotted address.
namespace MulticastGroup {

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
