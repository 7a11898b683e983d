// A small reader of Breakpad text symbol files for the tests, written from the format's public
// description ("Breakpad symbol files", in Breakpad's docs/symbol_files.md), not from the
// writer: MODULE, INFO, FILE, FUNC, line and PUBLIC records; an address is looked up as the
// processor does, in the FUNC that holds it and then in the line record of that FUNC that holds
// it. Header-only, test code.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace crashinfo::test {

class BreakpadFile {
 public:
  struct Line {
    std::uint64_t address, size;
    std::uint32_t line;
    std::uint32_t file;
  };
  struct Func {
    std::uint64_t address, size;
    bool multiple;
    std::string name;
    std::vector<Line> lines;
  };
  struct Answer {
    std::string function, file;
    std::uint32_t line;
  };

  // Throws std::runtime_error naming the line for a record it cannot read.
  explicit BreakpadFile(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    for (std::size_t number = 1; std::getline(in, line); ++number) {
      const auto fail = [&] { throw std::runtime_error("symbol file line " + std::to_string(number) + ": " + line); };
      std::istringstream words(line);
      std::string kind;
      words >> kind;
      if (kind == "MODULE") {
        words >> os >> arch >> id;
        std::getline(words >> std::ws, name);
      } else if (kind == "INFO") {
        std::string what;
        words >> what;
        if (what == "CODE_ID") words >> codeId;
      } else if (kind == "FILE") {
        std::uint32_t n;
        std::string file;
        if (!(words >> n) || !std::getline(words >> std::ws, file)) fail();
        files[n] = file;
      } else if (kind == "FUNC" || kind == "PUBLIC") {
        std::string first;
        words >> first;
        const bool multiple = first == "m";
        std::uint64_t address = 0, size = 0, parameters = 0;
        std::istringstream number(multiple ? "" : first);
        if (multiple) words >> std::hex >> address;
        else number >> std::hex >> address;
        if (kind == "FUNC") words >> std::hex >> size;
        words >> std::hex >> parameters;
        std::string symbol;
        if (!words || !std::getline(words >> std::ws, symbol)) fail();
        if (kind == "FUNC") funcs.push_back({address, size, multiple, symbol, {}});
        else publics.push_back({address, 0, multiple, symbol, {}});
      } else {
        // A line record: address size line filenum, the first two hexadecimal.
        std::istringstream record(line);
        Line entry{};
        if (funcs.empty() || !(record >> std::hex >> entry.address >> entry.size >> std::dec >> entry.line >> entry.file))
          fail();
        funcs.back().lines.push_back(entry);
      }
    }
  }

  // What the processor answers for `rva`: the FUNC that holds it, and the line of its line
  // record that holds it (file empty when none does); nullopt outside every FUNC.
  std::optional<Answer> Lookup(std::uint64_t rva) const {
    for (const Func& func : funcs) {
      if (rva < func.address || rva - func.address >= func.size) continue;
      Answer answer{func.name, "", 0};
      for (const Line& line : func.lines) {
        if (rva < line.address || rva - line.address >= line.size) continue;
        const auto file = files.find(line.file);
        answer.file = file == files.end() ? "?" : file->second;
        answer.line = line.line;
      }
      return answer;
    }
    return std::nullopt;
  }

  std::string os, arch, id, name, codeId;
  std::map<std::uint32_t, std::string> files;
  std::vector<Func> funcs;
  std::vector<Func> publics;  // without size or lines
};

}  // namespace crashinfo::test
