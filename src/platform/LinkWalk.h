#pragma once

#include "platform/FileRights.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A path as the system resolves it, found part by part from its start: every link on the
// way (in the folders and at the end) is followed where it lies, so a relative target is read
// from where the link's folder really is ("link/../x" goes up from where the link leads, which
// cleaning ".." as text would get wrong), and no more links are followed than the system
// follows in one path. Each folder on the way is held open while the next part is looked up in
// it, so the walk ends in the folders it went through, whatever their names lead to meanwhile.
//
// The superuser's walk that enters a folder of another user goes on with that user's rights
// (FileRights::enterFolderOf): a link there is followed as the user would follow it.
namespace LinkWalk {

// The most links the system follows in one path (MAXSYMLINKS): one more and it refuses the
// path as a loop.
inline constexpr int MaxLinks = 40;

// What may be missing: only the last part (the new file the system would make there), or
// any part (a folder not made yet; what lies below it is taken as named, a ".." too, which
// cannot go back up from a folder that is not there).
enum class Missing { LastPartOnly, AnyPart };

// Links in a shared folder, one that others than its owner may write to (its group or
// everybody, sticky or not: /tmp, a team's folder): followed like any other, or only when the
// link is the file user's own or the folder owner's, so that a link another user planted there
// cannot lead this user's work to files of its choosing. The system applies that rule only to
// sticky folders open to everybody, and only where fs.protected_symlinks is set; Protected
// applies it to every shared folder, always.
enum class SharedFolders { FollowAny, Protected };

// Whether missing folders are made on the way, as mkdir -p makes them: each one its maker's
// alone (mode 0700 whatever the umask), the superuser's in another user's folder that user's.
// Only the folders of the path as named are made: a folder that only a link's target names is
// never made (the link's owner meant it).
enum class Make { Nothing, Folders };

// A relative path taken from a folder the program holds open (named `path` in what the walk
// answers).
struct From
{
    Descriptor folder;
    QByteArray path;
};

struct Walked
{
    // The path with its links resolved; empty when it cannot be (a missing part where that is
    // not allowed, a part that is not a folder, too many links, a link the shared-folder rule
    // forbids), with the reason in `error`. The result names no link.
    QByteArray path;
    QString error;
    // The system's error number where it refused a part (0 where a rule of the walk refused it),
    // and the part, as walked.
    int errorNumber = 0;
    QByteArray failedAt;
    // The deepest folder of the path that is there, held open: the folder the path names
    // (`name` empty), or the one that holds the path's last part, `name` (a file, or a name that
    // is not there). Not open where the path lies below a missing folder.
    Descriptor folder;
    QByteArray name;
    // The last part is not there, or a folder above it.
    bool missing = false;
    // The superuser's walk could not take the rights of a folder's owner (the system refused the
    // change): it stopped there, and `error` says so.
    bool rightsRefused = false;
    // With Make::Folders: why a missing folder of the path was not made (empty: none was missing
    // or all were made).
    QString unmade;
    // The user's rights the superuser's walk took on entering that user's folder (none: the
    // rights it started with).
    std::optional<FileRights> rights;
};

// Walks `path` (relative to `from` where given, else to the working folder) on the calling
// thread, with its rights.
Walked walk(const QByteArray &path, Missing missing, SharedFolders shared, Make make = Make::Nothing,
            const From *from = nullptr);

} // namespace LinkWalk
