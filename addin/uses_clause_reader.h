// Reading a program's uses clause from its tokens, for the planner of the uses-clause edit
// (uses_clause.h): where each entry lies, whether it names the runtime unit or a unit that must
// stay first, and where the clause ends.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "addin/pascal_lexer.h"

namespace addin {

struct UsesClause {
  struct Entry {
    std::size_t begin = 0;      // first byte of the unit name
    std::size_t end = 0;        // one past the name, or past its `in '...'` file
    bool bareName = false;      // a single identifier without dots or `in`
    bool isRuntimeUnit = false;
    bool mustStayFirst = false;  // a unit of kUnitsThatStayFirst
    std::optional<Token> comma;  // the comma that follows it
  };

  Token uses;                      // the USES keyword
  std::vector<Entry> entries;      // as far as they could be read
  std::optional<Token> semicolon;  // the clause's end, when the clause is well formed
  bool ranOut = false;             // the tokens ended before the clause did
};

// Reads the entries after the USES keyword at tokens[at]: Name{.Name} [in 'file'], separated by
// commas and ended by a semicolon. Stops at the first token that does not fit; entries read up
// to there are kept, and the clause then has no semicolon. `ranOut` tells that the tokens ended
// where the clause could still go on.
UsesClause ReadUsesClause(std::string_view text, const std::vector<Token>& tokens, std::size_t at);

}  // namespace addin
