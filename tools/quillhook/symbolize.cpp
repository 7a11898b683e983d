#include "tools/quillhook/symbolize.h"

#include "tools/quillhook/json_text.h"

#include <cerrno>
#include <istream>
#include <ostream>

#include "tools/quillhook/address.h"

namespace quillhook {

void AnnotateLine(std::string_view line, const linetable::ModuleIndex& index, std::string& out,
                  const linetable::CodeSection* code) {
  std::size_t copied = 0;
  for (const AddressMatch& match : FindAddresses(line)) {
    if (code && !code->Contains(match.offset)) continue;
    const auto location = index.Resolve(match.offset);
    if (!location) continue;
    const std::size_t end = match.pos + match.length;
    out.append(line.substr(copied, end - copied));
    out += " (";
    out += EscapeControls(location->fileName);  // the table's bytes must not reach the terminal raw
    out += ':';
    out += std::to_string(location->line);
    out += ')';
    copied = end;
  }
  out.append(line.substr(copied));
}

std::optional<StreamFailure> Symbolize(std::istream& in, std::ostream& out, const linetable::ModuleIndex& index,
                                       const linetable::CodeSection* code) {
  std::string line;
  std::string annotated;
  for (;;) {
    errno = 0;
    if (!std::getline(in, line)) break;
    annotated.clear();
    AnnotateLine(line, index, annotated, code);
    // getline stops at LF and at the end of the input; only the former had a line end.
    if (!in.eof()) annotated += '\n';
    errno = 0;
    out.write(annotated.data(), static_cast<std::streamsize>(annotated.size()));
    if (!out) return FailureJustSeen(StreamSide::Output);
    if (in.rdbuf()->in_avail() <= 0) {
      if (auto failed = Flush(out)) return failed;
    }
  }
  // The reason the read that ended the loop left, before anything else can change it.
  const StreamFailure inputFailure = FailureJustSeen(StreamSide::Input);
  if (auto failed = Flush(out)) return failed;
  if (in.bad()) return inputFailure;
  return std::nullopt;
}

}  // namespace quillhook
