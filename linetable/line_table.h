// The line table: what the builder appends to an executable after a link, and how it is read
// back. Layout (all integers little-endian):
//   leading filler (84,992 bytes)
//   module records: name length, name, module size M, M bytes of section records, filler 40*D
//   section record: name length, name, first line (u16), first address (u32), count C, C delta codes
//   trailer: total size S of everything before it (u32), magic 0x0004C27B (u32)
// A reader finds the table from the end of the file: magic last, S before it, block S+8 back.
// In a PE file signed after the append, the signature follows the table (table_end.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/errors.h"

namespace linetable {

inline constexpr std::uint32_t kMagic = 0x0004C27B;
inline constexpr std::uint32_t kLeadingFillerSize = 84992;
inline constexpr std::uint32_t kFillerPerDeltaCode = 40;

// Host IDE version of a package build; decides the end marker of the map's line-number part.
enum class HostVersion { V5, V4, V3 };

// The host version of package build `number` (5, 4 or 3, as builds, options and the command
// lines name them); nullopt for any other number.
constexpr std::optional<HostVersion> HostVersionOf(int number) {
  switch (number) {
    case 5: return HostVersion::V5;
    case 4: return HostVersion::V4;
    case 3: return HostVersion::V3;
    default: return std::nullopt;
  }
}

// "Bound resource files" for versions 5 and 4, "Program entry point at" for version 3.
std::string_view EndMarker(HostVersion version);

// --- Building ------------------------------------------------------------------------------

// The warnings a build can end with; the numbers are the codes users of earlier builds know.
enum class MapWarning {
  NotDetailed = 0,  // a map missing, or without "Line numbers for " (not a detailed map)
  Unreadable = 1,   // a map whose size cannot be found or that cannot be read
  Corrupted = 2,    // no end marker after the line-number part, or a part out of layout
};

// The exact text of the warning box for `warning`.
std::string_view MapWarningText(MapWarning warning);

// Why a build appended nothing: which warning, about which map file, where in it and what.
struct MapProblem {
  MapWarning warning = MapWarning::NotDetailed;
  std::string map;         // the map file
  std::uint64_t line = 0;  // the map line it is about (from 1); 0 when about the whole file
  std::string detail;      // what was wrong, for people
};

// "MAP:LINE: DETAIL" (without ":LINE" when the problem is about the whole file).
std::string DescribeLocation(const MapProblem& problem);

enum class AppendResult {
  NotNeeded,  // no executable, or it already ends with the magic: nothing done
  Problem,    // a map could not be used; the executable is unchanged
  Appended,   // the table was appended
};

struct AppendReport {
  AppendResult result = AppendResult::NotNeeded;
  std::optional<MapProblem> problem;  // when Problem
  std::uint64_t tableBytes = 0;       // bytes appended (S + 8), when Appended
  std::vector<std::string> mapsRead;  // map files read, in module order
  // What the appended table holds.
  std::size_t modules = 0;
  std::size_t sections = 0;
  std::uint64_t entries = 0;
};

// Builds the table from the map files of the executable and of `dllProjects` (in order) and
// appends it to the executable. Shows nothing: a map that cannot be used is returned as the
// report's problem, and the executable stays unchanged. The check whether the executable needs
// a table and the append are done under an exclusive lock of the executable, so that two
// builds at once append one table. Throws platform::ConversionError for a line or address
// field that is not a number, platform::FileOpenError when the executable cannot be opened,
// platform::WriteError when the append fails (the executable is then cut back to its size
// before the append), TableTooLarge (table_writer.h), naming the executable and the maps, when
// the table would not fit its size field.
AppendReport AppendLineTable(const std::string& exePath, const std::vector<std::string>& dllProjects,
                             HostVersion version);

// The problem AppendLineTable would meet in the maps of the executable and of `dllProjects`,
// without building or appending anything; nullopt when every map can be used. For a host that
// reports on a build after the fact. Throws platform::ConversionError as AppendLineTable does.
std::optional<MapProblem> FindMapProblem(const std::string& exePath, const std::vector<std::string>& dllProjects,
                                         HostVersion version);

// The executable's last four bytes, where the magic would be, could not be read, so whether it
// has a table cannot be told: a file-open error about the executable, as the build reports it,
// that keeps the read's error. The message is "EXE: cannot read its last four bytes: REASON",
// the reason being the read's.
class TrailerUnreadable : public platform::FileOpenError {
 public:
  explicit TrailerUnreadable(platform::FileReadError cause);
  const platform::FileReadError& cause() const { return cause_; }

 private:
  platform::FileReadError cause_;
};

// True when a file exists at exePath and its last four bytes are not the magic.
// platform::FileOpenError when something is there that cannot be opened as a regular file,
// TrailerUnreadable when its last four bytes cannot be read.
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

// What follows a line table that does not end its file (table_end.h finds it).
struct FollowingData {
  enum class Kind {
    CodeSignature,  // the PE certificate table of a code signature, after 0-7 zero bytes of padding
    Unknown,        // anything else: the table is hidden from readers, which look at the end
  };
  Kind kind = Kind::Unknown;
  std::uint64_t tableEnd = 0;  // file offset just past the table's trailer
  std::uint64_t offset = 0;    // where the data starts (past the padding before a signature)
  std::uint64_t size = 0;      // its bytes, up to the end of the file
  bool operator==(const FollowingData&) const = default;
};

struct LineTable {
  std::uint64_t blockOffset = 0;  // where the block starts in the file
  std::uint32_t totalSize = 0;    // S
  std::vector<ModuleRecord> modules;
  std::optional<FollowingData> followedBy;  // a code signature after the table; nullopt when it ends the file
};

// A table that is present (ends with the magic) but damaged: where (the file offset, and the
// offset from the start of the table block, the way the records' offsets and `quillhook dump`
// count), what was expected and found there, and in which file when the reader was given one.
// The message is "file offset N (table offset M): PROBLEM", behind "PATH: damaged line table: "
// when the file is known.
class TableError : public platform::Error {
 public:
  // `tableOffset` is nullopt when the damage lies before any block could start (a total size
  // larger than the file).
  TableError(std::uint64_t offset, std::optional<std::uint64_t> tableOffset, std::string problem,
             std::string path = {});

  // The same damage, found in the file at `path`.
  TableError InFile(std::string path) const { return TableError(offset_, tableOffset_, problem_, std::move(path)); }

  // The file it was found in; empty when the reader was given bytes only.
  const std::string& path() const { return path_; }
  std::uint64_t offset() const { return offset_; }
  const std::optional<std::uint64_t>& tableOffset() const { return tableOffset_; }
  // What was expected and found, without where.
  const std::string& problem() const { return problem_; }
  // Where and what, without the file: "file offset N (table offset M): PROBLEM".
  std::string Damage() const;

 private:
  std::string path_;
  std::uint64_t offset_;
  std::optional<std::uint64_t> tableOffset_;
  std::string problem_;
};

// Runs `read` over the bytes of the file at `path`; a TableError out of it names the file.
template <class Read>
auto NamingFile(const std::string& path, Read&& read) -> decltype(read()) {
  try {
    return read();
  } catch (const TableError& e) {
    throw e.InFile(path);
  }
}

// Decodes the table at the end of `fileBytes` (a whole file), or right before the code signature
// that ends a signed PE file (table_end.h). nullopt when the bytes have no table there; TableError
// when they have one but it is damaged.
std::optional<LineTable> DecodeLineTable(std::span<const unsigned char> fileBytes);

// Same for the file at `path`, which is mapped into memory so that the fillers are never read.
// FileOpenError when it cannot be opened (or is not a regular file), FileReadError when it
// cannot be read.
std::optional<LineTable> ReadLineTable(const std::string& path);

// The number of line entries of a module or of a whole table.
std::uint64_t EntryCount(const ModuleRecord& module);
std::uint64_t EntryCount(const LineTable& table);

// Where an address lies. The names point into the LineTable the lookup was made in.
struct Location {
  std::string_view module;
  std::string_view fileName;
  std::uint16_t line = 0;
  std::uint32_t entryAddress = 0;  // the address of the entry that matched
  bool operator==(const Location&) const = default;
};

}  // namespace linetable
