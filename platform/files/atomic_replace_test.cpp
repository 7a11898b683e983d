#include "platform/files/atomic_replace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/testing/files.h"
#include "platform/files/whole_file.h"

namespace platform {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;
using Names = std::vector<std::string>;

TEST(WriteFileAtomicallyTest, CreatesAndReplacesKeepingModeAndLinks) {
  TempFolder dir;
  const std::string path = dir / "a.ini";
  WriteFileAtomically(path, "first");
  EXPECT_EQ(ReadBytes(path), "first");

  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  WriteFileAtomically(path, "second");
  EXPECT_EQ(ReadBytes(path), "second");
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  std::filesystem::create_symlink("a.ini", dir / "link.ini");
  WriteFileAtomically(dir / "link.ini", "third");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
  EXPECT_EQ(ReadBytes(path), "third");
  EXPECT_EQ(dir.Entries(), (Names{"a.ini", "link.ini"}));
}

// A link whose target does not exist yet is written through, as a live one: the link stays and
// its target is created (relative targets from the link's folder, through a chain of links).
TEST(WriteFileAtomicallyTest, DanglingLinkIsWrittenThroughNotReplaced) {
  TempFolder dir;
  std::filesystem::create_directories(dir.path() / "sub");
  std::filesystem::create_symlink("sub/hop.ini", dir / "link.ini");
  std::filesystem::create_symlink("target.ini", dir / "sub/hop.ini");
  WriteFileAtomically(dir / "link.ini", "data");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "sub/hop.ini"));
  EXPECT_EQ(ReadBytes(dir / "sub/target.ini"), "data");

  std::filesystem::create_symlink("loop.ini", dir / "loop.ini");
  EXPECT_THROW(WriteFileAtomically(dir / "loop.ini", "data"), WriteError);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "loop.ini"));
}

TEST(WriteFileAtomicallyTest, UncreatableTemporaryFileIsAWriteErrorWithPathAndReason) {
  TempFolder dir;
  WriteBytes(dir / "plain", "not a folder");
  const std::string path = dir / "plain/a.ini";
  try {
    WriteFileAtomically(path, "data");
    FAIL() << "no error";
  } catch (const WriteError& error) {
    EXPECT_EQ(error.path(), path);
    EXPECT_NE(std::string(error.what()).find("Not a directory"), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(dir.Entries(), (Names{"plain"}));
}

// A write that the disk refuses half-way (here a file-size limit, which holds for root too)
// leaves the old file whole and no temporary file behind.
TEST(WriteFileAtomicallyTest, FailedWriteLeavesTheOldFileWhole) {
  TempFolder dir;
  const std::string path = dir / "a.ini";
  const std::string old = "[S]\r\nK=old\r\n";
  WriteBytes(path, old);
  const int result = test::RunWithFileSizeLimit(4096, [&] {
    try {
      WriteFileAtomically(path, std::string(10000, 'x'));
    } catch (const WriteError& error) {
      return std::string(error.what()).find("too large") != std::string::npos ? 0 : 2;
    }
    return 1;
  });
  EXPECT_EQ(result, 0) << "1: no error, 2: error without the reason";
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(dir.Entries(), Names{"a.ini"});
}

// Windows refuses to replace a read-only file; so do we, by its mode, whoever runs the test.
TEST(WriteFileAtomicallyTest, ReadOnlyFileIsAWriteErrorAndStaysAsItWas) {
  TempFolder dir;
  const std::string path = dir / "a.ini";
  WriteBytes(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  try {
    WriteFileAtomically(path, "new");
    FAIL() << "a read-only file was replaced";
  } catch (const WriteError& error) {
    EXPECT_EQ(error.path(), path);
    EXPECT_NE(std::string(error.what()).find("read-only"), std::string::npos) << error.what();
  }
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(dir.Entries(), Names{"a.ini"});
}

// Only regular files are read or replaced: a named pipe would block a reader for ever, and a
// device would be read without end.
TEST(FileUtilTest, OnlyRegularFilesAreReadOrReplaced) {
  TempFolder dir;
  const std::string pipe = dir / "pipe.ini";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  try {
    ReadFileIfExists(pipe);
    FAIL() << "a named pipe was read";
  } catch (const FileOpenError& error) {
    EXPECT_NE(std::string(error.what()).find("named pipe"), std::string::npos) << error.what();
  }
  EXPECT_THROW(ReadFileIfExists("/dev/zero"), FileOpenError);
  EXPECT_THROW(WriteFileAtomically(pipe, "x"), WriteError);
  std::filesystem::create_symlink("loop.ini", dir / "loop.ini");
  try {
    ReadFileIfExists(dir / "loop.ini");
    FAIL() << "a loop of links was read";
  } catch (const FileOpenError& error) {
    EXPECT_NE(std::string(error.what()).find("loop of symbolic links"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace platform
