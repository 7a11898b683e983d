// quillhook verify: the post-build check of a build server. Exit 0 when EXE carries exactly one
// line table that decodes and whose records are what `append` would build from the maps now.
// Every other outcome says what it is on standard error; with --json, every outcome, fresh or
// not, is also one JSON object on standard output (verify_outcome.h lists the kinds).
#include <iostream>

#include "tools/quillhook/build_inputs.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/no_table_message.h"
#include "tools/quillhook/standard_output.h"
#include "tools/quillhook/subcommands.h"
#include "tools/quillhook/verify_outcome.h"

namespace quillhook {

int RunVerify(const VerifyOptions& options) {
  const VerifyOutcome outcome = VerifyExecutable(options.exe, options.inputs.dllProjects,
                                                 *linetable::HostVersionOf(options.inputs.hostVersion));
  if (options.json) std::cout << VerifyJson(options.exe, outcome) << '\n';
  // A table read through the code signature after it: fresh or not, where the signature lies.
  if (outcome.kind != VerifyKind::NoTable && outcome.report.followedBy) {
    PrintError(FollowingNote(options.exe, *outcome.report.followedBy));
  }
  if (outcome.kind != VerifyKind::Fresh) PrintError(VerifyMessage(options.exe, outcome));
  else if (!options.json) std::cout << VerifyMessage(options.exe, outcome) << '\n';
  FinishStandardOutput();
  return ExitCodeOf(outcome.kind);
}

}  // namespace quillhook
