/*
 * Builds the problem reported once a scan of the whole map has stopped. Broken and BadField first
 * look for an end marker from the offending line to the end of the map; without one, the missing
 * marker is reported instead of the fault found. Pointers passed in must lie within the viewed
 * text, because lines are counted from its start.
 */
#include "linetable/map_text.h"

#include <algorithm>
#include <cstdio>

#include "linetable/map_scan.h"
#include "platform/errors.h"

namespace linetable::scan_detail {
namespace {

// The field as it stands in the map, quoted, with bytes that would not print shown as \xNN.
std::string Quoted(const char* p, std::size_t n) {
  std::string out = "\"";
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    // The quote and backslash are escaped too, so the quoted field stays unambiguous; bytes from
    // 0x80 up pass unchanged.
    if (c < ' ' || c == 0x7F || c == '"' || c == '\\') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}
}  // namespace

// Counts the LFs before `at`: after two of them the result is 3.
std::uint64_t MapText::LineOf(const char* at) const {
  // Counting lines only for a problem keeps the scan itself free of it.
  return 1 + static_cast<std::uint64_t>(std::count(begin(), at, '\n'));
}

MapProblem MapText::NotDetailed() const {
  return {MapWarning::NotDetailed, std::string(mapName_), 0,
          "no \"Line numbers for \" in the map: it is not a detailed map"};
}

MapProblem MapText::NoEndMarker(const char* partStart) const {
  return {MapWarning::Corrupted, std::string(mapName_), LineOf(partStart),
          "no \"" + std::string(marker_) + "\" after the first \"Line numbers for \" on this line"};
}

MapProblem MapText::Broken(const char* partStart, const char* lineStart, const char* at, std::string what) const {
  if (MarkerIn(lineStart, end()) == nullptr) return NoEndMarker(partStart);
  // `at` can lie below `lineStart`: a missing empty line is reported where it was expected, not at
  // its header.
  return {MapWarning::Corrupted, std::string(mapName_), LineOf(at), std::move(what)};
}

MapProblem MapText::CutByMarker(const char* marker) const {
  return {MapWarning::Corrupted, std::string(mapName_), LineOf(marker),
          "\"" + std::string(marker_) + "\" in the middle of a line of the line-number part"};
}

MapProblem MapText::BadField(const char* partStart, const char* lineStart, const char* entry, bool lineField) const {
  if (MarkerIn(lineStart, end()) == nullptr) return NoEndMarker(partStart);
  // Entries count from 1: one starting 40 characters into the line is 40 / 20 + 1 = entry 3.
  const std::string field = "entry " + std::to_string(static_cast<std::size_t>(entry - lineStart) / kEntryLength + 1) +
                            (lineField ? ": line number" : ": address");
  const char* found = lineField ? entry : entry + kAddressColumn;
  const std::size_t length = lineField ? kLineField : kAddressField;
  throw platform::ConversionError(std::string(mapName_), LineOf(entry), field, std::string(found, length),
                                  Quoted(found, length) + (lineField ? " is not a decimal number" : " is not hexadecimal"));
}

}  // namespace linetable::scan_detail
