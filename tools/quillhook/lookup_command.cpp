// quillhook lookup: the module, source file and line of code addresses, from the line table
// appended to an executable.
#include <iostream>

#include "linetable/table_pass.h"
#include "linetable/line_table.h"
#include "tools/quillhook/address.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/subcommands.h"
#include "tools/quillhook/find_module.h"
#include "tools/quillhook/json_text.h"
#include "tools/quillhook/standard_output.h"

namespace quillhook {
namespace {

// "00401000-00404FFF": the first and the last address of the code.
std::string CodeRangeText(const linetable::CodeSection& code) {
  const auto hex = [](std::uint64_t value) {
    return value > UINT32_MAX ? Hex8(static_cast<std::uint32_t>(value >> 32)) + Hex8(static_cast<std::uint32_t>(value))
                              : Hex8(static_cast<std::uint32_t>(value));
  };
  return hex(code.begin) + "-" + hex(code.end - 1);
}

}  // namespace

int RunLookup(const LookupOptions& options) {
  std::vector<std::uint32_t> offsets;
  for (const std::string& text : options.addresses) {
    const std::uint32_t offset = *ParseAddress(text);  // the option's check let only these through
    // In a stack trace every address after the first is a return address: its call is before it.
    offsets.push_back(options.frames && !offsets.empty() ? CallOf(offset) : offset);
  }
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

}  // namespace quillhook
