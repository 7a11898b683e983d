// What the tests of the quillhook program share: the program run in a folder, and a folder with
// a small hand-written map pair (CR LF, the linker's layout) and a fake executable, before or
// after its table was appended. Header-only: QUILLHOOK_BINARY and QUILLHOOK_TESTDATA are the
// test program's.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/testing/files.h"
#include "platform/testing/run_program.h"

namespace quillhook::test {

// The platform's helpers under the names these tests use.
using platform::test::ProgramResult;
using platform::test::ProgramRun;
using platform::test::ReadBytes;
using platform::test::RunProgram;
using platform::test::StartedProgram;
using platform::test::Stream;
using platform::test::TempFolder;
using platform::test::WriteBytes;

// quillhook with `args`, run in `folder`; the caller may change the rest before running it.
inline ProgramRun Quillhook(const std::filesystem::path& folder, const std::vector<std::string>& args) {
  std::vector<std::string> argv{QUILLHOOK_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  ProgramRun run(argv);
  run.folder = folder;
  return run;
}

// What the executable looks like before the command runs.
enum class Exe {
  Fresh,     // fake executable without a table, Demo.map and Tools.map beside it
  Appended,  // the same after `append Demo.exe --dll Tools.dpr`
  Damaged,   // appended, then its total-size field pointed far before the start of the file
  Followed,  // appended, then kPatch after the table (a patched or appended-to file)
};

// The bytes Exe::Followed puts after the table, which ends at file offset 0x14F6C.
inline const std::string kPatch("patched by hand\0", 16);

// The bytes of the fresh fake executable: any will do, as long as they do not end with the magic.
inline std::string FreshExe() { return "MZ" + std::string(300, '\x90'); }

class QuillhookCli : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* map : {"Demo.map", "Tools.map"}) {
      std::filesystem::copy_file(std::filesystem::path(QUILLHOOK_TESTDATA) / map, dir_ / map);
    }
    WriteBytes(dir_ / "Demo.exe", FreshExe());
  }

  // Runs quillhook in the folder with `input` on its standard input.
  ProgramResult Run(const std::vector<std::string>& args, const std::string& input = "") {
    ProgramRun run = Quillhook(dir_, args);
    run.input = input;
    return RunProgram(run);
  }

  void Prepare(Exe exe) {
    if (exe == Exe::Fresh) return;
    const ProgramResult appended = Run({"append", "Demo.exe", "--dll", "Tools.dpr"});
    ASSERT_EQ(appended.exitCode, 0) << appended;
    if (exe == Exe::Followed) WriteBytes(dir_ / "Demo.exe", ReadBytes(dir_ / "Demo.exe") + kPatch);
    if (exe == Exe::Damaged) {
      std::string bytes = ReadBytes(dir_ / "Demo.exe");
      // Total size S is the u32 before the magic; make it claim more than the file holds.
      bytes[bytes.size() - 5] = '\x7F';
      WriteBytes(dir_ / "Demo.exe", bytes);
    }
  }

  TempFolder folder_;
  std::filesystem::path dir_ = folder_.path();
};

// One run of a subcommand on a prepared folder: its exit code and a piece of each output. Each
// subcommand's test file has its table of these rows, all in suite QuillhookCliCase.
struct CliCase {
  const char* name;
  Exe exe;
  std::vector<std::string> args;
  int exitCode;
  std::string outHas;  // a piece standard output must hold ("" for no check)
  std::string errHas;  // a piece standard error must hold ("" for no check)
};

// Names the case in test output instead of dumping its bytes.
inline void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }

class QuillhookCliCase : public QuillhookCli, public ::testing::WithParamInterface<CliCase> {};

// The row's name as the test's name.
inline std::string CaseName(const ::testing::TestParamInfo<CliCase>& info) { return info.param.name; }

}  // namespace quillhook::test
