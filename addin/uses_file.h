// The uses-clause edit of the compile hook, applied to a program file on disk, for builds from
// the command line (`quillhook uses on|off PROGRAM.dpr`).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace addin {

enum class UsesFileOutcome {
  Inserted,      // the runtime unit was put in as the first entry of the uses clause
  Removed,       // its entry was taken out
  AlreadySo,     // the uses clause already agreed; the file was not touched
  NotAProgram,   // the file is not a program source (a unit, library or package); not touched
  NoUsesClause,  // a program without a uses clause; not touched
  LeftAsIs,      // the unit is named in a form that could not be taken out safely; not touched
  // On: the unit could go only inside a conditional block ({$IFDEF} ... {$ENDIF}), which builds
  // without the condition would not see; not touched.
  NoPlaceOutsideConditional,
  // On: the unit is named only inside a conditional block, and a second entry would name it
  // twice where the condition holds; not touched.
  NamedInConditional,
};

// What UpdateUsesClauseInFile did, and for the two conditional outcomes the line (from 1) of
// the directive that opens the block in the way.
struct UsesFileResult {
  UsesFileOutcome outcome = UsesFileOutcome::AlreadySo;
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

// A short sentence saying what happened, for the command line ("inserted Errantscribe into the
// uses clause").
std::string DescribeUsesFileOutcome(const UsesFileResult& result);

}  // namespace addin
