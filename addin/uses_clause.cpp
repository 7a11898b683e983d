#include "addin/uses_clause.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "addin/pascal_lexer.h"
#include "platform/text/ascii_text.h"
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

// How deep each position of the text lies in conditional blocks opened at or after `from` (the
// program heading), from the directives that open and close them ({$ELSE} and {$ELSEIF} start
// another branch of the same block). A block opened before the heading and still open holds
// the whole program as far as it goes ("{$IFNDEF ALLPACKAGES} program fpmake; ..."): every
// build of the program sees what it holds, so it does not count. A close without an open
// block is ignored, as the compiler would refuse it anyway.
class ConditionalDepth {
 public:
  ConditionalDepth(std::string_view text, const Lexed& lexed, std::size_t from) {
    std::vector<std::size_t> open;  // the directives that opened the blocks still open
    for (const auto& comment : lexed.comments) {
      const Conditional kind = ConditionalOf(text, comment);
      if (kind == Conditional::Opens) {
        open.push_back(comment.first);
      } else if (kind == Conditional::Closes && !open.empty()) {
        open.pop_back();
      } else {
        continue;
      }
      const auto counted = std::lower_bound(open.begin(), open.end(), from);
      marks_.push_back({comment.second, static_cast<std::size_t>(open.end() - counted),
                        counted == open.end() ? 0 : *counted});
    }
  }

  // The number of blocks open at `pos` (a position between tokens, never inside a comment).
  std::size_t At(std::size_t pos) const {
    const Mark* mark = Before(pos);
    return mark ? mark->depth : 0;
  }

  // The offset of the directive that opened the outermost block open at `pos`.
  std::size_t OutermostAt(std::size_t pos) const {
    const Mark* mark = Before(pos);
    return mark ? mark->outermost : 0;
  }

  // The end of the first directive after `pos` that closes every block open there.
  std::optional<std::size_t> AllClosedAfter(std::size_t pos) const {
    for (auto it = After(pos); it != marks_.end(); ++it) {
      if (it->depth == 0) return it->end;
    }
    return std::nullopt;
  }

 private:
  struct Mark {
    std::size_t end;        // one past the directive
    std::size_t depth;      // blocks open after it
    std::size_t outermost;  // the directive that opened the outermost of them
  };

  std::vector<Mark>::const_iterator After(std::size_t pos) const {
    return std::upper_bound(marks_.begin(), marks_.end(), pos,
                            [](std::size_t p, const Mark& mark) { return p < mark.end; });
  }
  const Mark* Before(std::size_t pos) const {
    const auto it = After(pos);
    return it == marks_.begin() ? nullptr : &*std::prev(it);
  }

  std::vector<Mark> marks_;
};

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

// Where the new entry goes: right after USES, or after the leading run of units that must stay
// first, outside any conditional block (see PlanUsesEdit).
void PlanInsertion(std::string_view text, const Lexed& lexed, const ConditionalDepth& depth,
                   const UsesClause& clause, std::string_view lineBreak, UsesEdit& edit) {
  const std::string entryText = UsesEntryText(lineBreak);
  const std::string lastEntryText = "," + std::string(lineBreak) + "  " + std::string(options::kRuntimeUnitName);
  std::size_t run = 0;
  while (run < clause.entries.size() && clause.entries[run].mustStayFirst) ++run;
  const Entry* last = run > 0 ? &clause.entries[run - 1] : nullptr;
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
      const auto startsHere = [&](const Entry& e) { return e.begin == next->begin; };
      const auto commaHere = [&](const Entry& e) { return e.comma && e.comma->begin == next->begin; };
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
    const auto span = RemovalSpan(source, clause, *named);
    if (!span || lexed.CommentWithin(span->first, span->second)) {
      edit.finding = UsesFinding::RemoveUnsafe;
    } else {
      edit.finding = UsesFinding::RemoveDue;
      edit.copyTo = span->first;
      edit.deleteTo = span->second;
    }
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

std::string DescribeConditionalInTheWay(UsesFinding finding, std::size_t conditionalLine) {
  const std::string unit(options::kRuntimeUnitName);
  const std::string block = "the conditional block opened on line " + std::to_string(conditionalLine);
  switch (finding) {
    case UsesFinding::NoPlaceOutsideConditional:
      return "no place outside a conditional for " + unit + ": where it may go in the uses clause lies inside " +
             block + " (builds without its condition would have no logging); nothing changed";
    case UsesFinding::NamedInConditional:
      return unit + " is named only inside " + block +
             " (builds without its condition have no logging; a second entry would name it twice in the "
             "others); nothing changed";
    default:
      return "";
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
