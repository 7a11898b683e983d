#include "addin/uses_file.h"

#include "addin/uses_clause.h"
#include "platform/errors.h"
#include "platform/file_util.h"

namespace qhaddin {
namespace {

// The file's first line break; CR LF for a file without any.
std::string_view LineBreakOf(std::string_view text) {
  const std::size_t at = text.find_first_of("\r\n");
  if (at == std::string_view::npos) return "\r\n";
  if (text[at] == '\n') return "\n";
  return text.substr(at + 1, 1) == "\n" ? std::string_view("\r\n") : std::string_view("\r");
}

}  // namespace

UsesFileOutcome UpdateUsesClauseInFile(const std::string& path, bool activate) {
  const std::optional<std::string> bytes = platform::ReadFileIfExists(path);
  if (!bytes) throw platform::FileOpenError(path, "no such file");
  const UsesEdit edit = PlanUsesEdit(*bytes, activate, LineBreakOf(*bytes));
  switch (edit.finding) {
    case UsesFinding::NotAProgram: return UsesFileOutcome::NotAProgram;
    case UsesFinding::NoUsesClause: return UsesFileOutcome::NoUsesClause;
    case UsesFinding::AlreadySo: return UsesFileOutcome::AlreadySo;
    case UsesFinding::RemoveUnsafe:
    case UsesFinding::NeedMoreText: return UsesFileOutcome::LeftAsIs;
    case UsesFinding::InsertDue:
    case UsesFinding::RemoveDue: break;
  }
  platform::WriteFileAtomically(path, ApplyUsesEdit(*bytes, edit));
  return edit.finding == UsesFinding::InsertDue ? UsesFileOutcome::Inserted : UsesFileOutcome::Removed;
}
std::string_view DescribeUsesFileOutcome(UsesFileOutcome outcome) {
  switch (outcome) {
    case UsesFileOutcome::Inserted: return "inserted Errantscribe into the uses clause";
    case UsesFileOutcome::Removed: return "removed Errantscribe from the uses clause";
    case UsesFileOutcome::AlreadySo: return "the uses clause already agrees; nothing changed";
    case UsesFileOutcome::NotAProgram: return "not a program source; nothing changed";
    case UsesFileOutcome::NoUsesClause: return "the program has no uses clause; nothing changed";
    case UsesFileOutcome::LeftAsIs:
      return "Errantscribe is named in a form that cannot be removed safely; nothing changed";
  }
  return "";
}

}  // namespace qhaddin
