// Looking up a few addresses without building the table in memory: one pass over the section
// records of a module of the table at the end of a file, decoding each entry once and keeping none but the
// best so far for each address. The fillers are never touched (the file is mapped, so their
// pages are never read), and memory stays at the size of the answers. The rule is the index's
// (line_index.h): the greatest entry address not above the address, the first in table order
// among equal ones; below every entry, no line.
// For many addresses, or addresses that arrive one at a time, build a ModuleIndex instead: each
// call here costs a pass over every entry of the table.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "linetable/line_table.h"

namespace linetable {

struct ScannedLocation {
  std::string fileName;
  std::uint16_t line = 0;
  std::uint32_t entryAddress = 0;
  bool operator==(const ScannedLocation&) const = default;
};

struct ScanResult {
  std::vector<std::string> modules;         // the names of every module, in table order
  std::optional<std::size_t> moduleIndex;   // of the module asked for; nullopt when there is none
  std::vector<std::optional<ScannedLocation>> locations;  // one per address asked, in order
};

// One module of the table at the end of a file, found by a walk over the whole table that checks
// every name, length, count and code as the full reader does but decodes no entry: where the
// module's section records lie, for ScanModule or a ModuleIndex to read afterwards. Points into
// the file's bytes, which must outlive it.
struct ModuleRecords {
  std::vector<std::string> modules;          // the names of every module, in table order
  std::optional<std::size_t> moduleIndex;    // of the module asked for; nullopt when there is none
  std::span<const unsigned char> block;      // the table block, without its trailer
  std::uint64_t blockOffset = 0;             // where the block starts in the file
  std::size_t recordsBegin = 0;              // the module's section records: [begin, end) of block
  std::size_t recordsEnd = 0;
  std::uint64_t entries = 0;                 // the line entries they hold
  std::uint64_t sections = 0;                // the section records
};

// The module `module` (without regard to ASCII letter case; the first when empty) of the table
// at the end of `fileBytes`. nullopt when the bytes do not end with the magic; TableError, as
// DecodeLineTable gives it, when the table is damaged anywhere.
std::optional<ModuleRecords> FindModuleRecords(std::span<const unsigned char> fileBytes, std::string_view module);

// One pass over the section records of `records`' module: the answer for each of `addresses`,
// in order; empty when `records` found no module.
std::vector<std::optional<ScannedLocation>> ScanModule(const ModuleRecords& records,
                                                       std::span<const std::uint32_t> addresses);

// Resolves `addresses` in the module `module` (without regard to ASCII letter case; the first
// when empty) of the table at the end of `fileBytes`. nullopt when the bytes do not end with the
// magic; TableError, as DecodeLineTable gives it, when the table is damaged.
std::optional<ScanResult> ScanResolve(std::span<const unsigned char> fileBytes, std::string_view module,
                                      std::span<const std::uint32_t> addresses);

// Same for the file at `path`, mapped; a TableError names the file. FileOpenError or
// FileReadError as ReadLineTable.
std::optional<ScanResult> ScanResolveFile(const std::string& path, std::string_view module,
                                          std::span<const std::uint32_t> addresses);

}  // namespace linetable
