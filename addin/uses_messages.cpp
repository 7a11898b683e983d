/*
 * Turns a finding of the uses-clause edit into one English sentence built around the runtime
 * unit's configured name; the file-outcome form hands both conditional findings to the other
 * function, so their wording exists once.
 */
#include "addin/uses_messages.h"

#include "options/qh_consts.h"

namespace addin {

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
    // An empty string, not an error, so a caller may pass whatever finding it has and test the
    // result.
    default:
      return "";
  }
}

std::string DescribeUsesFileOutcome(const UsesFileResult& result) {
  const std::string unit(options::kRuntimeUnitName);
  switch (result.finding) {
    case UsesFinding::InsertDue: return "inserted " + unit + " into the uses clause";
    case UsesFinding::RemoveDue: return "removed " + unit + " from the uses clause";
    case UsesFinding::AlreadySo: return "the uses clause already agrees; nothing changed";
    case UsesFinding::NotAProgram: return "not a program source; nothing changed";
    case UsesFinding::NoUsesClause: return "the program has no uses clause; nothing changed";
    case UsesFinding::RemoveUnsafe:
    case UsesFinding::NeedMoreText:
      return unit + " is named in a form that cannot be removed safely; nothing changed";
    // Only these two findings read `result.conditionalLine`; for the others its value has no
    // effect.
    case UsesFinding::NoPlaceOutsideConditional:
    case UsesFinding::NamedInConditional:
      return DescribeConditionalInTheWay(result.finding, result.conditionalLine);
  }
  // Reached only by a value that matches no case above.
  return "";
}

}  // namespace addin
