// quillhook uses on|off PROGRAM.dpr: makes a program's uses clause agree with logging on or off,
// as the add-in does before each compile, for builds that run outside the IDE.
#include <iostream>

#include "addin/uses_file.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/subcommands.h"

namespace quillhook {
int RunUses(const UsesOptions& options) {
  const bool activate = options.state == "on";
  const addin::UsesFileResult result = addin::UpdateUsesClauseInFile(options.program, activate);
  std::cout << options.program << ": " << addin::DescribeUsesFileOutcome(result) << '\n';
  return kExitSuccess;
}

}  // namespace quillhook
