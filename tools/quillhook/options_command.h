// `quillhook options` and its subcommands, each of which works on one option file named FILE.
// A subcommand offers one factory that adds its parser to the options group and binds its FILE
// argument to `file`; options_command.cpp lists the factories and runs the chosen one.
#pragma once

#include <string>

#include "options/qh_option.h"
#include "tools/quillhook/command.h"

namespace quillhook {

using OptionsCommandFactory = Command (*)(CLI::App& options, std::string& file);

Command AddOptionsShowCommand(CLI::App& options, std::string& file);
Command AddOptionsSetCommand(CLI::App& options, std::string& file);
Command AddOptionsResetCommand(CLI::App& options, std::string& file);
Command AddOptionsEditCommand(CLI::App& options, std::string& file);

// The option set's lists exist while a subcommand runs (and while the dialog program runs).
struct OptionSetScope {
  OptionSetScope() { options::QhOptionStartup(); }
  ~OptionSetScope() { options::QhOptionShutdown(); }
  OptionSetScope(const OptionSetScope&) = delete;
  OptionSetScope& operator=(const OptionSetScope&) = delete;
};

}  // namespace quillhook
