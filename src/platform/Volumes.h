#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The mounted file systems a user can search for client folders: "/", "/home", removable
// media and the like; not the system's own file systems (proc, sysfs, tmpfs, devices, ...).
struct VolumeInfo
{
    QString rootPath; // where it is mounted
    QString name;     // its label, or the root path when it has none
    QByteArray fileSystemType;

    bool operator==(const VolumeInfo &other) const = default;
};

namespace Volumes {

// The user's mounted file systems, in the order of the system's mount table.
QList<VolumeInfo> mounted();

// True for a file system a user keeps files on; false for the system's virtual and
// memory file systems and for anything mounted below /proc, /sys, /dev or /run (apart
// from removable media under /run/media).
bool isUserVolume(const QString &rootPath, const QByteArray &fileSystemType);

// The text shown for a volume in a menu.
QString menuText(const VolumeInfo &volume);

// Test seam: while set, mounted() returns this list instead of the system's.
void setTestVolumes(const QList<VolumeInfo> &volumes);
void clearTestVolumes();

} // namespace Volumes
