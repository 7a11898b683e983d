// quillhook verify: the post-build check of a build server. Exit 0 when EXE carries exactly one
// line table that decodes and whose records are what `append` would build from the maps now.
// Every other outcome says what it is on standard error; with --json, every outcome, fresh or
// not, is also one JSON object on standard output (verify_outcome.h lists the kinds).
#include <iostream>

#include "tools/quillhook/build_steps/build_inputs.h"
#include "tools/quillhook/command.h"
#include "crashinfo/no_table_message.h"
#include "tools/quillhook/standard_output.h"
#include "tools/quillhook/subcommands.h"
#include "crashinfo/verify_outcome.h"

namespace quillhook {

int RunVerify(const VerifyOptions& options) {
  const crashinfo::VerifyOutcome outcome = crashinfo::VerifyExecutable(options.exe, options.inputs.dllProjects,
                                                 *linetable::HostVersionOf(options.inputs.hostVersion));
  if (options.json) std::cout << crashinfo::VerifyJson(options.exe, outcome) << '\n';
  // A table read through the code signature after it: fresh or not, where the signature lies.
  if (outcome.kind != crashinfo::VerifyKind::NoTable && outcome.report.followedBy) {
    PrintError(crashinfo::FollowingNote(options.exe, *outcome.report.followedBy));
  }
  if (outcome.kind != crashinfo::VerifyKind::Fresh) PrintError(crashinfo::VerifyMessage(options.exe, outcome));
  else if (!options.json) std::cout << crashinfo::VerifyMessage(options.exe, outcome) << '\n';
  FinishStandardOutput();
  return crashinfo::ExitCodeOf(outcome.kind);
}

}  // namespace quillhook
