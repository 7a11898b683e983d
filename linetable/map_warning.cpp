// The texts of the build's warnings and the end markers of the map's line-number part. The
// wording, "line numbersand" included, is what users of earlier builds know: keep it.
#include <stdexcept>
#include <string>

#include "linetable/line_table.h"

namespace linetable {

std::string_view EndMarker(HostVersion version) {
  return version == HostVersion::V3 ? "Program entry point at" : "Bound resource files";
}

std::string_view MapWarningText(int code) {
  switch (code) {
    case kWarnNotDetailed:
      return "The options \"Debug Information\" or \"Map File = Detailed\" are not active.\r\n"
             "In the Debug of the exceptions, line numbersand unit names will not be visible.";
    case kWarnUnreadable:
      return "It is not possible to read the Map File.\r\n"
             "In the Debug of the exceptions, line numbersand unit names will not be visible.";
    case kWarnCorrupted:
      return "Corrupted Map File or unknown format.\r\n"
             "In the Debug of the exceptions, line numbersand unit names will not be visible.";
    default:
      throw std::out_of_range("no map warning with code " + std::to_string(code));
  }
}

}  // namespace linetable
