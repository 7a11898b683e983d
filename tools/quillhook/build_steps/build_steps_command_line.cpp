// The command lines of the build steps: append, uses and verify.
#include "tools/quillhook/command_line_parts.h"

#include <memory>

#include "tools/quillhook/subcommands.h"

namespace quillhook {

// Shared by append and verify, so that both read the same maps in the same way. The options keep
// references to the fields of inputs, which must therefore outlive the parse.
void AddBuildInputOptions(CLI::App& sub, BuildInputs& inputs) {
  // One value for each --dll: in "--dll Tools.dpr Demo.exe" the second name stays free for the
  // positional EXE. The vector keeps the order of the command line, which is the order in which
  // the modules join the table.
  sub.add_option("--dll", inputs.dllProjects,
                 "A DLL project (.dpr) whose map file joins the table after EXE's; repeat the "
                 "option for several, in order")
      ->type_name("PROJECT.dpr")
      ->allow_extra_args(false);
  // The empty-text check comes first, so that an empty value is reported as such. RunAppend
  // dereferences the result of HostVersionOf without testing it and relies on the membership check
  // here.
  sub.add_option("--host-version", inputs.hostVersion,
                 "Host IDE version the map comes from; decides the end of the line-number part "
                 "(3 ends it at \"Program entry point at\", 4 and 5 at \"Bound resource files\")")
      ->check(CLI::Validator(
          [](std::string& text) { return text.empty() ? std::string("an empty host version") : std::string(); },
          "VERSION"))
      ->check(CLI::IsMember({5, 4, 3}))
      ->capture_default_str();
}

Subcommand AddAppendCommand(CLI::App* sub) {
  // Filled by the parse and read when the command runs, both after this function has returned. The
  // lambda shares ownership, which also keeps the address &options->exe valid for as long as the
  // lambda exists.
  auto options = std::make_shared<AppendOptions>();
  sub->add_option("EXE", options->exe, "The executable that the link produced")->required();
  AddBuildInputOptions(*sub, options->inputs);
  sub->footer(
      "Exit codes: 0 the table was appended, or EXE already has one; 1 EXE is missing, a map "
      "file is missing, unreadable or not in the expected layout (EXE is then unchanged), EXE is "
      "already signed (append before signing: bytes after a signature break it), or writing EXE "
      "failed; 64 a bad command line.");
  return {sub, {[options] { return RunAppend(*options); }, &options->exe, kExitFailure}};
}

Subcommand AddUsesCommand(CLI::App* app) {
  auto options = std::make_shared<UsesOptions>();
  // RunUses compares the state with "on" and takes any other text as off, so a misspelt state has
  // to be stopped here, before a file is edited.
  app->add_option("state", options->state, "on: logging on, the unit is named; off: taken out")
      ->required()
      ->check(CLI::IsMember({"on", "off"}));
  app->add_option("program", options->program, "the program source (.dpr), edited in place")
      ->required();
  app->footer(
      "The file is replaced atomically and keeps every other byte. Units, libraries, packages and "
      "programs without a uses clause are left as they are.\n"
      "Exit codes: 0 the clause agrees (edited, or already so, or nothing to edit); 1 the file "
      "cannot be read or written, or the clause cannot be made to agree (Errantscribe named in a "
      "form that cannot be removed safely; for on, no place outside a conditional block, or the "
      "unit named only inside one), the file unchanged; 64 a bad command line.");
  // The path handed out beside the lambda is the program source here, where append and verify give
  // the executable.
  return {app, {[options] { return RunUses(*options); }, &options->program, kExitFailure}};
}

Subcommand AddVerifyCommand(CLI::App* sub) {
  auto options = std::make_shared<VerifyOptions>();
  sub->add_option("EXE", options->exe, "The executable to check")->required();
  AddBuildInputOptions(*sub, options->inputs);
  // A flag, so it takes no value and can stand after the other arguments. It changes what goes to
  // standard output; the exit codes are the same with and without it.
  sub->add_flag("--json", options->json,
                "One JSON object on standard output for every outcome, its \"kind\" among its members "
                "(fresh, stale, no-table, maps-unusable, exe-unreadable, table-too-large, out-of-memory, "
                "damaged, two-tables); a failure still says its message on standard error. "
                "followedBy: {kind, tableEnd, offset, size} when a code signature follows the table, "
                "or (no-table) unknown data hides one");
  // Code 2 sets a damaged or doubled table apart from code 1, which covers a stale or absent table
  // and inputs that cannot be used.
  sub->footer(
      "Exit codes: 0 the table is fresh; 1 EXE has no line table, or it is stale (the first "
      "difference is named: module, unit, entry, table side and map side), or a map cannot be "
      "used, or EXE cannot be read; 2 the table is damaged (its offset is given) or EXE carries "
      "two tables; 64 a bad command line.");
  return {sub, {[options] { return RunVerify(*options); }, &options->exe, kExitFailure}};
}

}  // namespace quillhook
