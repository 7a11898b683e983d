// quillhook append: the IDE's after-link step as a post-build command. The --dll list stands in
// for the option set's DLL list; the map files are found beside EXE and each DLL project.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>

#include "linetable/line_table.h"
#include "platform/message_box.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/table_file.h"

namespace quillhook {
namespace {

struct AppendOptions {
  std::string exe;
  std::vector<std::string> dllProjects;
  int hostVersion = 5;
};

// Anything but 4 and 3 becomes V5. The option's IsMember check has already refused numbers other
// than 5, 4 and 3, so the default branch stands for 5.
linetable::HostVersion ToHostVersion(int version) {
  switch (version) {
    case 4: return linetable::HostVersion::V4;
    case 3: return linetable::HostVersion::V3;
    default: return linetable::HostVersion::V5;
  }
}

void PrintSummary(const std::string& exe, const linetable::AppendReport& report) {
  // Read back what was written: it gives the counts, and proves the table decodes.
  const auto table = LoadLineTable(exe);
  // Both are totals over the whole table: sections summed over its modules, entries over the
  // sections of each module.
  std::size_t sections = 0;
  std::size_t entries = 0;
  if (table) {
    for (const auto& module : table->modules) {
      sections += module.sections.size();
      for (const auto& section : module.sections) entries += section.entries.size();
    }
  }
  std::cout << exe << ": appended a line table of " << report.tableBytes << " bytes: "
            << (table ? table->modules.size() : 0) << " module(s), " << sections
            << " section(s), " << entries << " line entries\n";
  for (const std::string& map : report.mapsRead) std::cout << "  read " << map << '\n';
}

int RunAppend(const AppendOptions& options) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // With an error_code, status() reports a failure through its result instead of throwing. A
  // missing file gives a status for which exists() is false, so ec itself need not be looked at.
  const fs::file_status status = fs::status(options.exe, ec);
  if (!fs::exists(status)) {
    PrintError(options.exe + ": no such file; nothing to append to");
    return kExitFailure;
  }
  // Checked before the append so that a folder gets a message of its own.
  if (fs::is_directory(status)) {
    PrintError(options.exe + ": is a folder, not an executable");
    return kExitFailure;
  }

  platform::StderrMessageBoxes boxes;
  const linetable::AppendReport report = linetable::AppendLineTable(
      options.exe, options.dllProjects, ToHostVersion(options.hostVersion), boxes);
  switch (report.result) {
    // NotNeeded alone does not prove that a table is there, so the file is looked up once more
    // before success is reported.
    case linetable::AppendResult::NotNeeded:
      if (!fs::exists(options.exe, ec)) {  // removed since the check above
        PrintError(options.exe + ": no such file; nothing to append to");
        return kExitFailure;
      }
      std::cout << options.exe << ": already has a line table; nothing appended\n";
      return kExitSuccess;
    case linetable::AppendResult::Warned:
      // Without a path in the report the message still reads as a sentence, with "a map file" in
      // its place.
      PrintError(options.exe + ": no line table appended because of " +
                 (report.warningPath.empty() ? std::string("a map file") : report.warningPath) +
                 "; the executable is unchanged");
      return kExitFailure;
    case linetable::AppendResult::Appended:
      PrintSummary(options.exe, report);
      return kExitSuccess;
  }
  // Reached only if the result is none of the values handled above; it then counts as a failure.
  return kExitFailure;
}

}  // namespace

Command AddAppendCommand(CLI::App& parent) {
  // Parsing fills these options after this function has returned, and the command runs later
  // still, so they live on the heap. The lambda's copy of the shared_ptr keeps them alive, and
  // with them the string that &options->exe points to.
  auto options = std::make_shared<AppendOptions>();
  CLI::App* sub = parent.add_subcommand(
      "append",
      "Append the line table built from EXE's map file (EXE with its last three characters "
      "replaced by \"map\") and the DLL projects' map files to EXE, as the IDE does after a link.");
  sub->add_option("EXE", options->exe, "The executable that the link produced")->required();
  // With allow_extra_args(false) each --dll takes one value. In "--dll Tools.dpr Demo.exe" the
  // second name is therefore left for EXE instead of joining the DLL list.
  sub->add_option("--dll", options->dllProjects,
                  "A DLL project (.dpr) whose map file joins the table after EXE's; repeat the "
                  "option for several, in order")
      ->type_name("PROJECT.dpr")
      ->allow_extra_args(false);
  // The check runs while parsing, so ToHostVersion never sees another number. capture_default_str
  // puts the field's present value, 5, into the help.
  sub->add_option("--host-version", options->hostVersion,
                  "Host IDE version the map comes from; decides the end of the line-number part "
                  "(3 ends it at \"Program entry point at\", 4 and 5 at \"Bound resource files\")")
      ->check(CLI::IsMember({5, 4, 3}))
      ->capture_default_str();
  sub->footer(
      "Exit codes: 0 the table was appended, or EXE already has one; 1 EXE is missing, a map "
      "file is missing, unreadable or not in the expected layout (EXE is then unchanged), or "
      "writing EXE failed; 64 a bad command line.");
  return Command{sub, [options] { return RunAppend(*options); }, &options->exe, kExitFailure};
}

}  // namespace quillhook
