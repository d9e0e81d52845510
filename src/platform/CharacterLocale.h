#pragma once

#include <QByteArray>

// The C library's character type (LC_CTYPE) in UTF-8.
//
// The application object takes the locale from the environment (setlocale(LC_ALL, "")).
// Without one (LANG and LC_* unset, "C", "POSIX") or with one that is not installed, the
// character type is plain ASCII. Qt itself speaks UTF-8 whatever it is, but Xlib converts the
// window title Qt gives it for the window manager's WM_NAME by this character type: "Übersicht"
// arrived there as its UTF-8 bytes in a Latin-1 property ("Ã\302\234bersicht" in xprop and in
// every window list that reads WM_NAME alone).
namespace CharacterLocale {

// Sets the character type alone to UTF-8 where it is not: the environment's language with
// ".UTF-8", else C.UTF-8. Numbers, dates, messages and collation keep what the environment
// set (the dates follow LC_ALL, LC_TIME and LANG themselves, see DateFunctions). Returns the
// character type in force afterwards, as setlocale names it; where no UTF-8 one is installed it
// stays as it was. Call it after the application object is made (which sets the locale) and
// before the first window.
QByteArray useUtf8();

// Whether the character type in force is UTF-8.
bool isUtf8();

} // namespace CharacterLocale
