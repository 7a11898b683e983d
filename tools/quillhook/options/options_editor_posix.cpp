/*
 * Replaces the running process with the dialog program that lies beside its own executable,
 * handing over the option file as the only argument. Control comes back to the caller only as a
 * platform::Error.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "platform/errors.h"
#include "tools/quillhook/options/options_editor.h"

namespace quillhook {

int RunOptionsEditor(const std::string& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Names the running executable itself, whatever the working directory or PATH.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) throw platform::Error("options edit: cannot find quillhook's own folder: " + ec.message());
  const std::string program = (self.parent_path() / kOptionsEditProgram).string();
  // Nothing written so far may be lost when this process image is replaced.
  std::cout.flush();
  std::fflush(nullptr);
  const char* argv[] = {program.c_str(), file.c_str(), nullptr};
  // Returns only on failure, so the throw needs no condition.
  execv(program.c_str(), const_cast<char* const*>(argv));
  throw platform::Error("options edit: cannot start the dialog program " + program + ": " +
                        platform::ErrnoText(errno));
}

}  // namespace quillhook
