#include "crashinfo/breakpad_symbols.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <map>

#include "crashinfo/json_text.h"

namespace crashinfo {
namespace {

constexpr std::uint16_t kMachineI386 = 0x14C;
constexpr std::uint16_t kMachineAmd64 = 0x8664;
constexpr std::uint16_t kCodeSegment = 1;

// One line entry of the module, by address.
struct Line {
  std::uint32_t address;  // map offset
  std::uint32_t line;
  std::size_t file;
};

// One function: a run of publics at one address.
struct Function {
  std::uint32_t begin;  // map offset
  std::uint32_t end;
  const std::string* name;
  bool multiple;
};

// Hex as the format writes it: lower case, no prefix.
std::string LowerHex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%" PRIx64, value);
  return text;
}

}  // namespace

std::optional<std::string> BreakpadArch(std::uint16_t machine) {
  if (machine == kMachineI386) return "x86";
  if (machine == kMachineAmd64) return "x86_64";
  return std::nullopt;
}

std::string CodeIdOf(const image::CodeSection& code) {
  char text[32];
  std::snprintf(text, sizeof text, "%08" PRIX32 "%" PRIx64, code.timeDateStamp, code.imageSize);
  return text;
}

std::string DebugIdOf(const image::CodeSection& code) { return CodeIdOf(code); }

std::string WriteBreakpadSymbols(const BreakpadModule& module, const std::vector<linetable::KeepingSink::Section>& sections,
                                 const std::vector<linetable::PublicSymbol>& publics,
                                 const image::CodeSection& code, BreakpadCounts& counts) {
  counts = {};
  const std::uint64_t codeSize = code.end - code.begin;
  std::string text = "MODULE windows " + module.arch + " " + module.debugId + " " + module.name + "\n";
  text += "INFO CODE_ID " + module.codeId + " " + module.name + "\n";

  // Files numbered in the order the map first names them; entries in address order, the first
  // of one address in map order kept (as the table's lookup answers).
  std::map<std::string, std::size_t> fileNumbers;
  std::vector<Line> lines;
  for (const linetable::KeepingSink::Section& section : sections) {
    const auto [file, added] = fileNumbers.try_emplace(section.fileName, fileNumbers.size());
    if (added) {
      text += "FILE " + std::to_string(file->second) + " " + EscapeControls(section.fileName) + "\n";
      ++counts.files;
    }
    for (const linetable::KeepingSink::Entry& entry : section.entries) {
      if (entry.address < codeSize) lines.push_back({entry.address, entry.line, file->second});
    }
  }
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.address < b.address; });
  lines.erase(std::unique(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.address == b.address; }),
              lines.end());

  // Functions: the publics of the code segment inside the code, by address, each to the next.
  std::vector<const linetable::PublicSymbol*> codePublics;
  for (const linetable::PublicSymbol& symbol : publics) {
    if (symbol.segment == kCodeSegment && symbol.offset < codeSize) codePublics.push_back(&symbol);
  }
  std::stable_sort(codePublics.begin(), codePublics.end(),
                   [](const auto* a, const auto* b) { return a->offset < b->offset; });
  std::vector<Function> functions;
  for (const linetable::PublicSymbol* symbol : codePublics) {
    if (!functions.empty() && functions.back().begin == symbol->offset) {
      functions.back().multiple = true;
      continue;
    }
    if (!functions.empty()) functions.back().end = symbol->offset;
    functions.push_back({symbol->offset, static_cast<std::uint32_t>(codeSize), &symbol->name, false});
  }

  const auto rva = [&](std::uint64_t offset) { return LowerHex(code.rva + offset); };
  for (const Function& function : functions) {
    text += std::string("FUNC ") + (function.multiple ? "m " : "") + rva(function.begin) + " " +
            LowerHex(function.end - function.begin) + " 0 " + EscapeControls(*function.name) + "\n";
    ++counts.functions;
    // The entry whose line the function's first byte has, then every entry inside it.
    auto at = std::upper_bound(lines.begin(), lines.end(), function.begin,
                               [](std::uint32_t address, const Line& line) { return address < line.address; });
    if (at != lines.begin()) --at;
    for (; at != lines.end() && at->address < function.end; ++at) {
      const std::uint64_t begin = std::max(at->address, function.begin);
      const std::uint64_t next = at + 1 != lines.end() ? (at + 1)->address : codeSize;
      const std::uint64_t end = std::min<std::uint64_t>(next, function.end);
      text += rva(begin) + " " + LowerHex(end - begin) + " " + std::to_string(at->line) + " " + std::to_string(at->file) + "\n";
      ++counts.lines;
    }
  }
  for (const Function& function : functions) {
    text += std::string("PUBLIC ") + (function.multiple ? "m " : "") + rva(function.begin) + " 0 " +
            EscapeControls(*function.name) + "\n";
  }
  return text;
}

}  // namespace crashinfo
