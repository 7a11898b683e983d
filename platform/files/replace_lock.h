// A lock held from the read of a file to its atomic replace (WriteFileAtomically), so that two
// of our programs changing one file at once take turns: the second reads the first's result
// instead of both starting from the same text and the last replace undoing the first's change.
// Advisory between our own programs: it keeps no other reader or writer out.
//
// Which lock a path takes differs between the systems, as what WriteFileAtomically replaces does:
// - POSIX (replace_lock_posix.cpp, flock(2) on the file): an existing file is opened with every
//   symbolic link followed and its own inode is locked, so a link and its target, two links to
//   one file, and the hard links of one file share one lock (the replace there replaces a
//   link's target). While there is no file at the path, a link that points at nothing included,
//   the folder holding the path as written is locked instead (its target when that folder is a
//   link; not the folder of a missing link target, where the replace creates the file), and
//   every missing file of that folder shares that lock. It excludes every process that takes it.
// - Windows (replace_lock_win32.cpp, a named mutex): the lock is named after the path as
//   written, made absolute by its text alone (GetFullPathNameA): the identity of its folder,
//   opened following symbolic links and junctions, and its last name with ASCII letters in upper
//   case. The last name is not followed: a symbolic link to a file takes the lock of its own
//   name, not its target's (the replace there replaces the link itself), so a link and its
//   target, two links to one file, or two hard links take different locks. A missing file takes
//   the lock of its name alike; its folder must exist. The last name goes into the mutex's name
//   hashed, so two files of one folder may share a lock (they only take turns). The mutex is in
//   the session's namespace ("Local\"): it excludes the programs of one session only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/errors.h"
#include "platform/export.h"

namespace platform {

class QH_PLATFORM_API ReplaceLock {
 public:
  // Waits until no other process holds the lock for `path` (which lock that is on each system:
  // above), then holds it until this object goes; `onWait`, when given, is called once before a
  // wait (another process holds the lock), so that a person can be told why nothing happens. A
  // file that does not exist yet is locked as well: the one that creates it goes first.
  // FileOpenError when the lock cannot be taken (POSIX: also when the path is a folder or
  // another file that is not a regular one). Taking the lock creates, changes and deletes no
  // file. Within one process a path is to be locked once at a time. A second lock of it waits,
  // on POSIX, for the first to go (for ever in the thread that holds the first); on Windows it
  // is granted at once in the thread that holds the first (a mutex belongs to a thread: no
  // exclusion there) and waits for the first to go in any other thread.
  explicit ReplaceLock(const std::string& path, const std::function<void()>& onWait = {});
  ~ReplaceLock();
  ReplaceLock(const ReplaceLock&) = delete;
  ReplaceLock& operator=(const ReplaceLock&) = delete;

 private:
  std::intptr_t handle_;  // a descriptor, or a HANDLE on Windows
};

}  // namespace platform
