// What the subcommands of `quillhook options` share: each works on one option file named FILE,
// with the option set's lists in existence while it runs (subcommands.h).
#pragma once

#include <string>

#include "options/option_file.h"
#include "options/qh_option.h"
#include "tools/quillhook/command.h"

namespace quillhook {

// The option set's lists exist while a subcommand runs (and while the dialog program runs).
struct OptionSetScope {
  OptionSetScope() { options::QhOptionStartup(); }
  ~OptionSetScope() { options::QhOptionShutdown(); }
  OptionSetScope(const OptionSetScope&) = delete;
  OptionSetScope& operator=(const OptionSetScope&) = delete;
};

// Before a save: platform::FileOpenError when `file` is a folder or its folder does not exist,
// saying so, the same on every system (the lock taken beside the file would otherwise be what
// fails, with the system's own words for it).
void CheckSaveTarget(const std::string& file);

// What a save says, once, when another process holds the lock of `file` and it waits: the
// wait has no end, and a person should know why nothing happens.
inline options::LockWaitNotice SayWhenWaiting(const std::string& file) {
  return [file] { PrintError(file + ": waiting for another save of this file to finish"); };
}

}  // namespace quillhook
