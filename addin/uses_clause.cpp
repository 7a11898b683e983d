#include "addin/uses_clause.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "addin/pascal_lexer.h"
#include "platform/ascii_text.h"
#include "options/qh_consts.h"

namespace addin {
namespace {

struct Entry {
  std::size_t begin = 0;      // first byte of the unit name
  std::size_t end = 0;        // one past the name, or past its `in '...'` file
  bool bareName = false;      // a single identifier without dots or `in`
  bool isRuntimeUnit = false;
  bool mustStayFirst = false;  // a unit of kUnitsThatStayFirst
  std::optional<Token> comma;  // the comma that follows it
};

struct UsesClause {
  Token uses;                      // the USES keyword
  std::vector<Entry> entries;      // as far as they could be read
  std::optional<Token> semicolon;  // the clause's end, when the clause is well formed
  bool ranOut = false;             // the tokens ended before the clause did
};

// Reads the entries after the USES keyword at tokens[at]: Name{.Name} [in 'file'], separated by
// commas and ended by a semicolon. Stops at the first token that does not fit; entries read up
// to there are kept, and the clause then has no semicolon. `ranOut` tells that the tokens ended
// where the clause could still go on.
UsesClause ReadUsesClause(std::string_view text, const std::vector<Token>& tokens, std::size_t at) {
  UsesClause clause{tokens[at], {}, std::nullopt};
  std::size_t i = at + 1;
  auto have = [&](std::size_t k) {
    if (k < tokens.size()) return true;
    clause.ranOut = true;
    return false;
  };
  while (have(i) && tokens[i].kind == TokenKind::Identifier) {
    Entry entry;
    entry.begin = tokens[i].begin;
    entry.isRuntimeUnit = IsWord(text, tokens[i], options::kRuntimeUnitName);
    entry.mustStayFirst = std::any_of(kUnitsThatStayFirst.begin(), kUnitsThatStayFirst.end(),
                                      [&](std::string_view unit) { return IsWord(text, tokens[i], unit); });
    entry.bareName = true;
    ++i;
    while (have(i) && IsSymbol(text, tokens[i], '.') && have(i + 1) &&
           tokens[i + 1].kind == TokenKind::Identifier) {
      entry.isRuntimeUnit = false;
      entry.mustStayFirst = false;
      entry.bareName = false;
      i += 2;
    }
    if (have(i) && IsWord(text, tokens[i], "IN")) {
      if (!have(i + 1) || tokens[i + 1].kind != TokenKind::String) break;
      entry.bareName = false;
      i += 2;
    }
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

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= 32) ++pos;
  return pos;
}

// The span to delete for the runtime unit's entry at `index`, or nullopt when no span is safe.
std::optional<std::pair<std::size_t, std::size_t>> RemovalSpan(std::string_view text,
                                                               const UsesClause& clause,
                                                               std::size_t index) {
  const Entry& entry = clause.entries[index];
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

// Whether the comment [begin, end) closes a conditional ({$ENDIF}, {$IFEND}, (*$ENDIF*)).
bool ClosesConditional(std::string_view text, std::pair<std::size_t, std::size_t> comment) {
  const std::size_t open = text[comment.first] == '{' ? 1 : 2;
  if (comment.second - comment.first < open + 1 || text[comment.first + open] != '$') return false;
  std::string_view word = text.substr(comment.first + open + 1, comment.second - comment.first - open - 1);
  word = word.substr(0, std::min(word.size(), std::size_t{5}));
  return platform::AsciiIEquals(word, "ENDIF") || platform::AsciiIEquals(word, "IFEND");
}

// Where the new entry goes: right after USES, or after the leading run of units that must stay
// first (with the {$ENDIF} that closes a conditional around the last of them).
void PlanInsertion(std::string_view text, const Lexed& lexed, const UsesClause& clause,
                   std::string_view lineBreak, UsesEdit& edit) {
  std::size_t run = 0;
  while (run < clause.entries.size() && clause.entries[run].mustStayFirst) ++run;
  edit.copyTo = clause.uses.end;
  edit.insertText = UsesEntryText(lineBreak);
  if (run == 0) return;
  const Entry& last = clause.entries[run - 1];
  if (!last.comma) {
    // The whole clause is such units: the entry goes last, before the semicolon.
    if (!clause.semicolon) return;
    edit.copyTo = last.end;
    edit.insertText = "," + std::string(lineBreak) + "  " + std::string(options::kRuntimeUnitName);
    return;
  }
  std::size_t at = last.comma->end;
  for (const auto& comment : lexed.comments) {
    if (comment.first < at) continue;
    if (comment.first != SkipBlanks(text, at) || !ClosesConditional(text, comment)) break;
    at = comment.second;
  }
  edit.copyTo = at;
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
  std::optional<std::size_t> named;
  for (std::size_t i = 0; i < clause.entries.size() && !named; ++i) {
    if (clause.entries[i].isRuntimeUnit) named = i;
  }
  if (activate == named.has_value()) {
    edit.finding = UsesFinding::AlreadySo;
  } else if (activate) {
    edit.finding = UsesFinding::InsertDue;
    PlanInsertion(source, lexed, clause, lineBreak, edit);
  } else {
    const auto span = RemovalSpan(source, clause, *named);
    if (!span || lexed.CommentWithin(span->first, span->second)) {
      edit.finding = UsesFinding::RemoveUnsafe;
    } else {
      edit.finding = UsesFinding::RemoveDue;
      edit.copyTo = span->first;
      edit.deleteTo = span->second;
    }
  }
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
