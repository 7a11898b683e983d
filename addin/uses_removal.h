// Planning the removal of the runtime unit's entry from a uses clause, for the planner of the
// uses-clause edit (uses_clause.h).
#pragma once

#include <cstddef>
#include <string_view>

#include "addin/pascal_lexer.h"
#include "addin/uses_clause.h"
#include "addin/uses_clause_reader.h"

namespace addin {

// Plans taking out the entry at `index` of `clause` (one naming the runtime unit): exactly what
// an insertion put there, or the entry with the comma that separates it from its neighbour and
// the blanks between (see PlanUsesEdit). Sets edit.finding to RemoveDue, with copyTo and
// deleteTo, or to RemoveUnsafe when no span is safe or a comment or directive lies inside it.
void PlanRemoval(std::string_view text, const Lexed& lexed, const UsesClause& clause, std::size_t index,
                 UsesEdit& edit);

}  // namespace addin
