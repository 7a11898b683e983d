/*
 * Runs one build of a project the way an IDE would, around a package that listens for compile
 * events: open the project, send the before-compile event, save, run the compile command, reload,
 * send the after-compile event. What the package did is worked out from evidence, by comparing the
 * editor buffer and snapshots of the executable taken before and after each step. Build drives the
 * order and hands its snapshots to ReportAfterCompile, which fills in the result and explains the
 * outcome. An exception out of an event ends the build as an EventError.
 */
#include "host/build_session.h"

#include <iostream>
#include <optional>
#include <utility>

#include "addin/uses_clause.h"
#include "addin/uses_messages.h"
#include "host/compile_command.h"
#include "host/text_diff.h"
#include "linetable/line_table.h"
#include "platform/text/ascii_text.h"
#include "platform/counted.h"
#include "platform/files/file_system.h"
#include "platform/files/path_parts.h"

namespace host {

// What the host knows of the executable at one moment.
struct ExeState {
  bool exists = false;
  platform::FileStamp stamp;
  // Two missing files compare equal, as both are a default ExeState. A file that appears,
  // disappears or gets another stamp compares as changed.
  bool operator==(const ExeState&) const = default;

  static ExeState Of(const std::string& path) {
    const std::optional<platform::FileStamp> stamp = platform::StampOf(path);
    return stamp ? ExeState{true, *stamp} : ExeState{};
  }
};

std::string SiblingPath(const std::string& projectPath, const char* extension) {
  // The extension is passed without its dot, as "exe" and "map" are.
  return platform::ReplaceLastThree(projectPath, extension);
}

namespace {

std::string FileName(const std::string& path) { return std::string(platform::BareFileName(path)); }

// The folder of the project's full path, without the separator after it unless it is the root.
std::string ProjectFolder(const std::string& projectPath) {
  std::string folder(platform::FolderPart(projectPath));
  // "C:\work\" loses its last separator, but "C:\" keeps it because a colon stands before it: "C:"
  // alone would mean the current folder of that drive. A path of one character, the root "/", is
  // kept too.
  if (folder.size() > 1 && folder[folder.size() - 2] != ':') folder.pop_back();
  return folder;
}

// "86,642 bytes"
std::string Bytes(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three: 86642 has three
    // left at index 2 and becomes 86,642. The test on i keeps a comma from leading a number such
    // as 642.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  text += n == 1 ? " byte" : " bytes";
  return text;
}

// What stands at `path` when it is not a regular file the package could read.
std::string NotRegular(platform::PathKind kind) {
  // ReportMaps deals with missing and regular files before it asks, so the default is left for the
  // remaining kinds.
  switch (kind) {
    case platform::PathKind::Folder: return "a folder";
    case platform::PathKind::NamedPipe: return "a named pipe";
    case platform::PathKind::Device: return "a device";
    case platform::PathKind::Socket: return "a socket";
    default: return "something other than a file";
  }
}

}  // namespace

// No cause means that something not derived from std::exception was thrown. The base class is
// initialized first, so the message is put together before name and cause are moved into the
// members.
EventError::EventError(std::uint8_t code, std::string name, std::optional<std::string> cause)
    : platform::Error("the package failed in event " + std::to_string(code) + " (" + name + ")" +
                      (cause ? ": " + *cause : " with an error of unknown type")),
      code_(code),
      name_(std::move(name)),
      cause_(std::move(cause)) {}

// Here a missing cause does not stand for an unknown exception, as it does in EventError, but for
// a Register that handed over no notifier.
RegisterError::RegisterError(std::optional<std::string> cause)
    : platform::Error(cause ? "the package failed in Register: " + *cause
                            : "Register failed: the package handed no notifier to the host"),
      cause_(std::move(cause)) {}

void BuildSession::SendEvent(std::uint8_t code, bool flag, const char* what) {
  // Flushed before the package runs, so that the event's line is already out if the package
  // prints, blocks or fails.
  out_ << "event " << int(code) << " (" << what << ")\n" << std::flush;
  try {
    services_.SendIdeEvent(code, flag);
  } catch (const std::exception& e) {
    throw EventError(code, what, e.what());
  } catch (...) {
    throw EventError(code, what, std::nullopt);
  }
  // Reached only when the event returned normally. Objects still held are noted in the report and
  // do not stop the build.
  if (int live = LiveHostObjects(); live != 0)
    out_ << "  note: the package still holds " << platform::Counted(live, "host object", "host objects")
         << " it did not release\n";
}

void BuildSession::ReportMaps(const std::string& exePath) {
  // The executable's own map comes first, then one for each DLL project in their given order.
  std::vector<std::string> maps{SiblingPath(exePath, "map")};
  for (const auto& dll : dllProjects_) maps.push_back(SiblingPath(dll, "map"));
  out_ << "  map files for the line table:\n";
  for (const auto& map : maps) {
    // The kind is settled before the stamp is asked for, so "cannot be opened" is left for a
    // regular file whose stamp cannot be had.
    const platform::PathKind kind = platform::KindOfPath(map);
    out_ << "    " << map;
    if (kind == platform::PathKind::Missing) out_ << "  (missing)\n";
    else if (kind != platform::PathKind::RegularFile) out_ << "  (not a regular file: " << NotRegular(kind) << ")\n";
    else if (const std::optional<platform::FileStamp> stamp = platform::StampOf(map)) out_ << "  (" << Bytes(stamp->size) << ")\n";
    else out_ << "  (cannot be opened)\n";
  }
}

void BuildSession::ReportAfterCompile(BuildResult& result, const ExeState& beforeBuild,
                                      const ExeState& afterCompile, std::size_t boxesBefore) {
  const std::string exePath = SiblingPath(services_.projectPath(), "exe");
  const std::string exeName = FileName(exePath);
  // The caller took afterCompile just before the event, so a difference between the two is put
  // down to the package and not to the compiler.
  ExeState afterEvent = ExeState::Of(exePath);

  // A box during the after-compile event is the package telling of a map problem; which one,
  // the host finds out from the maps themselves, never from the box's words.
  const bool boxShown = boxes_.size() > boxesBefore;
  // Maps are searched only if a box appeared, the compile succeeded, logging is on and the
  // executable stayed as it was. If the search finds nothing, the problem stays empty and the
  // later cases explain the outcome.
  if (boxShown && result.compiled && logging_ && afterEvent == afterCompile)
    result.problem = linetable::FindMapProblem(exePath, dllProjects_, version_);
  if (!result.compiled) {
    out_ << "  compile failed: " << exeName
         << (afterEvent == afterCompile ? " left as the compile left it\n" : " CHANGED after a failed compile\n");
    return;
  }
  if (result.problem) {
    std::string text(linetable::MapWarningText(result.problem->warning));
    // The warning is printed on one line, so each CR LF becomes a space.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.replace(at, 2, " ");
    out_ << "  warning " << static_cast<int>(result.problem->warning) << " shown: " << text << "\n"
         << "    " << linetable::DescribeLocation(*result.problem) << "\n"
         << "  " << exeName << " unchanged, no line table\n";
    return;
  }
  // A changed executable is not yet proof of a line table. The table is read back from the file,
  // and tableAppended is set only once that has worked.
  if (afterEvent != afterCompile) {
    std::optional<linetable::LineTable> table;
    try {
      table = linetable::ReadLineTable(exePath);
    } catch (const platform::Error& e) {
      // The line names the executable already; a file error names its file itself.
      const auto* damaged = dynamic_cast<const linetable::TableError*>(&e);
      out_ << "  " << exeName << " changed, but its line table cannot be read: "
           << (damaged ? damaged->Damage() : std::string(e.what())) << "\n";
      return;
    }
    // An empty result means that no table was found at the end of the file, while a table that is
    // there but damaged arrives as the exception above.
    if (!table) {
      out_ << "  " << exeName << " changed, but it does not end with a line table\n";
      return;
    }
    result.tableAppended = true;
    std::size_t sections = 0;
    for (const auto& module : table->modules) sections += module.sections.size();
    const std::uint64_t entries = linetable::EntryCount(*table);
    // The byte count is how much the file grew during the event: from 1,000 to 1,250 bytes is
    // reported as 250 bytes.
    out_ << "  line table appended to " << exeName << ": "
         << platform::Counted(table->modules.size(), "module", "modules") << ", "
         << platform::Counted(sections, "section", "sections") << ", "
         << platform::Counted(entries, "line entry", "line entries") << ", "
         << Bytes(afterEvent.stamp.size - afterCompile.stamp.size) << "\n";
    for (const auto& module : table->modules) {
      out_ << "    " << module.name << ":";
      for (const auto& section : module.sections)
        out_ << " " << section.fileName << " (" << section.entries.size() << ")";
      out_ << "\n";
    }
    return;
  }
  // Here the compile succeeded, no map problem was found and the event left the executable alone.
  // The reasons are tried in order and the first that fits is printed, so a missing executable is
  // named even when logging is off as well.
  if (!afterCompile.exists) out_ << "  no " << exeName << ": no line table\n";
  else if (!logging_) out_ << "  logging is off: no line table\n";
  else if (afterCompile == beforeBuild) out_ << "  " << exeName << " was not relinked: no second line table\n";
  else out_ << "  no line table appended to " << exeName << "\n";
}

BuildResult BuildSession::Build(const std::string& project, const std::string& command) {
  BuildResult result;
  services_.OpenProject(project);
  const std::string projectPath = services_.projectPath();
  const std::string projectName = FileName(projectPath);
  const std::string exePath = SiblingPath(projectPath, "exe");
  const std::string mapPath = SiblingPath(exePath, "map");
  EditBuffer& buffer = *services_.projectBuffer();

  // These three snapshots have to be taken before the event, during which the package may edit the
  // buffer or delete the old map.
  ExeState beforeBuild = ExeState::Of(exePath);
  bool mapBefore = platform::KindOfPath(mapPath) != platform::PathKind::Missing;
  std::string sourceBefore = buffer.text();

  SendEvent(toolintf::kEventBeforeCompile, true, "before compile");
  if (std::string diff = LineDiff(sourceBefore, buffer.text(), projectName); !diff.empty()) {
    out_ << "  uses clause edited in the editor buffer:\n";
    // Each line of the diff is indented and printed by itself. The loop relies on a newline after
    // every line, the last one included, to move past it.
    for (std::size_t start = 0; start < diff.size();) {
      std::size_t end = diff.find('\n', start);
      out_ << "    " << diff.substr(start, end - start) << "\n";
      start = end + 1;
    }
  } else {
    // Why logging on left the clause alone, found by the host itself as it finds map problems.
    const addin::UsesEdit edit = addin::PlanUsesEdit(buffer.text(), logging_);
    const std::string why = addin::DescribeConditionalInTheWay(edit.finding, edit.conditionalLine);
    out_ << "  uses clause unchanged" << (why.empty() ? "" : ": " + why) << "\n";
  }
  // The edit exists only in the editor buffer until now; it has to be saved before the compile
  // command runs, or the command would read the old source from disk.
  if (services_.SaveProject()) {
    result.sourceSaved = true;
    out_ << "  saved " << projectName << "\n";
  }
  if (mapBefore && platform::KindOfPath(mapPath) == platform::PathKind::Missing) out_ << "  old " << FileName(mapPath) << " deleted\n";
  out_ << std::flush;

  const std::string folder = ProjectFolder(projectPath);
  out_ << "compile: " << command << "\n  (in " << folder << ")\n" << std::flush;
  // Both streams are emptied before the command starts, so that anything it prints itself comes
  // after the host's lines.
  std::cerr << std::flush;
  int status = RunCompileCommand(folder, command);
  result.compiled = status == 0;
  out_ << (result.compiled ? "compile succeeded\n" : "compile FAILED (exit status " + std::to_string(status) + ")\n");
  services_.ReloadProject();

  // Taken between the compile and the event, this snapshot separates the two: against beforeBuild
  // it shows whether the compile relinked, and against the later one what the package changed.
  ExeState afterCompile = ExeState::Of(exePath);
  if (result.compiled && logging_ && afterCompile.exists && afterCompile != beforeBuild) ReportMaps(exePath);
  // Counted before the event, so that only boxes shown during it are taken for a sign of a map
  // problem.
  std::size_t boxesBefore = boxes_.size();
  SendEvent(toolintf::kEventAfterCompile, result.compiled, result.compiled ? "after compile, success" : "after compile, failure");
  ReportAfterCompile(result, beforeBuild, afterCompile, boxesBefore);
  out_ << std::flush;
  return result;
}

}  // namespace host
