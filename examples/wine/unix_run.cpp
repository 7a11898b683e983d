// unix_run PROGRAM [ARGS...]: runs a Linux program from a Windows program under Wine and waits
// for it, for the Wine test of the Windows host, whose compile command must build the example
// with the Linux compiler. Wine starts a Linux program detached, without a process handle to
// wait on, so the program runs inside /bin/sh, which writes its exit status into a file in the
// current folder when it ends; this helper waits for that file and ends with that status.
// PROGRAM is a Linux path (/bin/sh) or a name looked up in PATH; the arguments go to it as
// they are.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// One argument as the Windows command-line rules read it back: in quotes, with the
// backslashes before a quote doubled and the quote escaped.
std::string Quote(const std::string& arg) {
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

constexpr DWORD kPollMilliseconds = 20;
constexpr DWORD kGiveUpMilliseconds = 10 * 60 * 1000;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: unix_run PROGRAM [ARGS...]\n");
    return 2;
  }
  const std::string status = ".unix_run." + std::to_string(GetCurrentProcessId()) + ".status";
  DeleteFileA(status.c_str());
  std::string line = "Z:\\bin\\sh -c " +
                     Quote("\"$0\" \"$@\"; echo $? > '" + status + ".tmp' && mv '" + status + ".tmp' '" + status + "'");
  for (int i = 1; i < argc; ++i) line += " " + Quote(argv[i]);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "unix_run: cannot start %s (error %lu)\n", argv[1], GetLastError());
    return 127;
  }
  if (process.hProcess) CloseHandle(process.hProcess);
  if (process.hThread) CloseHandle(process.hThread);

  for (DWORD waited = 0; waited < kGiveUpMilliseconds; waited += kPollMilliseconds) {
    std::ifstream in(status);
    int code = 0;
    if (in >> code) {
      in.close();
      DeleteFileA(status.c_str());
      return code;
    }
    Sleep(kPollMilliseconds);
  }
  std::fprintf(stderr, "unix_run: %s did not end within ten minutes\n", argv[1]);
  return 124;
}
