#pragma once

#include <QString>

#include <atomic>
#include <functional>

// The walk of one file system in search of client folders. It runs on any thread and
// touches no shared table: every match is handed to the caller.
//
// The walk stays on the file system that holds the root (folders of other file systems
// mounted below it are left out), follows no link to a folder, visits every folder at most
// once (a folder bind-mounted into its own tree is not walked again), leaves out /proc,
// /sys and /dev and every folder it cannot open, and checks the stop request before every
// folder and before every match it hands on.
namespace VolumeWalk {

struct Result
{
    bool started = false; // the root could be opened as a folder
    bool stopped = false; // the stop request ended the walk before its end
    qint64 folders = 0;   // folders read
    qint64 matches = 0;   // matches handed on
};

// The file name that matches, exactly.
inline constexpr auto MatchName = "client.cfg";

// Walks the tree below root and calls onMatch with the absolute path of every entry named
// exactly "client.cfg" that is a regular file or a link to one (the link's own path). Names
// are walked as bytes: a folder whose name is not UTF-8 is found like any other, and the
// path handed on keeps its bytes (FileNames).
Result walk(const QString &root, const std::atomic<bool> &stop, const std::function<void(const QString &)> &onMatch);

} // namespace VolumeWalk
