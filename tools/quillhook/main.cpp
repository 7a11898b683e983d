// quillhook: the line-table builder and its readers on the command line. Parses (the
// subcommands and their options are in command_line.cpp), runs the chosen subcommand and turns
// the typed errors of the libraries into messages and exit codes; all other work is in the
// <name>_command.cpp files.
#include <iostream>
#include <new>

#include "linetable/line_table.h"
#include "platform/text/console_text.h"
#include "platform/text/closed_pipe.h"
#include "platform/errors.h"
#include "platform/files/file_size_limit.h"
#include "platform/stream_failure.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/command_line.h"
#include "crashinfo/json_text.h"
#include "tools/quillhook/standard_output.h"

namespace quillhook {

// Messages echo file names from the command line and names from files: escaped, they cannot
// drive the terminal.
void PrintError(std::string_view message) { std::cerr << "quillhook: " << crashinfo::EscapeControls(message) << '\n'; }

void PrintOwnText(std::string_view text) { std::cerr << "quillhook: " << text << '\n'; }

}  // namespace quillhook

namespace {

using namespace quillhook;

// On success, whether the report reached standard output: the work stays done, but a report that
// was lost (a full disk, /dev/full, a closed descriptor) makes the exit code a failure.
int CheckReport(int code) {
  if (code != kExitSuccess) return code;
  const std::optional<platform::StreamFailure> failed = platform::Flush(std::cout);
  if (!failed) return code;
  PrintError(std::string(StandardOutputError(*failed).what()) + "; the work is done, but its report was lost");
  return kExitFailure;
}

int RunCaught(const Command& command) {
  try {
    return command.run();
  } catch (const linetable::TableError& e) {
    PrintError(e.what());
    return kExitTable;
  } catch (const platform::FileOpenError& e) {
    PrintError(e.what());
    return command.cannotReadExit;
  } catch (const platform::FileReadError& e) {
    PrintError(e.what());
    return command.cannotReadExit;
  } catch (const platform::Error& e) {
    PrintError(e.what());
    return kExitFailure;
  } catch (const std::bad_alloc&) {
    PrintError(*command.file + ": out of memory");
    return kExitFailure;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Characters on a console, UTF-8 into a pipe or a file: errors and reports alike.
  platform::RouteStandardStreamsAsText();
  // Past a file-size limit the append is cut back, instead of the process being killed half way.
  platform::FailWritesPastFileSizeLimit();
  // A reader that leaves early (`| head -1`) loses the rest of the report: exit 1 as for any
  // lost report, not the signal's 141, and an append that is under way finishes.
  platform::FailWritesToClosedPipes();
  const ParsedCommandLine parsed = ParseCommandLine(argc, argv);
  if (!parsed.command) return parsed.exitCode == kExitSuccess ? CheckReport(kExitSuccess) : parsed.exitCode;
  return CheckReport(RunCaught(*parsed.command));
}
