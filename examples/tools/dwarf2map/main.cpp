// dwarf2map EXE MAP: writes a detailed map in the host linker's layout from the DWARF line
// information of the program EXE (ELF, or a Windows PE program), read through binutils' objdump.

#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "dwarf_map.h"
#include "platform/files/file_size_limit.h"

namespace {

// Runs objdump on `exe` without a shell and returns what it printed.
std::string RunObjdump(const std::string& exe) {
  // Forks a child whose standard output is the pipe, then collects that output here until end of
  // file. Every failure throws MapError in the parent, so main turns it into exit code 1.
  int fds[2];
  if (pipe(fds) != 0) throw dwarf2map::MapError(std::string("cannot create a pipe: ") + std::strerror(errno));
  pid_t pid = fork();
  if (pid < 0) throw dwarf2map::MapError(std::string("cannot start objdump: ") + std::strerror(errno));
  if (pid == 0) {
    // Only standard output is redirected; objdump's own complaints still reach the user's standard
    // error. After dup2 the two original descriptors are surplus.
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    // The "--" keeps a path that begins with a dash from being read as an option. execlp returns
    // only when it fails.
    execlp("objdump", "objdump", "--wide", "-f", "-h", "--syms", "--dwarf=decodedline", "--", exe.c_str(),
           static_cast<char*>(nullptr));
    std::fprintf(stderr, "dwarf2map: cannot run objdump: %s\n", std::strerror(errno));
    // _exit skips the exit handlers and stdio buffers copied from the parent by fork. The nonzero
    // status makes the parent throw.
    _exit(127);
  }
  // While this process held a write end, read would never report end of file and the loop below
  // would hang.
  close(fds[1]);
  std::string out;
  char buffer[65536];
  // The pipe is drained before waitpid: objdump blocks once the pipe is full, so waiting first
  // could deadlock on a large listing.
  for (;;) {
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal has no exit status, so WIFEXITED is tested first.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw dwarf2map::MapError("objdump failed on " + exe);
  return out;
}

// Writes beside the target and renames, so a failed run never leaves half a map.
void WriteWhole(const std::string& path, const std::string& text) {
  std::string temp = path + ".tmp";
  {
    // The inner block closes the stream before the rename below.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Pushes buffered bytes out now, so that a full disk shows in the stream's state at the check.
    out.flush();
    if (!out) {
      std::filesystem::remove(temp);
      throw dwarf2map::MapError(path + ": cannot write the map");
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp);
    throw dwarf2map::MapError(path + ": cannot write the map: " + ec.message());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file-size limit the failure is reported, not a half-written map left behind.
  platform::FailWritesPastFileSizeLimit();
  CLI::App app{"Writes a detailed map in the host linker's layout from a program's DWARF line information "
               "(an ELF program, or a Windows PE program built by mingw-w64)."};
  std::string exe, mapPath;
  std::string markerName = "both";
  // The keys must match the IsMember list below: a name accepted there but absent here would make
  // at() throw.
  const std::map<std::string, dwarf2map::EndMarkers> markerNames{
      {"both", dwarf2map::EndMarkers::Both},
      {"resources", dwarf2map::EndMarkers::BoundResources},
      {"entry", dwarf2map::EndMarkers::EntryPoint},
      {"none", dwarf2map::EndMarkers::None}};
  app.add_option("--end", markerName,
                 "End markers after the line numbers: both (bound resources, then the entry point, as the "
                 "linker of host version 5 writes them), resources, entry (the entry point alone, for host "
                 "version 3), none")
      ->check(CLI::IsMember({"both", "resources", "entry", "none"}))
      ->capture_default_str();
  app.footer("Runs `objdump --wide -f -h --syms --dwarf=decodedline EXE` from binutils; the functions of the "
             "symbol table become the map's \"Publics by Value\". Exit codes: 0 written, "
             "1 the map could not be made or written (nothing is left half-written), 2 a bad command line.");
  app.add_option("EXE", exe,
                 "The program, compiled with DWARF line information. For an ELF program the map's offsets are "
                 "run-time addresses; for a PE program they are offsets in its .text section")
      ->required();
  app.add_option("MAP", mapPath, "The map file to write")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    // CLI11 prints the help or the error in exit(). Asking for help gives 0; its various error
    // codes all become 2.
    return code == 0 ? 0 : 2;
  }

  try {
    auto program = dwarf2map::ParseObjdump(RunObjdump(exe));
    auto sections = dwarf2map::BuildSections(program);
    // The whole text is formatted before WriteWhole starts, so a program that cannot be parsed
    // leaves an existing map untouched.
    WriteWhole(mapPath, dwarf2map::FormatMap(program, sections, markerNames.at(markerName)));
    std::size_t rows = 0;
    for (const auto& section : sections) rows += section.rows.size();
    std::cout << "dwarf2map: wrote " << mapPath << ": " << sections.size() << " sections, " << rows
              << " line entries\n";
  } catch (const std::exception& e) {
    std::cerr << "dwarf2map: " << exe << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
