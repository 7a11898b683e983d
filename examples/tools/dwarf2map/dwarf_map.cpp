/*
 * Turns objdump's text into linker map text in three steps. ParseObjdump walks the dump once and
 * gathers the entry point, the .text range, the functions and the line rows; BuildSections
 * regroups the rows by source file; FormatMap converts addresses into offsets and prints them. The
 * parser relies on the order of the dump: the symbols of a PE program are resolved with the
 * section number and start address that the section headers must have given by then. Input that
 * cannot be used ends in a MapError, from the parsing or the formatting step.
 */
#include "dwarf_map.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>

namespace dwarf2map {
namespace {

// The tokens are views into `line` and last no longer than the text behind it. Blanks at the end
// of a line add no empty token.
std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    std::size_t end = pos;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    if (end > pos) tokens.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return tokens;
}

// The whole text must be digits of the base and fit 64 bits, apart from an 0x prefix in base 16.
// Empty text, a sign, a stray character as in "40G0" and overflow give nullopt.
std::optional<std::uint64_t> Number(std::string_view text, int base) {
  if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) text.remove_prefix(2);
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string Hex(std::uint64_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(value));
  return buffer;
}

std::string Where(std::size_t lineNo) { return "objdump output line " + std::to_string(lineNo) + ": "; }

// A decoded line row reads "FILE LINE 0xADDRESS [VIEW] [x]", LINE being "-" for the end of a
// sequence. The file name may hold blanks, so the row is found from its address column.
struct RowTokens {
  std::string file;
  std::string_view line;
  std::string_view address;
};

std::optional<RowTokens> SplitRow(const std::vector<std::string_view>& tokens) {
  // In "My Unit.pas 7 0x401010 1 x" the address is token 3, so token 2 is the line and tokens 0
  // and 1 are joined into the file name.
  for (std::size_t i = 2; i < tokens.size(); ++i) {
    // Just the prefix is tested, so a damaged address such as 0x40G0 still counts as a row, and
    // ParseObjdump reports it instead of skipping it like a heading.
    if (!tokens[i].starts_with("0x")) continue;
    std::string_view line = tokens[i - 1];
    bool lineLike = line == "-" || Number(line, 10).has_value();
    if (!lineLike) return std::nullopt;
    RowTokens row{std::string(tokens[0]), line, tokens[i]};
    for (std::size_t j = 1; j + 1 < i; ++j) row.file += " " + std::string(tokens[j]);
    return row;
  }
  return std::nullopt;
}

// A function of the symbol table, or nullopt for any other line or symbol. PE values are
// offsets in the section numbered `textSection` (from 1), made run-time addresses from
// `textStart`.
std::optional<FunctionSymbol> ReadSymbol(const std::vector<std::string_view>& tokens, bool portableExecutable,
                                         std::uint64_t textSection, std::uint64_t textStart) {
  if (portableExecutable) {
    // "[  4](sec  1)(fl 0x00)(ty   20)(scl   3) (nx 0) 0x0000000000000010 pre_c_init": tokens
    // split at blanks, so the fields are found in the text put back together.
    if (tokens.size() < 3 || !tokens[0].starts_with("[")) return std::nullopt;
    const std::size_t valueAt = tokens.size() - 2;  // the value, then the name
    if (!tokens[valueAt].starts_with("0x")) return std::nullopt;
    std::string fields;
    // Joining without blanks turns "(sec" and "1)" into "(sec1)", so the table's padding does not
    // matter to the search below.
    for (std::size_t i = 0; i < valueAt; ++i) fields += tokens[i];
    // Reads from behind "(name" to the next closing parenthesis. A field that is absent or not a
    // plain number gives nullopt; the minus sign of "(sec-2)" drops a symbol this way.
    const auto field = [&](std::string_view name) -> std::optional<std::uint64_t> {
      const std::size_t at = fields.find("(" + std::string(name));
      if (at == std::string::npos) return std::nullopt;
      const std::size_t start = at + 1 + name.size();
      const std::size_t close = fields.find(')', start);
      if (close == std::string::npos) return std::nullopt;
      return Number(std::string_view(fields).substr(start, close - start), name == "ty" ? 16 : 10);
    };
    const auto section = field("sec"), type = field("ty"), storage = field("scl");
    const auto value = Number(tokens[valueAt], 16);
    if (!section || !type || !storage || !value || *section != textSection || *type != 0x20 ||
        (*storage != 2 && *storage != 3))
      return std::nullopt;
    return FunctionSymbol{std::string(tokens.back()), textStart + *value};
  }
  // "0000000000401090 g     F .text  0000000000000056 main"
  if (tokens.size() < 5) return std::nullopt;
  const auto address = Number(tokens[0], 16);
  if (!address) return std::nullopt;
  bool function = false;
  std::size_t at = 1;
  // The number of flags varies, so one-character tokens are skipped up to the section name, noting
  // an F on the way. The sample above stops at ".text" with `at` equal to 3.
  for (; at < tokens.size() && tokens[at].size() == 1; ++at) function |= tokens[at] == "F";
  if (!function || at + 2 >= tokens.size() || tokens[at] != ".text" || !Number(tokens[at + 1], 16))
    return std::nullopt;
  return FunctionSymbol{std::string(tokens.back()), *address};
}

}  // namespace

ProgramLines ParseObjdump(std::string_view text) {
  ProgramLines program;
  bool haveEntry = false, haveText = false, inLines = false, inSymbols = false;
  std::uint64_t textSection = 0;
  std::vector<LineRow> sequence;
  // An empty sequence is not stored, so an end row that follows another adds nothing. clear() puts
  // the moved-from vector back into a known state.
  auto closeSequence = [&] {
    if (!sequence.empty()) program.sequences.push_back(std::move(sequence));
    sequence.clear();
  };

  std::size_t lineNo = 0;
  while (!text.empty()) {
    std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto tokens = Tokens(line);
    if (tokens.empty()) continue;

    if (!inLines && line.find("file format pei-") != std::string_view::npos) {
      program.portableExecutable = true;
    } else if (line.starts_with("start address ") && tokens.size() == 3) {
      auto entry = Number(tokens[2], 16);
      if (!entry) throw MapError(Where(lineNo) + "start address \"" + std::string(tokens[2]) + "\" is not hexadecimal");
      program.entry = *entry;
      haveEntry = true;
    } else if (!inLines && tokens.size() >= 4 && tokens[1] == ".text" && Number(tokens[0], 10)) {
      auto size = Number(tokens[2], 16), vma = Number(tokens[3], 16);
      if (!size || !vma) throw MapError(Where(lineNo) + "cannot read the size and address of .text");
      program.textSize = *size;
      program.textStart = *vma;
      // The section headers are numbered from 0 but COFF symbols count sections from 1, so index 0
      // becomes 1. The branch condition has already read this token as a number.
      textSection = *Number(tokens[0], 10) + 1;
      haveText = true;
    } else if (!inLines && line.starts_with("SYMBOL TABLE:")) {
      inSymbols = true;
    } else if (line.starts_with("Contents of the .debug_line section")) {
      inLines = true;
      // The symbol branch is tested before the line-row branches, so with this flag left set the
      // rows would go to ReadSymbol.
      inSymbols = false;
    } else if (inSymbols) {
      if (auto symbol = ReadSymbol(tokens, program.portableExecutable, textSection, program.textStart))
        program.functions.push_back(std::move(*symbol));
    } else if (inLines && line.starts_with("CU: ")) {
      closeSequence();
    } else if (inLines) {
      auto row = SplitRow(tokens);
      if (!row) continue;  // column headings, include-file notes
      if (row->line == "-") {
        closeSequence();
        continue;
      }
      // SplitRow has checked that the line is a number, but LineRow holds 32 bits, so a larger one
      // must fail here rather than be cut by the cast.
      auto lineNumber = Number(row->line, 10);
      auto address = Number(row->address, 16);
      if (!lineNumber || *lineNumber > 0xFFFFFFFFu || !address)
        throw MapError(Where(lineNo) + "cannot read the line number and address of \"" + std::string(line) + "\"");
      sequence.push_back({row->file, static_cast<std::uint32_t>(*lineNumber), *address});
    }
  }
  // The text may stop without an end row; the rows gathered so far still count.
  closeSequence();

  if (!haveEntry) throw MapError("objdump output: no \"start address\" line (was -f given?)");
  if (!haveText) throw MapError("objdump output: no .text section in the section headers (was -h given?)");
  if (program.sequences.empty())
    throw MapError("objdump output: no line rows; was the program compiled with DWARF line information (-g)?");
  return program;
}

std::vector<MapSection> BuildSections(const ProgramLines& program) {
  std::map<std::string, std::vector<LineRow>> byFile;
  // The map iterates by name. This list keeps the order of first appearance, which decides between
  // sections that start at the same address, as the last sort is stable.
  std::vector<std::string> fileOrder;
  for (const auto& sequence : program.sequences) {
    for (std::size_t i = 0; i < sequence.size(); ++i) {
      // Of rows that share an address, the last one is the row for that address.
      if (i + 1 < sequence.size() && sequence[i + 1].address == sequence[i].address) continue;
      auto [it, added] = byFile.try_emplace(sequence[i].file);
      if (added) fileOrder.push_back(sequence[i].file);
      it->second.push_back(sequence[i]);
    }
  }

  std::vector<MapSection> sections;
  for (const auto& file : fileOrder) {
    auto& rows = byFile[file];
    // Stable, so that rows of different sequences sharing an address stay in input order; the loop
    // below then lets the later one replace the earlier.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const LineRow& a, const LineRow& b) { return a.address < b.address; });
    MapSection section{file, {}};
    for (const auto& row : rows) {
      if (!section.rows.empty() && section.rows.back().address == row.address) {
        section.rows.back() = row;
        continue;
      }
      // Sorted rows keep this difference from wrapping. From 0x401000 to 0x410FFF is 0xFFFF and
      // stays together; one byte more starts a new section.
      if (!section.rows.empty() && row.address - section.rows.back().address >= 0x10000) {
        sections.push_back(std::move(section));
        section = MapSection{file, {}};
      }
      section.rows.push_back(row);
    }
    if (!section.rows.empty()) sections.push_back(std::move(section));
  }
  std::stable_sort(sections.begin(), sections.end(), [](const MapSection& a, const MapSection& b) {
    return a.rows.front().address < b.rows.front().address;
  });
  return sections;
}

namespace {

std::string BaseName(const std::string& path) {
  auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "dir/A.pas" gives "A". A name whose last dot is its first character, such as ".pas", is kept
// whole.
std::string UnitName(const std::string& file) {
  std::string name = BaseName(file);
  auto dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The offset of `address` in segment 0001, which starts at `base`.
std::uint64_t Offset(std::uint64_t address, std::uint64_t base, const std::string& what) {
  // Must come before the subtraction, which is unsigned and would wrap to a huge offset.
  if (address < base)
    throw MapError(what + ": address " + Hex(address) + " lies before the code section at " + Hex(base));
  if (address - base > 0xFFFFFFFFu)
    throw MapError(what + ": address " + Hex(address) + " does not fit the map's 8 hexadecimal digits");
  return address - base;
}

}  // namespace

std::string FormatMap(const ProgramLines& program, const std::vector<MapSection>& sections,
                      EndMarkers markers) {
  // With .text at 0x140001000, the PE address 0x140001584 becomes 0x584; with base 0, an ELF
  // address is its own offset.
  const std::uint64_t base = program.portableExecutable ? program.textStart : 0;
  const std::uint64_t textOffset = Offset(program.textStart, base, ".text");
  // Worked out before anything is written, so an entry point out of range throws even when
  // `markers` leaves its line out.
  const std::uint64_t entryOffset = Offset(program.entry, base, "entry point");
  char buffer[96];
  std::string map = "\r\n Start         Length     Name                   Class\r\n";
  std::snprintf(buffer, sizeof buffer, " 0001:%08llX %08llXH .text                   CODE\r\n\r\n\r\n",
                static_cast<unsigned long long>(textOffset),
                static_cast<unsigned long long>(program.textSize & 0xFFFFFFFFu));
  map += buffer;

  // The publics, as the linker lists them by value; functions outside the code are left out.
  std::vector<std::pair<std::uint64_t, std::string>> publics;
  for (const FunctionSymbol& function : program.functions) {
    // The first comparison keeps the subtraction from wrapping. The end is exclusive: with size
    // 0x6D08, offset 0x6D07 is listed and 0x6D08 is not.
    if (function.address < program.textStart || function.address - program.textStart >= program.textSize) continue;
    publics.emplace_back(Offset(function.address, base, function.name), function.name);
  }
  // Pairs compare by offset, then by name. Exact repeats become neighbours and are removed, while
  // two names at one offset both stay.
  std::sort(publics.begin(), publics.end());
  publics.erase(std::unique(publics.begin(), publics.end()), publics.end());
  if (!publics.empty()) {
    map += "  Address         Publics by Value\r\n\r\n";
    for (const auto& [offset, name] : publics) {
      std::snprintf(buffer, sizeof buffer, " 0001:%08llX       ", static_cast<unsigned long long>(offset));
      map += buffer + name + "\r\n";
    }
    map += "\r\n\r\n";
  }

  for (const auto& section : sections) {
    map += "Line numbers for " + UnitName(section.file) + "(" + section.file + ") segment .text\r\n\r\n";
    for (std::size_t i = 0; i < section.rows.size(); ++i) {
      const LineRow& row = section.rows[i];
      const std::uint64_t offset = Offset(row.address, base, section.file + " line " + std::to_string(row.line));
      // %6u sets a least width, not a limit, so a seventh digit would shift the columns.
      if (row.line > 999999)
        throw MapError(section.file + ": line " + std::to_string(row.line) + " does not fit the map's 6 digits");
      std::snprintf(buffer, sizeof buffer, "%6u 0001:%08llX", row.line,
                    static_cast<unsigned long long>(offset));
      map += buffer;
      // Five rows break after the fourth and the fifth; exactly four break once, as both
      // conditions then meet on the same row.
      if (i % 4 == 3 || i + 1 == section.rows.size()) map += "\r\n";
    }
    map += "\r\n";
  }

  std::snprintf(buffer, sizeof buffer, "Program entry point at 0001:%08llX\r\n",
                static_cast<unsigned long long>(entryOffset));
  switch (markers) {
    case EndMarkers::Both: map += "Bound resource files\r\n\r\n\r\n" + std::string(buffer); break;
    case EndMarkers::BoundResources: map += "Bound resource files\r\n\r\n"; break;
    case EndMarkers::EntryPoint: map += buffer; break;
    case EndMarkers::None: break;
  }
  return map;
}

}  // namespace dwarf2map
