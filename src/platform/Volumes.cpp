/*
 * Lists the mounted file systems that QStorageInfo reports, keeping only valid ones that
 * isUserVolume accepts, and formats a volume's name for menus. While a test list is set in the
 * function-local static, mounted() returns that list instead and never asks the system;
 * clearTestVolumes hands back the system's list.
 */
#include "platform/Volumes.h"

#include <QStorageInfo>
#include <optional>

namespace {

// Unset by default; set and reset only by setTestVolumes and clearTestVolumes.
std::optional<QList<VolumeInfo>> &testVolumes()
{
    static std::optional<QList<VolumeInfo>> volumes;
    return volumes;
}

bool isBelow(const QString &path, QLatin1String folder)
{
    // Matches the folder itself or a path below it at a separator, so "/run" matches "/run/user"
    // but not "/runtime"; when path starts with folder and differs from it, it is longer, so
    // at(folder.size()) is in range.
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == u'/');
}

} // namespace

namespace Volumes {

bool isUserVolume(const QString &rootPath, const QByteArray &fileSystemType)
{
    static const QList<QByteArray> systemTypes{
        "autofs", "binfmt_misc", "bpf",      "cgroup",          "cgroup2",    "configfs",  "debugfs",
        "devpts", "devtmpfs",    "efivarfs", "fusectl",         "hugetlbfs",  "mqueue",    "nsfs",
        "proc",   "pstore",      "ramfs",    "rpc_pipefs",      "securityfs", "selinuxfs", "squashfs",
        "sysfs",  "tmpfs",       "tracefs",  "fuse.gvfsd-fuse", "fuse.portal"};
    // An empty root path or a listed type is rejected before any folder rule is tried.
    if (rootPath.isEmpty() || systemTypes.contains(fileSystemType))
        return false;
    // Checked before the folder list, since /run/media lies under /run and would otherwise be
    // rejected.
    if (isBelow(rootPath, QLatin1String("/run/media")))
        return true;
    for (QLatin1String folder : {QLatin1String("/proc"), QLatin1String("/sys"), QLatin1String("/dev"),
                                 QLatin1String("/run"), QLatin1String("/snap")})
        if (isBelow(rootPath, folder))
            return false;
    return true;
}

QList<VolumeInfo> mounted()
{
    if (testVolumes())
        return *testVolumes();
    QList<VolumeInfo> volumes;
    const QList<QStorageInfo> all = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &s : all) {
        if (!s.isValid() || !isUserVolume(s.rootPath(), s.fileSystemType()))
            continue;
        // A volume without a label takes its root path as name, which menuText then shows alone.
        volumes.append({s.rootPath(), s.name().isEmpty() ? s.rootPath() : s.name(), s.fileSystemType()});
    }
    return volumes;
}

QString menuText(const VolumeInfo &volume)
{
    // Example: name "USB" at "/media/usb" gives "USB (/media/usb)"; no name, or a name equal to
    // the path, gives "/media/usb".
    if (volume.name.isEmpty() || volume.name == volume.rootPath)
        return volume.rootPath;
    return volume.name + QStringLiteral(" (") + volume.rootPath + QLatin1Char(')');
}

void setTestVolumes(const QList<VolumeInfo> &volumes)
{
    testVolumes() = volumes;
}

void clearTestVolumes()
{
    testVolumes().reset();
}

} // namespace Volumes
