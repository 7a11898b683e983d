// A small Pascal tokenizer, enough to find the program heading and the uses clause: it skips
// blanks (bytes 0 to 32) and comments ({ }, (* *), // to the end of the line; compiler
// directives are comments here) and yields identifiers, string literals (quoted pieces and
// #-characters run together, as one literal), numbers and single symbol characters. It never
// reads past the end of the text: an unclosed comment or string ends with it.
#pragma once

#include <cstddef>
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

// True when `token` in `text` is the identifier `word`, compared without regard to ASCII case.
bool IsWord(std::string_view text, const Token& token, std::string_view word);

// True when `token` is the one-character symbol `symbol`.
inline bool IsSymbol(std::string_view text, const Token& token, char symbol) {
  return token.kind == TokenKind::Symbol && text[token.begin] == symbol;
}

}  // namespace addin
