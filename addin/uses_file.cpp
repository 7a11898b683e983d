#include "addin/uses_file.h"

#include <algorithm>
#include <string>

#include "addin/uses_clause.h"
#include "options/qh_consts.h"
#include "platform/files/atomic_replace.h"
#include "platform/errors.h"
#include "platform/text/line_break.h"
#include "platform/files/replace_lock.h"
#include "platform/files/whole_file.h"

namespace addin {

UsesFileResult UpdateUsesClauseInFile(const std::string& path, bool activate) {
  // Held from the read to the replace, so that a concurrent edit starts from this one's result.
  const platform::ReplaceLock lock(path);
  const std::optional<std::string> bytes = platform::ReadFileIfExists(path);
  if (!bytes) throw platform::FileOpenError(path, "no such file");
  // Only as much of the source as the plan needs is read as Pascal (the window and the clause):
  // the tokens of a whole large program would take many times its size.
  const std::string_view source = *bytes;
  const UsesEdit edit = PlanUsesEditReading(
      [&](std::size_t position, char* buffer, std::size_t count) {
        const std::string_view piece = source.substr(std::min(position, source.size()), count);
        std::copy(piece.begin(), piece.end(), buffer);
        return piece.size();
      },
      activate, platform::LineBreakOf(source));
  switch (edit.finding) {
    case UsesFinding::NotAProgram: return {UsesFileOutcome::NotAProgram};
    case UsesFinding::NoUsesClause: return {UsesFileOutcome::NoUsesClause};
    case UsesFinding::AlreadySo: return {UsesFileOutcome::AlreadySo};
    case UsesFinding::RemoveUnsafe:
    case UsesFinding::NeedMoreText: return {UsesFileOutcome::LeftAsIs};
    case UsesFinding::NoPlaceOutsideConditional:
      return {UsesFileOutcome::NoPlaceOutsideConditional, edit.conditionalLine};
    case UsesFinding::NamedInConditional: return {UsesFileOutcome::NamedInConditional, edit.conditionalLine};
    case UsesFinding::InsertDue:
    case UsesFinding::RemoveDue: break;
  }
  platform::WriteFileAtomically(path, ApplyUsesEdit(*bytes, edit));
  return {edit.finding == UsesFinding::InsertDue ? UsesFileOutcome::Inserted : UsesFileOutcome::Removed};
}

std::string DescribeUsesFileOutcome(const UsesFileResult& result) {
  const std::string unit(options::kRuntimeUnitName);
  switch (result.outcome) {
    case UsesFileOutcome::Inserted: return "inserted " + unit + " into the uses clause";
    case UsesFileOutcome::Removed: return "removed " + unit + " from the uses clause";
    case UsesFileOutcome::AlreadySo: return "the uses clause already agrees; nothing changed";
    case UsesFileOutcome::NotAProgram: return "not a program source; nothing changed";
    case UsesFileOutcome::NoUsesClause: return "the program has no uses clause; nothing changed";
    case UsesFileOutcome::LeftAsIs:
      return unit + " is named in a form that cannot be removed safely; nothing changed";
    case UsesFileOutcome::NoPlaceOutsideConditional:
      return DescribeConditionalInTheWay(UsesFinding::NoPlaceOutsideConditional, result.conditionalLine);
    case UsesFileOutcome::NamedInConditional:
      return DescribeConditionalInTheWay(UsesFinding::NamedInConditional, result.conditionalLine);
  }
  return "";
}

}  // namespace addin
