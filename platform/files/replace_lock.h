// A lock held from the read of a file to its atomic replace (WriteFileAtomically), so that two
// of our programs changing one file at once take turns: the second reads the first's result
// instead of both starting from the same text and the last replace undoing the first's change.
// Advisory between our own programs: it keeps no other reader or writer out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/errors.h"
#include "platform/export.h"

namespace platform {

class QH_PLATFORM_API ReplaceLock {
 public:
  // Waits until no other process holds the lock for `path` (the target of a symbolic link),
  // then holds it until this object goes; `onWait`, when given, is called once before a wait
  // (another process holds the lock), so that a person can be told why nothing happens. A
  // file that does not exist yet is locked as well: the one that creates it goes first.
  // FileOpenError when the lock cannot be taken. Taking the lock creates, changes and deletes
  // no file. Within one process a path is locked once at a time (a second lock of it is no
  // exclusion: it waits for ever on Linux and is granted at once on Windows).
  explicit ReplaceLock(const std::string& path, const std::function<void()>& onWait = {});
  ~ReplaceLock();
  ReplaceLock(const ReplaceLock&) = delete;
  ReplaceLock& operator=(const ReplaceLock&) = delete;

 private:
  std::intptr_t handle_;  // a descriptor, or a HANDLE on Windows
};

}  // namespace platform
