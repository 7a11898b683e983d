// Scans the line-number part of a linker map and hands its sections and entries to a sink.
//
// The part starts at the first "Line numbers for " of the map and ends at the first end marker
// of the host version after it. Every line ends in CR LF; empty lines may stand anywhere. A
// section header
//   Line numbers for Unit1(C:\Src\Unit1.pas) segment .text
// is followed by one empty line and then entries lines, each holding whole 20-character entries:
//   "    28 0001:00044F24" = line number (6, right-aligned), blank, segment, ":", offset (8 hex).
// A line is an entries line when its character 11 is ":".
//
// One forward pass: the end marker is looked for only in lines that can hold it (a 20-character
// window of well-formed entries always holds a ":", which no marker has), so the text is read
// once, and a second search runs only to tell a broken layout from a missing end marker.
// The scan can also be fed a block of the map file at a time (ScanLineNumbersInBlocks): a map
// without problems is then never in memory whole; at a problem, the whole map is scanned again
// to say which problem it is and on which line.
// The scanner knows nothing of what the sink does with the entries; the sink is a template
// parameter so that the per-entry call costs nothing. The scan is compiled once, in
// map_scan.cpp, for each sink it is used with: TableWriter, IgnoringSink, CountingSink and
// KeepingSink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linetable/line_table.h"

namespace platform {
class BlockReader;
}

namespace linetable {

class TableWriter;

// Takes what the scan hands over and keeps nothing: a scan for a map's problems alone.
struct IgnoringSink {
  void BeginSection(std::string_view) {}
  void AddEntry(std::uint32_t, std::uint32_t) {}
};

// Counts the sections and entries handed over, and keeps a sum of their values so that every
// value read is used (what the benchmark of the scan alone hands them to).
struct CountingSink {
  std::uint64_t sections = 0;
  std::uint64_t entries = 0;
  std::uint64_t sum = 0;
  void BeginSection(std::string_view) { ++sections; }
  void AddEntry(std::uint32_t line, std::uint32_t address) {
    ++entries;
    sum += line ^ address;
  }
};

// Keeps every section and its entries, in map order: what `quillhook export` writes out as
// symbol files (the whole line-number part, read by the same scan as the build's).
struct KeepingSink {
  struct Entry {
    std::uint32_t line;
    std::uint32_t address;
  };
  struct Section {
    std::string fileName;  // as the table names it: the file-name part of the header's source file
    std::vector<Entry> entries;
  };
  std::vector<Section> sections;
  void BeginSection(std::string_view fileName) { sections.push_back({std::string(fileName), {}}); }
  void AddEntry(std::uint32_t line, std::uint32_t address) {
    if (sections.empty()) sections.emplace_back();  // not reached: the part starts with a header
    sections.back().entries.push_back({line, address});
  }
};

// Scans the line-number part of `mapText` (a whole map; nothing beyond it is read) and calls
// sink.BeginSection(fileName) for each section header and sink.AddEntry(line, address) for each
// entry, in map order. Returns nullopt when the part was read to its end marker, or else the
// problem (the sink may then have seen part of the map). Throws platform::ConversionError,
// naming `mapName`, the map line and the field, when a line number or address is not a number.
template <class Sink>
std::optional<MapProblem> ScanLineNumbers(std::string_view mapText, std::string_view mapName,
                                          HostVersion version, Sink& sink);

// The same scan over a map file read a block at a time, so that the map is never in memory
// whole. Returns true when the part was read to its end marker. False at any problem (the
// sink may then have seen part of the map): ScanLineNumbers over the whole map tells which,
// where, and throws what it throws. FileReadError when the map cannot be read.
template <class Sink>
bool ScanLineNumbersInBlocks(platform::BlockReader& reader, HostVersion version, Sink& sink);

// The sinks the scan is compiled for (map_scan.cpp); any other is a link error.
extern template std::optional<MapProblem> ScanLineNumbers(std::string_view, std::string_view, HostVersion,
                                                          TableWriter&);
extern template std::optional<MapProblem> ScanLineNumbers(std::string_view, std::string_view, HostVersion,
                                                          IgnoringSink&);
extern template std::optional<MapProblem> ScanLineNumbers(std::string_view, std::string_view, HostVersion,
                                                          CountingSink&);
extern template std::optional<MapProblem> ScanLineNumbers(std::string_view, std::string_view, HostVersion,
                                                          KeepingSink&);
extern template bool ScanLineNumbersInBlocks(platform::BlockReader&, HostVersion, TableWriter&);
extern template bool ScanLineNumbersInBlocks(platform::BlockReader&, HostVersion, IgnoringSink&);
extern template bool ScanLineNumbersInBlocks(platform::BlockReader&, HostVersion, CountingSink&);

// The entries' layout and the readers of their two number fields, for their tests.
namespace scan_detail {

inline constexpr std::size_t kEntryLength = 20;
inline constexpr std::size_t kLineField = 6;
inline constexpr std::size_t kAddressColumn = 12;
inline constexpr std::size_t kAddressField = 8;

// The general readers, as the host's run-time library reads numbers: a line number of
// `n` characters (blanks, a sign, decimal digits), an address (hex digits, blanks around).
bool ParseDecimalSlow(const char* p, std::size_t n, std::uint32_t& value);
bool ParseHexSlow(const char* p, std::size_t n, std::uint32_t& value);

// The line field and the address field of the entry at `p`: read as one word when the linker
// wrote them so, else by the general readers.
bool ParseLineField(const char* p, std::uint32_t& value);
bool ParseAddressField(const char* p, std::uint32_t& value);

}  // namespace scan_detail
}  // namespace linetable
