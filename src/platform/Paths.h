#pragma once

#include "platform/FileRights.h"
#include "platform/LinkWalk.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace Paths {

// The user's preferences folder, as a path that keeps the bytes the environment gives
// (FileNames): $XDG_CONFIG_HOME, else ".config" in the home folder ($HOME, else the user's
// entry in the password database). Values that are empty or not absolute paths are passed
// over, as the desktop's base-folder rules say: a relative one would name a folder below
// whatever folder the program was started in. Empty when nothing names a home folder.
QString preferencesFolder();

// Makes a missing folder and the missing folders above it (as mkdir -p), each one the user's
// alone (mode 0700, whatever the umask); an existing folder is left as it is. A link is
// followed to an existing folder, but a folder that only a link's target names is never
// made. The superuser's work in another user's folder runs with that user's rights
// (FileRights): what it makes there is that user's, and it makes nothing there that the user
// could not. Returns an empty text, or why the folder is not there.
QString makeFolder(const QString &folder);

// The user's runtime folder, for the program's local socket, with the bytes of its name
// kept. $XDG_RUNTIME_DIR is taken only when it is an absolute path to a folder (not a link)
// of the effective user with mode 0700: another user's folder, or one that others may
// enter, would let them listen in the program's place or block it. Otherwise the folder is
// "runtime-" and the user's name in the temporary folder ($TMPDIR when it is absolute, else
// /tmp), made 0700 when missing and refused when it fails the same checks. Empty when no
// folder passes. `note` (when given) says why a value was passed over, or is cleared.
QString runtimeFolder(QString *note = nullptr);

// A TMPDIR that is set but not an absolute path is taken out of the environment, so that
// nothing started from here (Qt's own runtime folder among them) makes a folder below the
// working folder. Returns why it was passed over, or an empty text.
QString passOverRelativeTemporaryFolder();

inline constexpr auto PrefsFileName = "ProteinSentinel.prefs";
inline constexpr auto StatisticsFileName = "ProteinSentinel.statistics";

// The largest preference or statistics file that is read (and kept aside as ".unread").
// Real ones are far smaller: a client path is a line of some hundred bytes, so 16 MiB holds
// tens of thousands of them; a work unit takes about 60 bytes of the statistics file, so
// 16 MiB holds a quarter of a million units, decades of a busy computer. The limit only keeps
// a link to an endless device or a runaway file from filling the memory.
inline constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

// The folder part of a path as bytes, without its last slash: "/" for a name in the root,
// "." for a bare name.
QByteArray folderOf(const QByteArray &path);

// A name in a folder, joined as text (no cleaning of "." or ".." as QDir does: the system
// resolves the path as it stands).
QString inFolder(const QString &folder, const QString &name);

// The configuration folder as the start settles it, once: the quit writes where the start read
// and locked, whatever the names on the way lead to by then (a link switched to another
// profile, a volume mounted meanwhile, the folder moved).
struct SettledFolder
{
    // The folder with its links resolved as the system resolves them (a link to a folder not
    // made yet counts as that folder); as named where it cannot be resolved; empty without one.
    QString folder;
    // Why nothing is written there: it could not be resolved, or the way to it passes a link
    // that another user planted in a folder everybody may write to (LinkWalk's shared-folder
    // rule). Empty when nothing speaks against it.
    QString unwritable;
    // The folder held open from the start (where it was there), with the rights its file work
    // runs with: the superuser's in another user's folder are that user's.
    HeldFolder held;
    // With making: why the folder is not there (it could not be made, or only a link's target
    // names it). Empty when it is.
    QString unmade;
};
// Settles the folder named (and with `make`, makes it where it is missing, as makeFolder does).
SettledFolder settleFolder(const QString &named, LinkWalk::Make make = LinkWalk::Make::Nothing);

// Why a folder is not one now (an empty text when it is): none named, nothing there, or
// something else than a folder.
QString whyNotAFolder(const QString &folder);
// Why the files cannot be written into a settled folder now (an empty text when they can): the
// reason it was settled unwritable, a held folder that was removed meanwhile, or (for a folder
// that was not there at start) whyNotAFolder.
QString whyNotWritable(const SettledFolder &settled);

} // namespace Paths
