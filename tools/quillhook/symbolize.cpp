#include "tools/quillhook/symbolize.h"

#include <istream>
#include <ostream>

#include "tools/quillhook/address.h"

namespace quillhook {

void AnnotateLine(std::string_view line, const linetable::ModuleIndex& index, std::string& out) {
  std::size_t copied = 0;
  for (const AddressMatch& match : FindAddresses(line)) {
    const auto location = index.Resolve(match.offset);
    if (!location) continue;
    const std::size_t end = match.pos + match.length;
    out.append(line.substr(copied, end - copied));
    out += " (";
    out += location->fileName;
    out += ':';
    out += std::to_string(location->line);
    out += ')';
    copied = end;
  }
  out.append(line.substr(copied));
}

bool Symbolize(std::istream& in, std::ostream& out, const linetable::ModuleIndex& index) {
  std::string line;
  std::string annotated;
  while (std::getline(in, line)) {
    annotated.clear();
    AnnotateLine(line, index, annotated);
    // getline stops at LF and at the end of the input; only the former had a line end.
    if (!in.eof()) annotated += '\n';
    out.write(annotated.data(), static_cast<std::streamsize>(annotated.size()));
    if (in.rdbuf()->in_avail() <= 0) out.flush();
    if (!out) return false;
  }
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace quillhook
