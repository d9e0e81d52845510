#pragma once

#include <QByteArray>
#include <QString>

// A path as the system resolves it, found part by part from its start: every link on the
// way (in the folders and at the end) is followed where it lies, so a relative target is read
// from where the link's folder really is ("link/../x" goes up from where the link leads, which
// cleaning ".." as text would get wrong), and no more links are followed than the system
// follows in one path. The result names no link.
namespace LinkWalk {

// The most links the system follows in one path (MAXSYMLINKS): one more and it refuses the
// path as a loop.
inline constexpr int MaxLinks = 40;

// What may be missing: only the last part (the new file the system would make there), or
// any part (a folder not made yet; what lies below it is taken as named, a ".." too, which
// cannot go back up from a folder that is not there).
enum class Missing { LastPartOnly, AnyPart };

// Links in a folder that everybody may write to and whose sticky bit is set (/tmp, a shared
// folder): followed like any other, or, as the system's rule for such folders has it, only
// when the link is the effective user's own or the folder owner's (so that a link another
// user planted there cannot lead a write to this user's files). The system applies that
// rule only where fs.protected_symlinks is set; Protected applies it always.
enum class SharedFolders { FollowAny, Protected };

// The path with its links resolved, or an empty one when it cannot be (a missing part where
// that is not allowed, a part that is not a folder, too many links, a link the shared-folder
// rule forbids), with the reason in *error.
QByteArray resolve(const QByteArray &path, Missing missing, SharedFolders shared, QString *error = nullptr);

} // namespace LinkWalk
