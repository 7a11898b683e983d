// The sentences that tell the user what the uses-clause edit did, or why it changed nothing: the
// compile hook's warning box, the stand-in host's report and `quillhook uses`. The planner
// (uses_clause.h) and the file form (uses_file.h) return values only.
#pragma once

#include <cstddef>
#include <string>

#include "addin/uses_clause.h"
#include "addin/uses_file.h"

namespace addin {

// For NoPlaceOutsideConditional and NamedInConditional, a sentence saying why logging on changed
// nothing, naming `conditionalLine` ("no place outside a conditional for Errantscribe: ...;
// nothing changed"); empty for every other finding.
std::string DescribeConditionalInTheWay(UsesFinding finding, std::size_t conditionalLine);

// A short sentence saying what UpdateUsesClauseInFile did, for the command line ("inserted
// Errantscribe into the uses clause").
std::string DescribeUsesFileOutcome(const UsesFileResult& result);

}  // namespace addin
