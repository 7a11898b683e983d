/*
 * Runs UpdateUsesClauseInFile on real files in a temporary folder and compares both the reported
 * finding and the bytes left on disk. A test writes its program file through the fixture, makes
 * the edit, then reads the file back. Beyond the edit itself, the tests cover the size of the
 * searched window, permissions, symbolic links, the error types and leftover files.
 */
#include "addin/uses_file.h"
#include "addin/uses_messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "platform/errors.h"
#include "platform/testing/files.h"

namespace addin {
namespace {

namespace fs = std::filesystem;

class UsesFileTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = folder_ / name;
    platform::test::WriteBytes(path, bytes);
    return path;
  }
  static std::string Read(const std::string& path) { return platform::test::ReadBytes(path); }

  platform::test::TempFolder folder_;
  // A reference into folder_, so folder_ has to stay declared before it: members are initialised
  // in the order of their declaration.
  const fs::path& dir_ = folder_.path();
};

TEST_F(UsesFileTest, OutcomesAndTheBytesTheyLeave) {
  struct Case {
    const char* name;
    std::string before;
    bool activate;
    UsesFinding finding;
    std::string after;
  } cases[] = {
      {"insert, CR LF file", "program A;\r\nuses Forms;\r\nbegin end.\r\n", true, UsesFinding::InsertDue,
       "program A;\r\nuses\r\n  Errantscribe, Forms;\r\nbegin end.\r\n"},
      {"insert, LF file keeps LF", "program A;\nuses\n  Forms;\nbegin end.\n", true, UsesFinding::InsertDue,
       "program A;\nuses\n  Errantscribe,\n  Forms;\nbegin end.\n"},
      {"remove", "program A;\r\nuses\r\n  Errantscribe,\r\n  Forms;\r\n", false, UsesFinding::RemoveDue,
       "program A;\r\nuses\r\n  Forms;\r\n"},
      {"already so", "program A;\r\nuses Errantscribe;\r\n", true, UsesFinding::AlreadySo,
       "program A;\r\nuses Errantscribe;\r\n"},
      {"not a program", "unit A;\r\ninterface\r\nuses Forms;\r\n", true, UsesFinding::NotAProgram,
       "unit A;\r\ninterface\r\nuses Forms;\r\n"},
      {"no uses clause", "program A;\r\nbegin end.\r\n", true, UsesFinding::NoUsesClause,
       "program A;\r\nbegin end.\r\n"},
      {"unsafe removal", "program A;\r\nuses Forms, {$IFDEF L} Errantscribe;\r\n", false,
       UsesFinding::RemoveUnsafe, "program A;\r\nuses Forms, {$IFDEF L} Errantscribe;\r\n"},
      {"remove after a form comment", "program A;\r\nuses\r\n  Unit1 in 'Unit1.pas' {Form1},\r\n  Errantscribe;\r\n",
       false, UsesFinding::RemoveDue, "program A;\r\nuses\r\n  Unit1 in 'Unit1.pas' {Form1};\r\n"},
      // The editor inserts with CR LF whatever line break the file has.
      {"remove a CR LF entry from an LF file", "program A;\nuses\r\n  Errantscribe,\n  Forms;\n", false,
       UsesFinding::RemoveDue, "program A;\nuses\n  Forms;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the same name, which is why the count of files after the loop must be
    // exactly one.
    const std::string path = Write("Demo.dpr", c.before);
    const UsesFileResult result = UpdateUsesClauseInFile(path, c.activate);
    EXPECT_EQ(result.finding, c.finding);
    EXPECT_EQ(Read(path), c.after);
    // Ties the findings to their messages: each outcome in the table must have some text to show.
    EXPECT_FALSE(DescribeUsesFileOutcome(result).empty());
  }
  // Nothing but the program is left in the folder: no temporary files.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(UsesFileTest, JudgesTheFileByItsFirst10000Bytes) {
  // The heading takes 14 bytes and the padding 10004, so USES begins at offset 10018, past the
  // 10000 bytes searched. The clause exists, yet the finding is NoUsesClause.
  const std::string padding = "{" + std::string(10000, 'x') + "}\r\n";
  const std::string path = Write("Big.dpr", "program Big;\r\n" + padding + "uses Forms;\r\n");
  EXPECT_EQ(UpdateUsesClauseInFile(path, true).finding, UsesFinding::NoUsesClause);
}

TEST_F(UsesFileTest, KeepsPermissionsAndEditsTheFileALinkNames) {
  const std::string path = Write("Demo.dpr", "program A;\r\nuses Forms;\r\n");
  // Read and write for the owner and read for the group, nothing for others: a replacement created
  // with the common default of 644 would fail the check below.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const fs::path link = dir_ / "Link.dpr";
  fs::create_symlink(path, link);
  EXPECT_EQ(UpdateUsesClauseInFile(link.string(), true).finding, UsesFinding::InsertDue);
  // A rename over the link itself would leave a regular file here and the old bytes in Demo.dpr;
  // this check and the next catch both.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(path), "program A;\r\nuses\r\n  Errantscribe, Forms;\r\n");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(UsesFileTest, AFileThatCannotBeReadIsAFileOpenErrorNamingIt) {
  const std::string missing = (dir_ / "Missing.dpr").string();
  try {
    UpdateUsesClauseInFile(missing, true);
    // Reached only when nothing was thrown; without it a silent success would pass the test.
    FAIL() << "no error";
  } catch (const platform::FileOpenError& error) {
    EXPECT_EQ(error.path(), missing);
  }
  // A folder exists but cannot be read as a file, and must give the same error type as a missing
  // path.
  EXPECT_THROW(UpdateUsesClauseInFile(dir_.string(), true), platform::FileOpenError);
}

TEST_F(UsesFileTest, AFailedReplacementIsAWriteErrorAndLeavesTheFileWhole) {
  const std::string before = "program A;\r\nuses Forms;\r\n";
  // Written before the limit applies. The edit would turn these 25 bytes into 42, well over the 8
  // allowed.
  const std::string path = Write("Demo.dpr", before);
  // Files may not grow past 8 bytes: the new file cannot be written (a full disk, even for root).
  const int result = platform::test::RunWithFileSizeLimit(8, [&] {
    try {
      UpdateUsesClauseInFile(path, true);
    } catch (const platform::WriteError& error) {
      // The result tells the outcomes apart: 0 for a WriteError naming this path, 2 for one naming
      // another path, 1 when the update threw nothing.
      return error.path() == path ? 0 : 2;
    }
    return 1;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Read(path), before);
  // Only Demo.dpr may remain, so the failed write must also have removed its temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace addin
