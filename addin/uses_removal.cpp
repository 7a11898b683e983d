#include "addin/uses_removal.h"

#include <optional>
#include <string>
#include <utility>

namespace addin {
namespace {

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= 32) ++pos;
  return pos;
}

// The span to delete for the runtime unit's entry at `index`, or nullopt when no span is safe.
std::optional<std::pair<std::size_t, std::size_t>> RemovalSpan(std::string_view text,
                                                               const UsesClause& clause,
                                                               std::size_t index) {
  const UsesClause::Entry& entry = clause.entries[index];
  // Exactly what an insertion put there, with any of the line breaks an entry may have been
  // inserted with (the editor's CR LF also in a file that otherwise uses LF): take those
  // bytes out again. It stands right after USES, or after the units that stay first.
  if (entry.bareName && entry.comma && entry.comma->begin == entry.end) {
    for (std::string_view lineBreak : {"\r\n", "\n", "\r"}) {
      const std::string inserted = UsesEntryText(lineBreak);
      const std::size_t lead = inserted.size() - (entry.comma->end - entry.begin);
      if (entry.begin >= lead && text.substr(entry.begin - lead, inserted.size()) == inserted)
        return std::pair{entry.begin - lead, entry.comma->end};
    }
  }
  if (entry.comma) {
    // "A, Errantscribe, B" -> "A, B": the entry, its comma and the blanks up to the next entry.
    return std::pair{entry.begin, SkipBlanks(text, entry.comma->end)};
  }
  if (clause.semicolon && index > 0) {
    // "A {Form1}, Errantscribe;" -> "A {Form1};": from the separating comma on, so that
    // whatever follows the previous entry (a form comment, blanks) stays.
    return std::pair{clause.entries[index - 1].comma->begin, entry.end};
  }
  if (clause.semicolon && clause.entries.size() == 1) {
    // "uses Errantscribe;" -> "": the whole clause.
    return std::pair{clause.uses.begin, clause.semicolon->end};
  }
  return std::nullopt;
}

}  // namespace

void PlanRemoval(std::string_view text, const Lexed& lexed, const UsesClause& clause, std::size_t index,
                 UsesEdit& edit) {
  const auto span = RemovalSpan(text, clause, index);
  if (!span || lexed.CommentWithin(span->first, span->second)) {
    edit.finding = UsesFinding::RemoveUnsafe;
  } else {
    edit.finding = UsesFinding::RemoveDue;
    edit.copyTo = span->first;
    edit.deleteTo = span->second;
  }
}

}  // namespace addin
