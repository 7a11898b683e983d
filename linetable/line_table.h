// The line table: what the builder appends to an executable after a link, and how it is read
// back. Layout (all integers little-endian):
//   leading filler (84,992 bytes)
//   module records: name length, name, module size M, M bytes of section records, filler 40*D
//   section record: name length, name, first line (u16), first address (u32), count C, C delta codes
//   trailer: total size S of everything before it (u32), magic 0x0004C27B (u32)
// A reader finds the table from the end of the file: magic last, S before it, block S+8 back.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "platform/message_box.h"

namespace linetable {

inline constexpr std::uint32_t kMagic = 0x0004C27B;
inline constexpr std::uint32_t kLeadingFillerSize = 84992;
inline constexpr std::uint32_t kFillerPerDeltaCode = 40;

// Host IDE version of a package build; decides the end marker of the map's line-number part.
enum class HostVersion { V5, V4, V3 };

// "Bound resource files" for versions 5 and 4, "Program entry point at" for version 3.
std::string_view EndMarker(HostVersion version);

// --- Building ------------------------------------------------------------------------------

// Warning codes of a build: 0 map missing or not detailed, 1 map unreadable, 2 map corrupted.
inline constexpr int kWarnNotDetailed = 0;
inline constexpr int kWarnUnreadable = 1;
inline constexpr int kWarnCorrupted = 2;

// The exact text of warning `code` (0, 1 or 2).
std::string_view MapWarningText(int code);

enum class AppendResult {
  NotNeeded,  // no executable, or it already ends with the magic: nothing done, nothing shown
  Warned,     // one warning was shown; the executable is unchanged
  Appended,   // the table was appended
};

struct AppendReport {
  AppendResult result = AppendResult::NotNeeded;
  int warning = -1;                  // the warning code shown, when Warned
  std::string warningPath;           // the map file the warning is about
  std::uint64_t tableBytes = 0;      // bytes appended (S + 8), when Appended
  std::vector<std::string> mapsRead; // map files read, in module order
};

// Builds the table from the map files of the executable and of `dllProjects` (in order) and
// appends it to the executable in one write. Shows at most one warning through `boxes`
// (caption "Warning.", warning icon, OK). Throws platform::ConversionError for a line or
// address field that is not a number, platform::FileOpenError when the executable cannot be
// opened, platform::WriteError when the append fails (the executable is then cut back to its
// size before the append).
AppendReport AppendLineTable(const std::string& exePath, const std::vector<std::string>& dllProjects,
                             HostVersion version, platform::MessageBoxes& boxes);

// True when a file exists at exePath and its last four bytes are not the magic.
bool NeedsLineTable(const std::string& exePath);

// --- Reading back --------------------------------------------------------------------------

struct LineEntry {
  std::uint16_t line = 0;
  std::uint32_t address = 0;  // offset within its segment, as the map prints it
};

struct SectionRecord {
  std::string fileName;
  std::uint64_t offset = 0;  // of the record, from the start of the table block
  std::vector<LineEntry> entries;
};

struct ModuleRecord {
  std::string name;
  std::uint64_t offset = 0;  // of the record, from the start of the table block
  std::uint32_t size = 0;    // M, the bytes of its section records
  std::vector<SectionRecord> sections;
};

struct LineTable {
  std::uint64_t blockOffset = 0;  // where the block starts in the file
  std::uint32_t totalSize = 0;    // S
  std::vector<ModuleRecord> modules;
};

// A table that is present (ends with the magic) but damaged. offset() is the byte offset of the
// damage from the start of the file; the message says what was expected and found there.
class TableError : public platform::Error {
 public:
  TableError(std::uint64_t offset, const std::string& what)
      : platform::Error("offset " + std::to_string(offset) + ": " + what), offset_(offset) {}
  std::uint64_t offset() const { return offset_; }

 private:
  std::uint64_t offset_;
};

// Decodes the table at the end of `fileBytes` (a whole file). nullopt when the bytes do not end
// with the magic; TableError when they do but the table is damaged.
std::optional<LineTable> DecodeLineTable(std::span<const unsigned char> fileBytes);

// Same, reading only the tail of the file at `path`. FileOpenError when it cannot be read.
std::optional<LineTable> ReadLineTable(const std::string& path);

struct Location {
  std::string module;
  std::string fileName;
  std::uint16_t line = 0;
  std::uint32_t entryAddress = 0;  // the address of the entry that matched
};

// The entry with the greatest address not above `address` among the sections of one module:
// the module named `module` (without regard to case), or the first (the executable) when empty.
std::optional<Location> Resolve(const LineTable& table, std::uint32_t address,
                                std::string_view module = {});

}  // namespace linetable
