// quillhook append: the IDE's after-link step as a post-build command. The --dll list stands in
// for the option set's DLL list; the map files are found beside EXE and each DLL project.
#include <iostream>

#include "linetable/line_table.h"
#include "image/certificate_table.h"
#include "linetable/table_end.h"
#include "platform/counted.h"
#include "platform/files/file_system.h"
#include "crashinfo/address.h"
#include "tools/quillhook/build_steps/build_inputs.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/subcommands.h"
#include "crashinfo/json_text.h"
#include "crashinfo/no_table_message.h"

namespace quillhook {
namespace {

void PrintSummary(const std::string& exe, const linetable::AppendReport& report) {
  std::cout << exe << ": appended a line table of " << report.tableBytes << " bytes: "
            << platform::Counted(report.modules, "module", "modules") << ", "
            << platform::Counted(report.sections, "section", "sections") << ", "
            << platform::Counted(report.entries, "line entry", "line entries") << '\n';
  for (const std::string& map : report.mapsRead) std::cout << "  read " << map << '\n';
}

// The warning's text, as the IDE shows it in its box, then where and what.
void PrintProblem(const std::string& exe, const linetable::MapProblem& problem) {
  std::string text(linetable::MapWarningText(problem.warning));
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.replace(at, 2, "\n");
  }
  PrintOwnText("warning " + std::to_string(static_cast<int>(problem.warning)) + ": " + text);
  PrintError(crashinfo::EscapeControls(linetable::DescribeLocation(problem)));
  PrintError(exe + ": no line table appended; the executable is unchanged");
}

}  // namespace

int RunAppend(const AppendOptions& options) {
  // The signature covers the file up to its certificate table: bytes after it break it, so the
  // table goes in before signing. (The IDE's after-link append meets only the linker's output.)
  if (const auto signature = image::ReadCertificateTable(options.exe)) {
    PrintError(options.exe + ": is signed (PE certificate table, " + crashinfo::Hex0x(signature->size) + " bytes at file offset " +
               crashinfo::Hex0x(signature->offset) + "); nothing appended: the line table must be appended before signing, " +
               "as bytes after the certificate table break the signature");
    return kExitFailure;
  }
  // The option's check let only 5, 4 and 3 through.
  const linetable::AppendReport report =
      linetable::AppendLineTable(options.exe, options.inputs.dllProjects,
                                 *linetable::HostVersionOf(options.inputs.hostVersion));
  switch (report.result) {
    case linetable::AppendResult::NotNeeded:
      if (!platform::IsRegularFile(options.exe)) {
        PrintError(options.exe + (platform::IsFolder(options.exe)
                                      ? ": is a folder, not an executable"
                                      : ": no such file; nothing to append to"));
        return kExitFailure;
      }
      std::cout << options.exe << ": already has a line table; nothing appended\n";
      return kExitSuccess;
    case linetable::AppendResult::Problem:
      PrintProblem(options.exe, *report.problem);
      return kExitFailure;
    case linetable::AppendResult::Appended:
      PrintSummary(options.exe, report);
      return kExitSuccess;
  }
  return kExitFailure;
}

}  // namespace quillhook
