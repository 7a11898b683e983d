#include "addin/uses_file.h"

#include <algorithm>
#include <string>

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
  if (edit.finding == UsesFinding::InsertDue || edit.finding == UsesFinding::RemoveDue)
    platform::WriteFileAtomically(path, ApplyUsesEdit(*bytes, edit));
  return {edit.finding, edit.conditionalLine};
}

}  // namespace addin
