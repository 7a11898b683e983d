/*
 * Brings the program's uses clause into line with options::ActivateLog before a compile and
 * decides afterwards, by time stamp, whether a new executable came out. PrepareCompile edits
 * through UpdateUsesClause and then stores the executable's time in LastExeTime. CompileFinished
 * compares the file's present time with that value and calls ThisBuild.afterLink when they differ,
 * so it depends on PrepareCompile having run first.
 */
#include "addin/compile_hooks.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "addin/package_build.h"
#include "addin/uses_clause.h"
#include "addin/uses_messages.h"
#include "options/qh_option.h"
#include "platform/text/ascii_text.h"
#include "platform/files/file_system.h"
#include "platform/files/file_time.h"
#include "platform/message_box/message_box.h"
#include "toolintf/host_ref.h"

namespace addin {

using toolintf::HostRef;
using toolintf::ToolServices;

double LastExeTime = 0.0;

namespace {

// Plans the edit of the editor's text, read through one reader that is released before the
// caller asks for a writer. Without a reader the source is empty.
UsesEdit PlanEditorEdit(toolintf::TIEditorInterface& editor, bool activate) {
  HostRef reader(editor.CreateReader());
  if (!reader) return PlanUsesEdit({}, activate);
  return PlanUsesEditReading(
      [&](std::size_t position, char* buffer, std::size_t count) -> std::size_t {
        constexpr std::size_t kHostMax = std::numeric_limits<int>::max();
        // The host counts in int. Subtracting instead of adding keeps the check itself from
        // overflowing: 10 short of the limit, a count of 20 is refused because 20 > 10.
        if (position > kHostMax || count > kHostMax - position) return 0;
        const int read = reader->GetText(static_cast<int>(position), buffer, static_cast<int>(count));
        // A negative result cast straight to size_t would become a huge length.
        return read < 0 ? 0 : static_cast<std::size_t>(read);
      },
      activate);
}

}  // namespace

double FileDateTime(const std::string& fileName) { return platform::LastWriteTimeLocal(fileName); }

void UpdateUsesClause(toolintf::TIModuleInterface* module) {
  HostRef editor(module->GetEditorInterface());
  if (!editor) return;
  const UsesEdit edit = PlanEditorEdit(*editor.get(), options::ActivateLog);
  // An empty text means no conditional block stands in the way, and it also guards the access to
  // why[0].
  if (std::string why = DescribeConditionalInTheWay(edit.finding, edit.conditionalLine); !why.empty()) {
    why[0] = platform::AsciiUpper(why[0]);
    platform::CurrentMessageBoxes().Show(why, "Warning.", platform::MessageIcon::Warning,
                                         platform::MessageButtons::Ok);
    return;
  }
  if (edit.finding != UsesFinding::InsertDue && edit.finding != UsesFinding::RemoveDue) return;
  HostRef writer(editor->CreateWriter());
  if (!writer) return;
  // Text up to copyTo is kept, and the insertion or deletion starts there. For a 17-character
  // entry after offset 21, the calls are CopyTo(21) and DeleteTo(38).
  writer->CopyTo(static_cast<int>(edit.copyTo));
  if (edit.finding == UsesFinding::InsertDue) {
    writer->Insert(edit.insertText.c_str());
  } else {
    writer->DeleteTo(static_cast<int>(edit.deleteTo));
  }
}

void PrepareCompile() {
  if (ToolServices == nullptr) return;
  const std::string projectName = ToolServices->GetProjectName();
  if (projectName.empty()) return;
  {
    // The inner block releases the module before the file work below starts.
    HostRef module(ToolServices->GetModuleInterface(projectName));
    if (!module) return;
    UpdateUsesClause(module.get());
  }
  const std::string exePath = platform::ReplaceLastThree(projectName, "exe");
  // The file is tested first because FileDateTime throws when it cannot open it. The -1.0 differs
  // from the 0.0 of "never recorded", so an executable made by this compile counts as new.
  LastExeTime = platform::IsRegularFile(exePath) ? FileDateTime(exePath) : -1.0;
  // That there was none, or that it could not be deleted, is no error.
  platform::RemoveFileWeMade(platform::ReplaceLastThree(exePath, "map"));
}

void CompileFinished() {
  if (!options::ActivateLog) return;
  if (ToolServices == nullptr) return;
  const std::string projectName = ToolServices->GetProjectName();
  if (projectName.empty()) return;
  const std::string exePath = platform::ReplaceLastThree(projectName, "exe");
  if (!platform::IsRegularFile(exePath)) return;
  if (LastExeTime == 0.0) return;
  // Exact comparison of doubles works here because both values come from FileDateTime.
  if (FileDateTime(exePath) == LastExeTime) return;
  if (ThisBuild.afterLink != nullptr) ThisBuild.afterLink(exePath, ThisBuild.hostVersion);
}

}  // namespace addin
