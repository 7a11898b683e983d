// The map scan's view of a map and the problems it reports about it: each problem names the
// map and, counted only once there is a problem, the map line it is about.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "linetable/find_text.h"
#include "linetable/line_table.h"

namespace linetable::scan_detail {

class MapText {
 public:
  MapText(std::string_view text, std::string_view mapName, HostVersion version)
      : text_(text), mapName_(mapName), marker_(EndMarker(version)) {}

  const char* begin() const { return text_.data(); }
  const char* end() const { return text_.data() + text_.size(); }
  // The end marker in [from, to), or nullptr.
  const char* MarkerIn(const char* from, const char* to) const { return FindText(from, to, marker_); }

  MapProblem NotDetailed() const;
  // The part breaks the layout at `at` (a line starting at `lineStart`): a problem about that
  // line when an end marker follows, or else the missing end marker (counted from `partStart`).
  MapProblem Broken(const char* partStart, const char* lineStart, const char* at, std::string what) const;
  // An end marker at `marker` cuts a line of the part.
  MapProblem CutByMarker(const char* marker) const;
  // A number field of an entry is not a number: ConversionError naming the map line and the
  // entry, or the missing end marker when none follows (which the host reports first).
  MapProblem BadField(const char* partStart, const char* lineStart, const char* entry, bool lineField) const;

 private:
  std::uint64_t LineOf(const char* at) const;
  MapProblem NoEndMarker(const char* partStart) const;

  std::string_view text_;
  std::string_view mapName_;
  std::string_view marker_;
};

}  // namespace linetable::scan_detail
