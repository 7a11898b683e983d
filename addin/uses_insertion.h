// Planning the insertion of the runtime unit's entry into a uses clause, for the planner of the
// uses-clause edit (uses_clause.h).
#pragma once

#include <string_view>

#include "addin/pascal_lexer.h"
#include "addin/uses_clause.h"
#include "addin/uses_clause_reader.h"

namespace addin {

// Where the new entry goes: right after USES, or after the leading run of units that must stay
// first, outside any conditional block (see PlanUsesEdit). Sets edit.finding to InsertDue, with
// copyTo and insertText, or to NoPlaceOutsideConditional with conditionalAt.
void PlanInsertion(std::string_view text, const Lexed& lexed, const ConditionalDepth& depth,
                   const UsesClause& clause, std::string_view lineBreak, UsesEdit& edit);

}  // namespace addin
