// quillhook lookup: the module, source file and line of code addresses, from the line table
// appended to an executable.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "linetable/table_pass.h"
#include "linetable/line_table.h"
#include "tools/quillhook/address.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/find_module.h"
#include "tools/quillhook/json_text.h"
#include "tools/quillhook/standard_output.h"

namespace quillhook {
namespace {

struct LookupOptions {
  std::string exe;
  std::vector<std::string> addresses;
  std::string module;
};

// "00401000-00404FFF": the first and the last address of the code.
std::string CodeRangeText(const linetable::CodeSection& code) {
  const auto hex = [](std::uint64_t value) {
    return value > UINT32_MAX ? Hex8(static_cast<std::uint32_t>(value >> 32)) + Hex8(static_cast<std::uint32_t>(value))
                              : Hex8(static_cast<std::uint32_t>(value));
  };
  return hex(code.begin) + "-" + hex(code.end - 1);
}

int RunLookup(const LookupOptions& options) {
  std::vector<std::uint32_t> offsets;
  for (const std::string& text : options.addresses) offsets.push_back(*ParseAddress(text));  // the option's check let only these through
  // One pass over the table's records answers every address: no index is built for a few
  // addresses, and the entries are never all in memory.
  const std::optional<linetable::ScanResult> scanned = linetable::ScanResolveFile(options.exe, options.module, offsets);
  if (!ModuleFoundOrReport(options.exe, scanned, options.module)) return kExitTable;
  const std::string& module = scanned->modules[*scanned->moduleIndex];
  const std::optional<linetable::CodeSection> code = CodeSectionOf(options.exe, *scanned->moduleIndex, module);
  bool allResolved = true;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    const std::string& text = options.addresses[i];
    if (code && !code->Contains(offsets[i])) {
      std::cout << text << ": no line information in " << EscapeControls(module) << ": outside its code section ("
                << CodeRangeText(*code) << ")\n";
      allResolved = false;
    } else if (const auto& location = scanned->locations[i]) {
      std::cout << text << ": " << EscapeControls(module) << " " << EscapeControls(location->fileName) << ":"
                << location->line << '\n';
    } else {
      std::cout << text << ": no line information in " << EscapeControls(module) << '\n';
      allResolved = false;
    }
  }
  FinishStandardOutput();
  return allResolved ? kExitSuccess : kExitFailure;
}

}  // namespace

Command AddLookupCommand(CLI::App& parent) {
  auto options = std::make_shared<LookupOptions>();
  CLI::App* sub = parent.add_subcommand(
      "lookup", "Show the module, source file and line of each ADDRESS, from the line table "
                "appended to EXE.");
  sub->add_option("EXE", options->exe, "An executable with an appended line table")->required();
  sub->add_option("ADDRESS", options->addresses,
                  "A code address: 0001:00044F40 (segment:offset as the map prints it), "
                  "'$00044F40' (quote it from the shell), 0x44F40 or 44F40; only the offset "
                  "counts")
      ->required()
      ->check(CLI::Validator(
          [](std::string& text) {
            return ParseAddress(text) ? std::string()
                                      : "\"" + text + "\" is not an address (forms: "
                                        "0001:00044F40, $00044F40, 0x44F40, 44F40)";
          },
          "ADDRESS"));
  sub->add_option("--module", options->module,
                  "Look in this module of the table (e.g. Tools.dpr; letter case does not "
                  "matter) instead of the executable's");
  sub->footer(
      "An address outside the module's code section has no line information; the section is read "
      "from the PE or ELF headers of EXE (for a DLL project's module, of the .dll beside EXE). "
      "Where they cannot be read, the answer is the nearest line below the address.\n"
      "Exit codes: 0 every address resolved; 1 some address has no line information, or standard "
      "output cannot be written; 2 EXE "
      "has no line table, cannot be read, has no such module, or its table is damaged; 64 a bad "
      "command line or an ADDRESS in none of the forms.");
  return Command{sub, [options] { return RunLookup(*options); }, &options->exe, kExitTable};
}

}  // namespace quillhook
