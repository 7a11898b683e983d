// Errors keep their facts apart and compose their message from them: a caller asks for the
// path, the reason or the line instead of cutting them out of what().
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ConversionErrorTest, MessageLeavesOutTheFactsItDoesNotHave) {
  struct Case {
    const char* name;
    const char* file;
    std::uint64_t line;
    const char* field;
    const char* expected;
  };
  const Case cases[] = {
      {"everything", "Demo.map", 12, "entry 3: address", R"(Demo.map:12: entry 3: address "00G1" is wrong)"},
      {"no field", "Demo.map", 12, "", R"(Demo.map:12: "00G1" is wrong)"},
      {"no line", "Demo.map", 0, "", R"(Demo.map: "00G1" is wrong)"},
      {"no file", "", 0, "", R"("00G1" is wrong)"},
  };
  for (const Case& c : cases) {
    const ConversionError error(c.file, c.line, c.field, "00G1", "\"00G1\" is wrong");
    EXPECT_STREQ(error.what(), c.expected) << c.name;
    EXPECT_EQ(error.file(), c.file) << c.name;
    EXPECT_EQ(error.line(), c.line) << c.name;
    EXPECT_EQ(error.field(), c.field) << c.name;
    EXPECT_EQ(error.found(), "00G1") << c.name;
  }
}

TEST(FileErrorTest, KeepsThePathAndTheReasonApart) {
  const std::string path = "C:\\Projects\\a: b.ini";  // a path that itself holds ": "
  const auto check = [&](const FileError& error, const char* type) {
    EXPECT_EQ(error.path(), path) << type;
    EXPECT_EQ(error.reason(), "no such file") << type;
    EXPECT_EQ(std::string(error.what()), path + ": no such file") << type;
  };
  check(FileOpenError(path, "no such file"), "FileOpenError");
  check(FileReadError(path, "no such file"), "FileReadError");
  check(WriteError(path, "no such file"), "WriteError");
  check(UnstorableTextError(path, "no such file"), "UnstorableTextError");
}

}  // namespace
}  // namespace platform
