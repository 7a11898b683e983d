// Looking up a few addresses without building the table in memory: one pass over the section
// records of one module of the table at the end of a file, keeping none but the best entry so
// far for each address. A pass reads only what the answers need: the trailer, the heads of the
// modules up to the one asked for (and the records of those before it, by the lengths of their
// codes, to find where it starts), and that module's section records, where a section, or the
// rest of one, that lies above every address asked is skipped by the lengths of its codes
// instead of decoded. The fillers are never touched (the file is mapped, so their pages are
// never read). Damage in what is read is a TableError at its offset, as DecodeLineTable gives
// it; what is not read is not checked. The rule is the index's (line_index.h): the greatest entry
// address not above the address, the first in table order among equal ones; below every entry,
// no line.
// For many addresses, or addresses that arrive one at a time, build a ModuleIndex instead: each
// call here costs a pass over the module's records.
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
  std::vector<std::string> modules;         // as ModuleRecords::modules
  std::optional<std::size_t> moduleIndex;   // of the module asked for; nullopt when there is none
  std::vector<std::optional<ScannedLocation>> locations;  // one per address asked, in order
  std::optional<FollowingData> followedBy;  // as ModuleRecords::followedBy
};

// One module of the table at the end of a file: where its section records lie, for ScanModule or
// a ModuleIndex to read afterwards. Found by reading the heads of the modules up to it (and the
// records of those before it by the lengths of their codes, as their fillers' sizes need); its
// own records are not read. Points into the file's bytes, which must outlive it.
struct ModuleRecords {
  // The names of the modules up to and with the one asked for, in table order; of every module
  // when there is no such module.
  std::vector<std::string> modules;
  std::optional<std::size_t> moduleIndex;    // of the module asked for; nullopt when there is none
  std::span<const unsigned char> block;      // the table block, without its trailer
  std::uint64_t blockOffset = 0;             // where the block starts in the file
  std::size_t recordsBegin = 0;              // the module's section records: [begin, end) of block
  std::size_t recordsEnd = 0;
  std::optional<FollowingData> followedBy;   // the code signature after the table, if one follows it
};

// The module `module` (without regard to ASCII letter case; the first when empty) of the table
// at the end of `fileBytes` (or before their code signature, as DecodeLineTable finds it).
// nullopt when they have no table there; TableError, as DecodeLineTable gives it, when what it
// reads is damaged.
std::optional<ModuleRecords> FindModuleRecords(std::span<const unsigned char> fileBytes, std::string_view module);

// Same for the module at `index` in table order (names may repeat).
std::optional<ModuleRecords> FindModuleRecordsAt(std::span<const unsigned char> fileBytes, std::size_t index);

// The names of every module of that table, in table order: a walk over all of them, as
// FindModuleRecords makes for a module the table does not hold. nullopt and errors as there.
std::optional<std::vector<std::string>> ModuleNames(std::span<const unsigned char> fileBytes);

// Where each section record of a module starts, with its head, as a first pass learns it: later
// passes over the same records go straight to the sections that can hold their answers and
// read nothing of the others.
struct SectionDirectory {
  struct Section {
    std::size_t at = 0;              // of its record in the block
    std::uint32_t firstAddress = 0;
    std::uint32_t codes = 0;
  };
  std::vector<Section> sections;
  std::vector<std::string> names;  // of each section
  bool complete = false;           // a pass has read every record
  std::uint64_t decodedBytes = 0;  // of codes decoded by the passes so far: the work they did
};

// One pass over the section records of `records`' module: the answer for each of `addresses`,
// in order; empty when `records` found no module. TableError when the records are damaged (the
// lengths of all of them are read). With `directory`, the first pass fills it and later ones
// read only the sections it shows can hold an answer.
std::vector<std::optional<ScannedLocation>> ScanModule(const ModuleRecords& records,
                                                       std::span<const std::uint32_t> addresses,
                                                       SectionDirectory* directory = nullptr);

// A pass over the module that `records` found (ScanModule), with what they know of the table.
ScanResult ScanFound(ModuleRecords records, std::span<const std::uint32_t> addresses);

// Resolves `addresses` in the module `module` (without regard to ASCII letter case; the first
// when empty) of the table of `fileBytes`, as FindModuleRecords finds it. nullopt when they have
// no table; TableError, as DecodeLineTable gives it, when what the pass reads is damaged.
std::optional<ScanResult> ScanResolve(std::span<const unsigned char> fileBytes, std::string_view module,
                                      std::span<const std::uint32_t> addresses);

// Same for the file at `path`, mapped; a TableError names the file. FileOpenError or
// FileReadError as ReadLineTable.
std::optional<ScanResult> ScanResolveFile(const std::string& path, std::string_view module,
                                          std::span<const std::uint32_t> addresses);

}  // namespace linetable
