/*
 * Walks the tokens once, left to right, with a single index and turns unit names into entries
 * until a token does not fit. Each look ahead passes a bounds check that also records when the
 * tokens ran out.
 */
#include "addin/uses_clause_reader.h"

#include <algorithm>

#include "addin/uses_clause.h"
#include "options/qh_consts.h"

namespace addin {

UsesClause ReadUsesClause(std::string_view text, const std::vector<Token>& tokens, std::size_t at) {
  UsesClause clause{tokens[at], {}, std::nullopt};
  std::size_t i = at + 1;
  auto have = [&](std::size_t k) {
    if (k < tokens.size()) return true;
    clause.ranOut = true;
    return false;
  };
  while (have(i) && tokens[i].kind == TokenKind::Identifier) {
    UsesClause::Entry entry;
    entry.begin = tokens[i].begin;
    entry.isRuntimeUnit = IsWord(text, tokens[i], options::kRuntimeUnitName);
    entry.mustStayFirst = std::any_of(kUnitsThatStayFirst.begin(), kUnitsThatStayFirst.end(),
                                      [&](std::string_view unit) { return IsWord(text, tokens[i], unit); });
    entry.bareName = true;
    ++i;
    // For `Lib.cmem` the flags taken from `Lib` are cleared, and `cmem` is skipped without being
    // compared.
    while (have(i) && IsSymbol(text, tokens[i], '.') && have(i + 1) &&
           tokens[i + 1].kind == TokenKind::Identifier) {
      entry.isRuntimeUnit = false;
      entry.mustStayFirst = false;
      entry.bareName = false;
      i += 2;
    }
    if (have(i) && IsWord(text, tokens[i], "IN")) {
      // Leaving before the push drops this entry, and the clause then has no semicolon.
      if (!have(i + 1) || tokens[i + 1].kind != TokenKind::String) break;
      entry.bareName = false;
      i += 2;
    }
    // i is already past the entry, so its last token is the name or the file string.
    entry.end = tokens[i - 1].end;
    if (have(i) && IsSymbol(text, tokens[i], ',')) {
      entry.comma = tokens[i];
      clause.entries.push_back(entry);
      ++i;
      continue;
    }
    clause.entries.push_back(entry);
    if (have(i) && IsSymbol(text, tokens[i], ';')) clause.semicolon = tokens[i];
    break;
  }
  return clause;
}

}  // namespace addin
