// The subcommands as the command line hands them over: for each, a plain struct of its parsed
// values and the function that does its work and gives the exit code. command_line.cpp defines
// their options and help texts (the one file that compiles the command-line library); each
// Run* lives in its <name>_command.cpp. Errors the work lets through (a damaged table, a file
// that cannot be read) are turned into messages by main.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/quillhook/build_steps/build_inputs.h"

namespace quillhook {

// quillhook append EXE [--dll PROJECT.dpr]... [--host-version N]
struct AppendOptions {
  std::string exe;
  BuildInputs inputs;
};
int RunAppend(const AppendOptions& options);

// quillhook dump EXE [--json]
struct DumpOptions {
  std::string exe;
  bool json = false;
};
int RunDump(const DumpOptions& options);

// quillhook export EXE [--dll PROJECT.dpr]... [--host-version N] --format breakpad [--output DIR]
struct ExportOptions {
  std::string exe;
  BuildInputs inputs;
  std::string format;  // "breakpad": the option's check
  std::string output;  // the symbol store's folder; empty: standard output (one module only)
};
int RunExport(const ExportOptions& options);

// quillhook lookup EXE ADDRESS... [--module NAME] [--frames] [--base NAME=ADDRESS]... [--json]
struct LookupOptions {
  std::string exe;
  std::vector<std::string> addresses;  // each one crashinfo::ParseWrittenAddress accepts: the option's check
  std::string module;
  bool frames = false;  // the addresses are a stack trace: all but the first are return addresses
  std::vector<std::string> bases;  // --base NAME=ADDRESS, each one crashinfo::ParseLoadBase accepts
  bool json = false;
};
int RunLookup(const LookupOptions& options);

// quillhook symbolize EXE [--module NAME] [--frames] [--base NAME=ADDRESS]... [--json]
struct SymbolizeOptions {
  std::string exe;
  std::string module;
  bool frames = false;  // the log's runs of address lines are stack traces (crashinfo::AddressRole::Frames)
  std::vector<std::string> bases;  // --base NAME=ADDRESS, each one crashinfo::ParseLoadBase accepts
  bool json = false;
};
int RunSymbolize(const SymbolizeOptions& options);

// quillhook uses on|off PROGRAM.dpr
struct UsesOptions {
  std::string state;  // "on" or "off": the option's check
  std::string program;
};
int RunUses(const UsesOptions& options);

// quillhook verify EXE [--dll PROJECT.dpr]... [--host-version N] [--json]
struct VerifyOptions {
  std::string exe;
  BuildInputs inputs;
  bool json = false;
};
int RunVerify(const VerifyOptions& options);

// quillhook options show FILE [--json]
struct OptionsShowOptions {
  std::string file;
  bool json = false;
};
int RunOptionsShow(const OptionsShowOptions& options);

// quillhook options reset FILE
int RunOptionsReset(const std::string& file);

// quillhook options edit FILE
int RunOptionsEdit(const std::string& file);

// Which option of `options set` a word of the command line came with.
enum class SetArgument { Assignment, Ignore, Unignore, AddDll, RemoveDll, MessageFile };

// quillhook options set FILE [NAME=VALUE]... and its list options: the words in the order the
// command line gives them, for the changes apply in that order. They are checked by the work,
// which tells a bad one as a usage error.
struct OptionsSetOptions {
  std::string file;
  std::vector<std::pair<SetArgument, std::string>> arguments;
};
int RunOptionsSet(const OptionsSetOptions& options);

}  // namespace quillhook
