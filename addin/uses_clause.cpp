#include "addin/uses_clause.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "addin/pascal_lexer.h"
#include "addin/uses_clause_reader.h"
#include "addin/uses_insertion.h"
#include "addin/uses_removal.h"
#include "options/qh_consts.h"

namespace addin {
namespace {

// The line, counted from 1, that holds the byte at `offset`.
std::size_t LineAt(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
  }
  return line;
}

}  // namespace

std::string UsesEntryText(std::string_view lineBreak) {
  std::string text(lineBreak);
  text += "  ";
  text += options::kRuntimeUnitName;
  text += ',';
  return text;
}

UsesEdit PlanUsesEdit(std::string_view source, bool activate, std::string_view lineBreak,
                      SourceExtent extent) {
  UsesEdit edit;
  const bool prefix = extent == SourceExtent::Prefix;
  // Every token that starts in the window must be seen whole or seen to run past it.
  if (prefix && source.size() <= kUsesWindow) {
    edit.finding = UsesFinding::NeedMoreText;
    return edit;
  }
  Lexed lexed = LexPascal(source);
  std::vector<Token>& tokens = lexed.tokens;
  // A token that ends where a piece of the source ends may go on in the rest of it.
  if (prefix && !tokens.empty() && tokens.back().end == source.size()) tokens.pop_back();
  // Keywords count only as whole tokens inside the window.
  auto wordInWindow = [&](const Token& token, std::string_view word) {
    return token.end <= kUsesWindow && IsWord(source, token, word);
  };
  if (tokens.empty() || !wordInWindow(tokens.front(), "PROGRAM")) {
    edit.finding = UsesFinding::NotAProgram;
    return edit;
  }
  std::size_t usesAt = 1;
  while (usesAt < tokens.size() && tokens[usesAt].begin < kUsesWindow &&
         !wordInWindow(tokens[usesAt], "USES")) {
    ++usesAt;
  }
  if (usesAt == tokens.size() || tokens[usesAt].begin >= kUsesWindow) {
    edit.finding = UsesFinding::NoUsesClause;
    return edit;
  }
  const UsesClause clause = ReadUsesClause(source, tokens, usesAt);
  if (prefix && clause.ranOut) {
    edit.finding = UsesFinding::NeedMoreText;
    return edit;
  }
  const ConditionalDepth depth(source, lexed, tokens.front().begin);
  // The first entry naming the unit, and the first one outside every conditional block.
  std::optional<std::size_t> named, namedEverywhere;
  for (std::size_t i = 0; i < clause.entries.size(); ++i) {
    if (!clause.entries[i].isRuntimeUnit) continue;
    if (!named) named = i;
    if (depth.At(clause.entries[i].begin) == 0) {
      namedEverywhere = i;
      break;
    }
  }
  if (activate ? namedEverywhere.has_value() : !named.has_value()) {
    edit.finding = UsesFinding::AlreadySo;
  } else if (activate && named) {
    edit.finding = UsesFinding::NamedInConditional;
    edit.conditionalAt = depth.OutermostAt(clause.entries[*named].begin);
  } else if (activate) {
    PlanInsertion(source, lexed, depth, clause, lineBreak, edit);
  } else {
    PlanRemoval(source, lexed, clause, *named, edit);
  }
  if (edit.finding == UsesFinding::NoPlaceOutsideConditional || edit.finding == UsesFinding::NamedInConditional)
    edit.conditionalLine = LineAt(source, edit.conditionalAt);
  return edit;
}

UsesEdit PlanUsesEditReading(const SourceReader& read, bool activate, std::string_view lineBreak) {
  std::string text;
  // One more character than the window, so that a token at its end is seen to end or go on;
  // after that, pieces that double what was read until the uses clause is complete.
  std::size_t want = kUsesWindow + 1;
  for (;;) {
    const std::size_t had = text.size();
    text.resize(had + want);
    const std::size_t got = std::min(read(had, text.data() + had, want), want);
    text.resize(had + got);
    const SourceExtent extent = got < want ? SourceExtent::Whole : SourceExtent::Prefix;
    UsesEdit edit = PlanUsesEdit(text, activate, lineBreak, extent);
    if (edit.finding != UsesFinding::NeedMoreText) return edit;
    want = text.size();
  }
}

std::string ApplyUsesEdit(std::string_view source, const UsesEdit& edit) {
  std::string out(source.substr(0, edit.copyTo));
  switch (edit.finding) {
    case UsesFinding::InsertDue:
      out += edit.insertText;
      out += source.substr(edit.copyTo);
      return out;
    case UsesFinding::RemoveDue:
      out += source.substr(edit.deleteTo);
      return out;
    default:
      return std::string(source);
  }
}

}  // namespace addin
