// A small Pascal tokenizer, enough to find the program heading and the uses clause: it skips
// blanks (bytes 0 to 32) and comments ({ }, (* *), // to the end of the line; compiler
// directives are comments here) and yields identifiers, string literals (quoted pieces and
// #-characters run together, as one literal), numbers and single symbol characters. It never
// reads past the end of the text: an unclosed comment or string ends with it. Beside it, what
// its comments say about conditional compilation: which directives open, branch and close a
// block (ConditionalOf), and how deep each position lies in such blocks (ConditionalDepth).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace addin {

enum class TokenKind { Identifier, String, Number, Symbol };

struct Token {
  TokenKind kind;
  std::size_t begin;  // first byte
  std::size_t end;    // one past the last byte
};

struct Lexed {
  std::vector<Token> tokens;
  // Byte ranges [begin, end) of the comments, in text order.
  std::vector<std::pair<std::size_t, std::size_t>> comments;

  // True when a comment overlaps [from, to).
  bool CommentWithin(std::size_t from, std::size_t to) const;
};

Lexed LexPascal(std::string_view text);

// What a comment is as a conditional compilation directive. Both bracket forms count,
// "{$IFDEF X}" and "(*$IFDEF X*)", with the directive's name in any letter case; "//$IFDEF" is
// a plain comment, as it is to the compiler.
enum class Conditional {
  None,    // a plain comment or another directive ({$R *.RES}, {$MODE objfpc}, {$IFDEFX})
  Opens,   // {$IFDEF}, {$IFNDEF}, {$IF}, {$IFOPT}
  Branch,  // {$ELSE}, {$ELSEIF}: a new branch of the open conditional
  Closes,  // {$ENDIF}, {$IFEND}
};

// The kind of the comment [comment.first, comment.second) of `text`, as LexPascal gave it.
Conditional ConditionalOf(std::string_view text, std::pair<std::size_t, std::size_t> comment);

// How deep each position of the text lies in conditional blocks opened at or after `from` (the
// program heading), from the directives that open and close them ({$ELSE} and {$ELSEIF} start
// another branch of the same block). A block opened before the heading and still open holds
// the whole program as far as it goes ("{$IFNDEF ALLPACKAGES} program fpmake; ..."): every
// build of the program sees what it holds, so it does not count. A close without an open
// block is ignored, as the compiler would refuse it anyway.
class ConditionalDepth {
 public:
  ConditionalDepth(std::string_view text, const Lexed& lexed, std::size_t from);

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
  std::optional<std::size_t> AllClosedAfter(std::size_t pos) const;

 private:
  struct Mark {
    std::size_t end;        // one past the directive
    std::size_t depth;      // blocks open after it
    std::size_t outermost;  // the directive that opened the outermost of them
  };

  std::vector<Mark>::const_iterator After(std::size_t pos) const;
  const Mark* Before(std::size_t pos) const;

  std::vector<Mark> marks_;
};

// True when `token` in `text` is the identifier `word`, compared without regard to ASCII case.
bool IsWord(std::string_view text, const Token& token, std::string_view word);

// True when `token` is the one-character symbol `symbol`.
inline bool IsSymbol(std::string_view text, const Token& token, char symbol) {
  return token.kind == TokenKind::Symbol && text[token.begin] == symbol;
}

}  // namespace addin
