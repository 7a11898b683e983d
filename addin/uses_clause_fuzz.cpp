// Pascal text through the lexer and the uses-clause planner. The planner must stay inside the
// text; reading the text piecewise, as the compile hook does, must plan the same edit as
// reading it whole; and whenever logging on inserts the entry, the next compile sees it outside
// every conditional block (no second copy) and logging off takes it out again, giving back the
// input byte for byte. A conditional that stops logging on is named by its opening directive.
//
// Input: a flags byte, a padding byte, then the source. Flag bit 0 picks whether the source
// starts near the end of the window (after a comment that fills the window up to 256 bytes
// before its end, plus the padding byte's value), bits 1-2 the line break of the new entry.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "addin/uses_clause.h"

namespace {

using addin::UsesEdit;
using addin::UsesFinding;

UsesEdit PlanReading(const std::string& text, bool activate, std::string_view lineBreak) {
  return addin::PlanUsesEditReading(
      [&](std::size_t position, char* buffer, std::size_t count) -> std::size_t {
        if (position >= text.size()) return 0;
        const std::size_t n = std::min(count, text.size() - position);
        std::memcpy(buffer, text.data() + position, n);
        return n;
      },
      activate, lineBreak);
}

// Plans whole and piecewise, checks they agree and that the plan lies inside the text.
UsesEdit Plan(const std::string& text, bool activate, std::string_view lineBreak) {
  const UsesEdit whole = addin::PlanUsesEdit(text, activate, lineBreak);
  const UsesEdit read = PlanReading(text, activate, lineBreak);
  if (read.finding != whole.finding || read.copyTo != whole.copyTo ||
      read.deleteTo != whole.deleteTo || read.conditionalAt != whole.conditionalAt ||
      read.conditionalLine != whole.conditionalLine || whole.finding == UsesFinding::NeedMoreText) {
    std::abort();
  }
  if (whole.copyTo > text.size() || whole.deleteTo > text.size()) std::abort();
  // A conditional in the way is named by its opening directive.
  if (whole.finding == UsesFinding::NoPlaceOutsideConditional ||
      whole.finding == UsesFinding::NamedInConditional) {
    const std::string_view at = std::string_view(text).substr(std::min(whole.conditionalAt, text.size()));
    if (!at.starts_with("{$") && !at.starts_with("(*$")) std::abort();
    if (whole.conditionalLine == 0) std::abort();
  }
  if (whole.finding == UsesFinding::RemoveDue && whole.deleteTo <= whole.copyTo) std::abort();
  return whole;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t flags = data[0];
  constexpr std::string_view kLineBreaks[] = {"\r\n", "\n", "\r", "\r\n"};
  const std::string_view lineBreak = kLineBreaks[(flags >> 1) & 3];
  std::string source;
  if (flags & 1) {
    source = "{" + std::string(addin::kUsesWindow - 256 + data[1], ' ') + "}";
  }
  source.append(reinterpret_cast<const char*>(data + 2), size - 2);

  Plan(source, false, lineBreak);
  const UsesEdit insert = Plan(source, true, lineBreak);
  if (insert.finding != UsesFinding::InsertDue) return 0;
  const std::string inserted = addin::ApplyUsesEdit(source, insert);
  if (Plan(inserted, true, lineBreak).finding != UsesFinding::AlreadySo) std::abort();
  const UsesEdit remove = Plan(inserted, false, lineBreak);
  if (remove.finding != UsesFinding::RemoveDue) std::abort();
  if (addin::ApplyUsesEdit(inserted, remove) != source) std::abort();
  return 0;
}
