// The uses-clause edit of the compile hook, applied to a program file on disk, for builds from
// the command line (`quillhook uses on|off PROGRAM.dpr`).
#pragma once

#include <cstddef>
#include <string>

#include "addin/uses_clause.h"

namespace addin {

// What UpdateUsesClauseInFile did: the planner's finding, with InsertDue and RemoveDue meaning
// that the entry was put in or taken out (every other finding leaves the file untouched), and
// for NoPlaceOutsideConditional and NamedInConditional the line (from 1) of the directive that
// opens the block in the way.
struct UsesFileResult {
  UsesFinding finding = UsesFinding::AlreadySo;
  std::size_t conditionalLine = 0;
};

// Makes the uses clause of the program file at `path` name the runtime unit (`activate`) or not.
// Like the compile hook, it looks for the program heading and the uses clause in the first 10000
// bytes and reads a clause that starts there to its end. The new entry starts with
// the file's own line break (the first one in the file; CR LF when it has none), so an LF-only
// file stays LF-only. Every other byte of the file stays as it was; the file is replaced
// atomically (a temporary file beside it, flushed, then renamed over it), keeping its
// permissions, and a symbolic link is followed to the file it names.
// Throws platform::FileOpenError when the file cannot be read and platform::WriteError when it
// cannot be replaced; the file is then unchanged.
UsesFileResult UpdateUsesClauseInFile(const std::string& path, bool activate);

}  // namespace addin
