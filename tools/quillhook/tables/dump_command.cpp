// quillhook dump: what the line table at the end of an executable holds, as text for people or
// as JSON for tools.
#include <algorithm>
#include <iostream>

#include "linetable/line_table.h"
#include "platform/counted.h"
#include "crashinfo/address.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/subcommands.h"
#include "tools/quillhook/tables/find_module.h"
#include "crashinfo/json_text.h"
#include "crashinfo/no_table_message.h"
#include "tools/quillhook/standard_output.h"

namespace quillhook {
namespace {

// What dump shows of a section record, beyond what the record itself holds.
struct SectionFacts {
  // Size of the section's whole record in the table, so it is more than the entries alone and is
  // set even when there are none.
  std::uint64_t bytes = 0;
  std::uint16_t lowLine = 0, highLine = 0;
  std::uint32_t lowAddress = 0, highAddress = 0;
};

// `end` is the offset just past the section's record: the next record, or the module's filler.
SectionFacts FactsOf(const linetable::SectionRecord& section, std::uint64_t end) {
  SectionFacts facts;
  facts.bytes = end - section.offset;
  // Must come before the dereferences below: for an empty range minmax_element returns the end
  // iterator, which may not be read.
  if (section.entries.empty()) return facts;
  const auto [lowLine, highLine] = std::minmax_element(
      section.entries.begin(), section.entries.end(),
      [](const auto& a, const auto& b) { return a.line < b.line; });
  const auto [lowAddress, highAddress] = std::minmax_element(
      section.entries.begin(), section.entries.end(),
      [](const auto& a, const auto& b) { return a.address < b.address; });
  facts.lowLine = lowLine->line;
  facts.highLine = highLine->line;
  facts.lowAddress = lowAddress->address;
  facts.highAddress = highAddress->address;
  return facts;
}

// Records carry a start offset but no end, so a section ends where the next one in the module
// begins. This relies on sections being kept in table order; otherwise the unsigned subtraction in
// FactsOf would wrap.
std::uint64_t SectionEnd(const linetable::ModuleRecord& module, std::size_t index) {
  if (index + 1 < module.sections.size()) return module.sections[index + 1].offset;
  // The last section ends with the module's records. One byte, the name and four more bytes
  // precede them, and module.size counts the records alone: a module at offset 20 with an 8-byte
  // name and size 100 ends at 20 + 1 + 8 + 4 + 100 = 133.
  return module.offset + 1 + module.name.size() + 4 + module.size;
}

// Only blockOffset is a position in the file; add it to a module or section offset to find that
// record there. With the table at 5000, a section at 40 starts at file byte 5040. The size printed
// adds the 8-byte trailer, which totalSize leaves out.
void PrintText(const std::string& exe, const linetable::LineTable& table) {
  std::cout << crashinfo::EscapeControls(exe) << ": line table at file offset " << table.blockOffset << ", "
            << table.totalSize + 8ull << " bytes with the trailer, "
            << platform::Counted(table.modules.size(), "module", "modules")
            << "; offsets below count from the start of the table\n";
  for (const auto& module : table.modules) {
    std::cout << "module " << crashinfo::EscapeControls(module.name) << " at " << module.offset << ": "
              << platform::Counted(module.sections.size(), "section", "sections") << ", "
              << platform::Counted(linetable::EntryCount(module), "entry", "entries") << ", " << module.size
              << " bytes of section records\n";
    for (std::size_t i = 0; i < module.sections.size(); ++i) {
      const auto& section = module.sections[i];
      const SectionFacts facts = FactsOf(section, SectionEnd(module, i));
      std::cout << "  " << crashinfo::EscapeControls(section.fileName) << " at " << section.offset << ": "
                << platform::Counted(section.entries.size(), "entry", "entries") << " in " << facts.bytes << " bytes, lines "
                << facts.lowLine << "-" << facts.highLine << ", addresses "
                << crashinfo::Hex8(facts.lowAddress) << "-" << crashinfo::Hex8(facts.highAddress) << '\n';
    }
  }
}

// Unlike the text form, totalSize is given here without the trailer, and addresses are plain
// decimal numbers, as JSON has no hexadecimal ones.
void PrintJson(const std::string& exe, const linetable::LineTable& table) {
  std::cout << "{\"file\":" << crashinfo::JsonQuote(exe) << ",\"blockOffset\":" << table.blockOffset
            << ",\"totalSize\":" << table.totalSize;
  // The key is left out when nothing follows the table, so a reader must treat it as optional.
  if (table.followedBy) std::cout << ",\"followedBy\":" << crashinfo::FollowingJson(*table.followedBy);
  std::cout << ",\"modules\":[";
  for (std::size_t m = 0; m < table.modules.size(); ++m) {
    const auto& module = table.modules[m];
    // The comma goes before each element but the first, which leaves no trailing comma and keeps
    // an empty list valid as [].
    std::cout << (m ? "," : "") << "\n {\"name\":" << crashinfo::JsonQuote(module.name)
              << ",\"offset\":" << module.offset << ",\"size\":" << module.size
              << ",\"entries\":" << linetable::EntryCount(module) << ",\"sections\":[";
    for (std::size_t i = 0; i < module.sections.size(); ++i) {
      const auto& section = module.sections[i];
      const SectionFacts facts = FactsOf(section, SectionEnd(module, i));
      std::cout << (i ? "," : "") << "\n  {\"file\":" << crashinfo::JsonQuote(section.fileName)
                << ",\"offset\":" << section.offset << ",\"bytes\":" << facts.bytes
                << ",\"entries\":" << section.entries.size() << ",\"lowLine\":" << facts.lowLine
                << ",\"highLine\":" << facts.highLine << ",\"lowAddress\":" << facts.lowAddress
                << ",\"highAddress\":" << facts.highAddress << "}";
    }
    std::cout << "]}";
  }
  std::cout << "]}\n";
}

}  // namespace

int RunDump(const DumpOptions& options) {
  const auto table = ReadTableOrReport(options.exe);
  // The reason has already been printed by ReadTableOrReport, so only the exit code is left to
  // give.
  if (!table) return kExitFailure;
  if (options.json) {
    PrintJson(options.exe, *table);
  } else {
    PrintText(options.exe, *table);
  }
  // Has to follow the last write: output that never reached its destination must end in failure,
  // not in the success returned below.
  FinishStandardOutput();
  return kExitSuccess;
}

}  // namespace quillhook
