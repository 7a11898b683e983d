/*
 * Forks a child that enters the folder and becomes the shell, while the parent waits and turns the
 * wait status into one exit number.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/compile_command.h"
#include "platform/errors.h"

namespace host {

int RunCompileCommand(const std::string& folder, const std::string& command) {
  pid_t pid = fork();
  if (pid < 0) throw platform::Error(std::string("cannot start the compile command: ") + std::strerror(errno));
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) {
      std::fprintf(stderr, "quillhook-host: cannot enter %s: %s\n", folder.c_str(), std::strerror(errno));
      // _exit keeps the child from flushing stdio buffers copied from the parent or running its
      // exit handlers.
      _exit(127);
    }
    // Running the project's compile command through the shell is the job here.
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    std::fprintf(stderr, "quillhook-host: cannot run /bin/sh: %s\n", std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // A signal caught while waiting is no failure, so the wait is repeated.
    if (errno != EINTR) throw platform::Error(std::string("lost the compile command: ") + std::strerror(errno));
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A command killed by signal 9 gives 137.
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace host
