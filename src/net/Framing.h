#pragma once

#include "monitor/StatusRecord.h"

#include <QByteArray>
#include <QString>

// The datagram frame of the LAN exchange. One datagram carries one payload:
//
//   payload | "///" | MD5 of the payload (16 raw bytes) | "\\\" + version (not for "1.0")
//
// There are no length fields and no escaping. Layout "1.0" datagrams end with the digest;
// every other layout appends three backslashes and its three-character version.
namespace Framing {

inline constexpr char Separator[] = "///";
inline constexpr char TrailerMark[] = "\\\\\\";
inline constexpr int DigestSize = 16;
inline constexpr int TrailerSize = 6; // "\\\" and three characters of the version

// The record layouts travel in the trailer.
using StatusRecord::Layout10;
using StatusRecord::Layout11;

// The framed datagram of a payload in the given layout. A layout other than "1.0" is written
// into the trailer; only its first three characters fit, so callers pass "1.1".
QByteArray frame(const QByteArray &payload, const QString &layout);

// What a received datagram holds.
struct Received
{
    bool verified = false; // the digest matched the payload
    QString layout;        // "1.0" or "1.1" (any other trailer version counts as "1.0")
    bool hadTrailer = false;
    QString trailerVersion; // the three characters of the trailer, as received
    QByteArray payload;     // the bytes before the first "///" (the whole body when there is none)
    bool hasSeparator = false;
};

// Splits and verifies one datagram. Never reads outside the datagram: a datagram too short for
// a trailer is taken as one without, and one without "///" or with a digest of the wrong
// length does not verify.
Received parse(const QByteArray &datagram);

} // namespace Framing
