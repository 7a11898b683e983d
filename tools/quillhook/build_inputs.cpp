/*
 * Registers --dll and --host-version on a subcommand and binds them to a BuildInputs that the
 * caller owns and must keep alive until parsing is over.
 */
#include "tools/quillhook/build_inputs.h"

#include <CLI/CLI.hpp>

namespace quillhook {

void AddBuildInputOptions(CLI::App& sub, BuildInputs& inputs) {
  sub.add_option("--dll", inputs.dllProjects,
                 "A DLL project (.dpr) whose map file joins the table after EXE's; repeat the "
                 "option for several, in order")
      ->type_name("PROJECT.dpr")
      ->allow_extra_args(false);
  // Validators run in the order added, so an empty value gets its own message before the
  // membership test.
  sub.add_option("--host-version", inputs.hostVersion,
                 "Host IDE version the map comes from; decides the end of the line-number part "
                 "(3 ends it at \"Program entry point at\", 4 and 5 at \"Bound resource files\")")
      ->check(CLI::Validator(
          [](std::string& text) { return text.empty() ? std::string("an empty host version") : std::string(); },
          "VERSION"))
      ->check(CLI::IsMember({5, 4, 3}))
      ->capture_default_str();
}

}  // namespace quillhook
