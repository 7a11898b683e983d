/*
 * Checks on real files in a temporary folder that reading a whole file returns its bytes
 * untouched, CRLF included, that a path leading nowhere gives nullopt, and that a folder throws
 * FileOpenError instead.
 */
#include "platform/files/whole_file.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/testing/files.h"

namespace platform {
namespace {

using test::TempFolder;
using test::WriteBytes;

TEST(ReadFileIfExistsTest, MissingFileOrFolderIsNothingAndAFolderIsAnError) {
  TempFolder dir;
  WriteBytes(dir / "a.ini", "x\r\ny");
  EXPECT_EQ(ReadFileIfExists(dir / "a.ini"), "x\r\ny");
  EXPECT_EQ(ReadFileIfExists(dir / "missing.ini"), std::nullopt);
  EXPECT_EQ(ReadFileIfExists(dir / "no/such/folder.ini"), std::nullopt);
  EXPECT_EQ(ReadFileIfExists(dir / "a.ini/below.ini"), std::nullopt);  // a file on the way
  EXPECT_THROW(ReadFileIfExists(dir.path().string()), FileOpenError);
}

}  // namespace
}  // namespace platform
