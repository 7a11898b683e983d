// The texts of the build's warnings and the end markers of the map's line-number part. The
// wording, "line numbersand" included, is what users of earlier builds know: keep it.
#include <string>

#include "linetable/line_table.h"

namespace linetable {

std::string_view EndMarker(HostVersion version) {
  return version == HostVersion::V3 ? "Program entry point at" : "Bound resource files";
}

std::string_view MapWarningText(MapWarning warning) {
  switch (warning) {
    case MapWarning::NotDetailed:
      return "The options \"Debug Information\" or \"Map File = Detailed\" are not active.\r\n"
             "In the Debug of the exceptions, line numbersand unit names will not be visible.";
    case MapWarning::Unreadable:
      return "It is not possible to read the Map File.\r\n"
             "In the Debug of the exceptions, line numbersand unit names will not be visible.";
    case MapWarning::Corrupted:
      break;
  }
  return "Corrupted Map File or unknown format.\r\n"
         "In the Debug of the exceptions, line numbersand unit names will not be visible.";
}

std::string DescribeLocation(const MapProblem& problem) {
  std::string text = problem.map;
  if (problem.line != 0) text += ":" + std::to_string(problem.line);
  return text + ": " + problem.detail;
}

}  // namespace linetable
