// quillhook uses on|off PROGRAM.dpr: makes a program's uses clause agree with logging on or off,
// as the add-in does before each compile, for builds that run outside the IDE.
#include <iostream>
#include <string>

#include "addin/uses_file.h"
#include "addin/uses_messages.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/subcommands.h"

namespace quillhook {
namespace {

// Whether the clause cannot be made to agree: the unit named in a form that cannot be taken out,
// or logging on with no place outside a conditional block (or the unit named only inside one).
bool CannotAgree(addin::UsesFinding finding) {
  switch (finding) {
    case addin::UsesFinding::RemoveUnsafe:
    case addin::UsesFinding::NeedMoreText:
    case addin::UsesFinding::NoPlaceOutsideConditional:
    case addin::UsesFinding::NamedInConditional: return true;
    default: return false;
  }
}

}  // namespace

int RunUses(const UsesOptions& options) {
  const bool activate = options.state == "on";
  const addin::UsesFileResult result = addin::UpdateUsesClauseInFile(options.program, activate);
  const std::string text = options.program + ": " + addin::DescribeUsesFileOutcome(result);
  if (CannotAgree(result.finding)) {
    PrintError(text);
    return kExitFailure;
  }
  std::cout << text << '\n';
  return kExitSuccess;
}

}  // namespace quillhook
