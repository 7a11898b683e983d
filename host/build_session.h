// One compile of a project as the host IDE runs it, told step by step on the terminal: event 0
// to the notifiers, the changed program source saved, the project's compile command run in the
// project's folder, the source reloaded, event 1 with the compile's success, and then what the
// add-in did: the uses-clause edit, the map files, the line table appended or the warning shown.
#pragma once

#include <iosfwd>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/box_report.h"
#include "host/host_services.h"
#include "linetable/line_table.h"
#include "platform/errors.h"

namespace host {

// An error that came out of the package during an IDE event the host sent it. The message names
// the event and gives the cause: "the package failed in event 1 (after compile): CAUSE", or
// "... (after compile) with an error of unknown type".
class EventError : public platform::Error {
 public:
  // Out of event `code`, which tells `name` ("after compile"); `cause` is the message of the
  // package's error, nullopt when the error was of a type the host does not know.
  EventError(std::uint8_t code, std::string name, std::optional<std::string> cause);

  std::uint8_t code() const { return code_; }
  const std::string& name() const { return name_; }
  const std::optional<std::string>& cause() const { return cause_; }

 private:
  std::uint8_t code_;
  std::string name_;
  std::optional<std::string> cause_;
};

// Register did not give the host a working package: it failed with an error whose message is
// `cause` ("the package failed in Register: CAUSE"), or, when cause is nullopt, it returned
// without handing the host a notifier.
class RegisterError : public platform::Error {
 public:
  explicit RegisterError(std::optional<std::string> cause);

  const std::optional<std::string>& cause() const { return cause_; }

 private:
  std::optional<std::string> cause_;
};

struct ExeState;

struct BuildResult {
  bool compiled = false;      // the compile command succeeded
  bool sourceSaved = false;   // the package changed the source, and it was saved
  bool tableAppended = false;
  std::optional<linetable::MapProblem> problem;  // why no table was appended, when a box told of it
};

class BuildSession {
 public:
  // `boxes` grows by every message box the package shows (the host's box log);
  // `dllProjects` are the DLL projects on the package's list, for the report of map files;
  // `version` is the package build's host version, which decides how its maps are read.
  BuildSession(HostServices& services, const std::vector<ShownBox>& boxes, std::ostream& out,
               bool logging, std::vector<std::string> dllProjects, linetable::HostVersion version)
      : services_(services), boxes_(boxes), out_(out), logging_(logging),
        dllProjects_(std::move(dllProjects)), version_(version) {}

  // Compiles `project` with `command` (run by the shell in the project's folder). Throws
  // EventError for an error out of the package, platform::Error for a file the host cannot
  // read or write.
  BuildResult Build(const std::string& project, const std::string& command);

 private:
  void SendEvent(std::uint8_t code, bool flag, const char* what);
  void ReportMaps(const std::string& exePath);
  void ReportAfterCompile(BuildResult& result, const ExeState& beforeBuild,
                          const ExeState& afterCompile, std::size_t boxesBefore);

  HostServices& services_;
  const std::vector<ShownBox>& boxes_;
  std::ostream& out_;
  bool logging_;
  std::vector<std::string> dllProjects_;
  linetable::HostVersion version_;
};


// The path the package forms from a project path: its last three characters replaced by
// `extension` (three characters), as the host IDE's add-ins do.
std::string SiblingPath(const std::string& projectPath, const char* extension);

}  // namespace host
