// The compile hooks of unit Main: before each compile the program's uses clause is brought into
// line with ActivateLog and the executable's time stamp is recorded; after a successful compile
// that produced a new executable, the line table is appended to it.
#pragma once

#include <string>

#include "toolintf/tool_intf.h"

namespace addin {

// The executable's last-write time (local date-time) at the last recording before a compile;
// -1.0 when there was no executable then, 0.0 until the first recording after load. Not tied
// to a project: the last recording counts, whichever project it was for.
extern double LastExeTime;

// Event 0. Without tool services, a project name or its module, does nothing; otherwise edits
// the uses clause, records LastExeTime and deletes the project's old map file.
void PrepareCompile();

// Makes the uses clause of the module's program source agree with ActivateLog, through the
// module's editor. `module` stays the caller's. Sources that are not programs, or that the
// host gives no editor, reader or writer for, are left alone. Where logging on would put the
// unit inside a conditional block, or finds it named only inside one, the source is left alone
// and a warning box says why and names the block's line.
void UpdateUsesClause(toolintf::TIModuleInterface* module);

// Event 1 after a successful compile: runs the build's after-link step (which appends the line
// table) when logging is on and the executable's time stamp differs from LastExeTime.
void CompileFinished();

// The last-write time of the file, in local time, as a date-time with milliseconds.
// platform::FileOpenError (naming the file) when it cannot be opened or its time read.
double FileDateTime(const std::string& fileName);

}  // namespace addin
