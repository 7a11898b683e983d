/*
 * Splits Pascal source into tokens and comments, and works out from the comments which conditional
 * blocks are open at a position. LexPascal runs one Lexer over the text. Its results hold offsets
 * instead of text, so ConditionalOf, IsWord and ConditionalDepth must be given the same text
 * again. ConditionalDepth reduces the comments to marks in text order, which its lookups then
 * search by bisection.
 */
#include "addin/pascal_lexer.h"

#include <algorithm>
#include <iterator>

#include "platform/text/ascii_text.h"

namespace addin {
namespace {

// Control characters count as blanks too. Without the cast, bytes from 128 up would be negative
// where char is signed, and would pass as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Between steps pos_ is the start of the next item. Every branch of Run moves it forward by at
// least one, which is what ends the loop. Run moves out_ away, so a Lexer serves for one run.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  Lexed Run() {
    // A UTF-8 byte-order mark that a modern editor may have put in front of a source file.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (IsBlank(c)) {
        ++pos_;
      } else if (c == '{') {
        Comment(pos_ + 1, "}");
      } else if (c == '(' && Peek(1) == '*') {
        // The search for the close starts after both opening characters, so the star in "(*)" does
        // not also close the comment.
        Comment(pos_ + 2, "*)");
      } else if (c == '/' && Peek(1) == '/') {
        // This test must match the pieces StringLiteral accepts: if it let in a lone '#', that
        // method would emit an empty token and the loop would not advance.
        LineComment();
      } else if (c == '\'' || (c == '#' && (IsDigit(Peek(1)) || (Peek(1) == '$' && IsHexDigit(Peek(2)))))) {
        StringLiteral();
      } else if (IsLetter(c)) {
        Emit(TokenKind::Identifier, SkipWhile(pos_, [](char x) { return IsLetter(x) || IsDigit(x); }));
      } else if (IsDigit(c)) {
        Emit(TokenKind::Number, SkipWhile(pos_, [](char x) { return IsDigit(x) || x == '.' || x == 'E' || x == 'e'; }));
      } else if (c == '$' && IsHexDigit(Peek(1))) {
        Emit(TokenKind::Number, SkipWhile(pos_ + 1, IsHexDigit));
      } else {
        Emit(TokenKind::Symbol, pos_ + 1);
      }
    }
    return std::move(out_);
  }

 private:
  char Peek(std::size_t ahead) const {
    // Needs pos_ no greater than the text's size, or the subtraction wraps. The '\0' given past
    // the end matches none of the characters Run looks for.
    return ahead < text_.size() - pos_ ? text_[pos_ + ahead] : '\0';
  }

  template <typename Pred>
  std::size_t SkipWhile(std::size_t from, Pred pred) const {
    while (from < text_.size() && pred(text_[from])) ++from;
    return from;
  }

  void Emit(TokenKind kind, std::size_t end) {
    out_.tokens.push_back({kind, pos_, end});
    pos_ = end;
  }

  void Comment(std::size_t bodyStart, std::string_view close) {
    const std::size_t found = text_.find(close, bodyStart);
    // A comment that is never closed runs to the end of the text.
    const std::size_t end = found == std::string_view::npos ? text_.size() : found + close.size();
    out_.comments.emplace_back(pos_, end);
    pos_ = end;
  }

  void LineComment() {
    const std::size_t found = text_.find_first_of("\r\n", pos_);
    const std::size_t end = found == std::string_view::npos ? text_.size() : found;
    out_.comments.emplace_back(pos_, end);
    pos_ = end;
  }

  // 'quoted' pieces ('' inside is one quote) and #13 or #$0D characters, without blanks between,
  // make one literal. A quoted piece ends at the end of its line if it is not closed.
  void StringLiteral() {
    // For 'it''s'#13 the quoted piece takes 7 characters and #13 takes 3, giving one token of 10.
    std::size_t p = pos_;
    while (p < text_.size()) {
      if (text_[p] == '\'') {
        ++p;
        while (p < text_.size() && text_[p] != '\r' && text_[p] != '\n') {
          if (text_[p] == '\'') {
            if (p + 1 < text_.size() && text_[p + 1] == '\'') {
              p += 2;
              continue;
            }
            ++p;
            break;
          }
          ++p;
        }
      } else if (text_[p] == '#' && p + 1 < text_.size() && IsDigit(text_[p + 1])) {
        p = SkipWhile(p + 1, IsDigit);
      } else if (text_[p] == '#' && p + 2 < text_.size() && text_[p + 1] == '$' &&
                 IsHexDigit(text_[p + 2])) {
        p = SkipWhile(p + 2, IsHexDigit);
      } else {
        break;
      }
    }
    Emit(TokenKind::String, p);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  Lexed out_;
};

}  // namespace

bool Lexed::CommentWithin(std::size_t from, std::size_t to) const {
  for (const auto& [begin, end] : comments) {
    // Both ranges exclude their end, and a partial overlap is enough. A comment at 5 to 9 counts
    // for the range 8 to 12, but not for 9 to 12.
    if (begin < to && end > from) return true;
  }
  return false;
}

Lexed LexPascal(std::string_view text) { return Lexer(text).Run(); }

// The directive must follow the opening directly: "{$IFDEF FPC}" gives the name at 2 to 7 and
// Opens, while "{ $IFDEF FPC}" and line comments give None.
Conditional ConditionalOf(std::string_view text, std::pair<std::size_t, std::size_t> comment) {
  const std::string_view body = text.substr(comment.first, comment.second - comment.first);
  std::size_t at;
  if (body.starts_with("{$")) at = 2;
  else if (body.starts_with("(*$")) at = 3;
  else return Conditional::None;
  std::size_t end = at;
  while (end < body.size() && IsLetter(body[end])) ++end;
  // The name ends where a letter or digit does not follow: {$IFDEFX} is no IFDEF.
  if (end < body.size() && IsDigit(body[end])) return Conditional::None;
  const std::string_view name = body.substr(at, end - at);
  for (std::string_view opens : {"IFDEF", "IFNDEF", "IF", "IFOPT"}) {
    if (platform::AsciiIEquals(name, opens)) return Conditional::Opens;
  }
  for (std::string_view branch : {"ELSE", "ELSEIF"}) {
    if (platform::AsciiIEquals(name, branch)) return Conditional::Branch;
  }
  for (std::string_view closes : {"ENDIF", "IFEND"}) {
    if (platform::AsciiIEquals(name, closes)) return Conditional::Closes;
  }
  return Conditional::None;
}

// Adds a mark after each directive that changes the stack of open blocks. A branch, or a close
// with nothing open, leaves the stack as it was and adds none.
ConditionalDepth::ConditionalDepth(std::string_view text, const Lexed& lexed, std::size_t from) {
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
    // Openers are pushed in text order, so the stack is sorted and can be bisected. Blocks opened
    // before `from` are not counted: with openers at 10 and 40 and `from` 30, the depth is 1 and
    // the mark names 40.
    const auto counted = std::lower_bound(open.begin(), open.end(), from);
    marks_.push_back({comment.second, static_cast<std::size_t>(open.end() - counted),
                      counted == open.end() ? 0 : *counted});
  }
}

// Gives the end of the first directive past pos that leaves depth 0, never pos itself, even if
// nothing is open there.
std::optional<std::size_t> ConditionalDepth::AllClosedAfter(std::size_t pos) const {
  for (auto it = After(pos); it != marks_.end(); ++it) {
    if (it->depth == 0) return it->end;
  }
  return std::nullopt;
}

std::vector<ConditionalDepth::Mark>::const_iterator ConditionalDepth::After(std::size_t pos) const {
  // Finds the first mark whose end is greater than pos, so a directive ending exactly at pos
  // already applies there.
  return std::upper_bound(marks_.begin(), marks_.end(), pos,
                          [](std::size_t p, const Mark& mark) { return p < mark.end; });
}

// The pointer refers into marks_ and must not outlive this object. Null means no mark ends at or
// before pos.
const ConditionalDepth::Mark* ConditionalDepth::Before(std::size_t pos) const {
  const auto it = After(pos);
  return it == marks_.begin() ? nullptr : &*std::prev(it);
}

// The token must come from lexing this same text, since substr throws when begin lies past the
// end.
bool IsWord(std::string_view text, const Token& token, std::string_view word) {
  return token.kind == TokenKind::Identifier &&
         platform::AsciiIEquals(text.substr(token.begin, token.end - token.begin), word);
}

}  // namespace addin
