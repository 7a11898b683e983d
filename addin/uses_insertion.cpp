#include "addin/uses_insertion.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "options/qh_consts.h"

namespace addin {
namespace {

bool IsDirective(std::string_view text, std::pair<std::size_t, std::size_t> comment) {
  const std::string_view body = text.substr(comment.first, comment.second - comment.first);
  return body.starts_with("{$") || body.starts_with("(*$");
}

// Past the comments that follow `pos` on its own line ("ShareMem, { must be first }"): they
// belong to the unit before them. A // comment is passed only when what is inserted starts
// on a new line; directives never are.
std::size_t PastCommentsOnTheLine(std::string_view text, const Lexed& lexed, std::size_t pos,
                                  bool insertStartsALine) {
  for (const auto& comment : lexed.comments) {
    if (comment.first < pos) continue;
    const std::string_view gap = text.substr(pos, comment.first - pos);
    if (gap.find_first_not_of(" \t") != std::string_view::npos || IsDirective(text, comment)) break;
    if (text[comment.first] == '/' && !insertStartsALine) break;
    // A comment that the text ends in before it is closed would hold the new entry.
    const std::string_view body = text.substr(comment.first, comment.second - comment.first);
    if (body[0] == '{' && (body.size() < 2 || !body.ends_with("}"))) break;
    if (body[0] == '(' && (body.size() < 4 || !body.ends_with("*)"))) break;
    pos = comment.second;
  }
  return pos;
}

}  // namespace

void PlanInsertion(std::string_view text, const Lexed& lexed, const ConditionalDepth& depth,
                   const UsesClause& clause, std::string_view lineBreak, UsesEdit& edit) {
  const std::string entryText = UsesEntryText(lineBreak);
  const std::string lastEntryText = "," + std::string(lineBreak) + "  " + std::string(options::kRuntimeUnitName);
  std::size_t run = 0;
  while (run < clause.entries.size() && clause.entries[run].mustStayFirst) ++run;
  const UsesClause::Entry* last = run > 0 ? &clause.entries[run - 1] : nullptr;
  // The place right after USES or after the last unit that stays first: after its comma, or,
  // when it is the clause's last entry, after its name (the new entry then goes last).
  std::size_t at = clause.uses.end;
  bool entryForm = true;
  bool afterUnit = false;
  if (last && last->comma) {
    at = last->comma->end;
    afterUnit = true;
  } else if (last && clause.semicolon) {
    at = last->end;
    afterUnit = true;
    entryForm = false;
  }
  if (depth.At(at) > 0) {
    // Inside a block: on past the directive that closes it, to where the clause goes on with
    // an entry (the new one goes before it) or with the semicolon (the new one goes last); past
    // a comma, which the entry before it stands on whatever builds see of the block.
    const std::size_t opened = depth.OutermostAt(at);
    bool placed = false;
    for (;;) {
      if (depth.At(at) > 0) {
        const std::optional<std::size_t> closed = depth.AllClosedAfter(at);
        if (!closed) break;
        at = *closed;
      }
      const auto next = std::lower_bound(lexed.tokens.begin(), lexed.tokens.end(), at,
                                         [](const Token& t, std::size_t p) { return t.begin < p; });
      if (next == lexed.tokens.end()) break;
      const auto startsHere = [&](const UsesClause::Entry& e) { return e.begin == next->begin; };
      const auto commaHere = [&](const UsesClause::Entry& e) { return e.comma && e.comma->begin == next->begin; };
      if (std::any_of(clause.entries.begin(), clause.entries.end(), startsHere)) {
        entryForm = true;
      } else if (clause.semicolon && clause.semicolon->begin == next->begin) {
        entryForm = false;
      } else if (std::any_of(clause.entries.begin(), clause.entries.end(), commaHere)) {
        at = next->end;
        continue;
      } else {
        break;
      }
      placed = true;
      break;
    }
    if (!placed) {
      edit.finding = UsesFinding::NoPlaceOutsideConditional;
      edit.conditionalAt = opened;
      return;
    }
  }
  if (afterUnit) at = PastCommentsOnTheLine(text, lexed, at, entryForm);
  edit.finding = UsesFinding::InsertDue;
  edit.copyTo = at;
  edit.insertText = entryForm ? entryText : lastEntryText;
}

}  // namespace addin
