// Loading the option set: missing and damaged values, list counts that disagree with the keys,
// messages with line breaks, and real project options files without the section.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "options/option_file.h"
#include "options/testing/option_file_fixture.h"

namespace options {
namespace {

using platform::test::WriteBytes;
using test::Loaded;
using test::OptionFileTest;

using Expected = std::vector<std::pair<std::string, std::string>>;

TEST_F(OptionFileTest, LoadCases) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    // Only the keys listed here are compared, so a case says nothing about the rest of the set.
    Expected expected;
  };
  // The texts are C++ literals, so a doubled backslash is one in the file. M0
  // Text=one\r\ntwo\\\nthree decodes to "one", CR LF, "two\", LF, "three"; its first line equals
  // M0, so the whole text is the message. In the later continuation cases Unescaped fails or
  // Message rejects the result, and M0 alone remains. Count=-2 is raised to 0 by std::max.
  const Case cases[] = {
      {"missing file gives the defaults", nullptr,
       {{"Activate", "1"}, {"Send Email", "0"}, {"Errors Number", "0"}, {"Count", "0"}}},
      {"file without the section gives the defaults", "[Compiler]\r\nD=1\r\nActivate=0\r\n",
       {{"Activate", "1"}, {"Activate Handle", "1"}, {"Save All", "0"}}},
      {"any integer but 0 is true", "[Errantscribe]\nActivate=7\nSend Email=-1\nDate=0\n",
       {{"Activate", "1"}, {"Send Email", "1"}, {"Date", "0"}}},
      {"non-integers give the key's default",
       "[Errantscribe]\nActivate=yes\nSend Email=true\nErrors Number=abc\nTime=1 \nDLL Count=2x\n",
       {{"Activate", "1"}, {"Send Email", "0"}, {"Errors Number", "0"}, {"Time", "1"}, {"DLL Count", "0"}}},
      {"integers as the run-time library reads them", "[errantscribe]\nerrors number=$1F\n",
       {{"Errors Number", "31"}}},
      {"negative integer", "[Errantscribe]\nErrors Number=-5\n", {{"Errors Number", "-5"}}},
      {"count beyond the stored keys gives empty entries", "[Errantscribe]\nCount=3\nT0=EAbort\nM0=stop\n",
       {{"Count", "3"}, {"T0", "EAbort"}, {"M0", "stop"}, {"T1", ""}, {"M2", ""}, {"T3", "<none>"}}},
      {"negative count gives an empty list", "[Errantscribe]\nCount=-2\nT0=EAbort\n",
       {{"Count", "0"}, {"T0", "<none>"}}},
      {"keys beyond the count are ignored", "[Errantscribe]\nDLL Count=1\nDLL0=A.dpr\nDLL1=B.dpr\n",
       {{"DLL Count", "1"}, {"DLL0", "A.dpr"}}},
      {"strings: quotes removed, blanks and case kept",
       "[Errantscribe]\nEmail Address = dev@Example.org \nEmail Object=\" Crash: \"\n",
       {{"Email Address", "dev@Example.org"}, {"Email Object", " Crash: "}}},
      {"e-mail lines", "[Errantscribe]\r\nEMail Message Line Count=2\r\nLine0=Hello\r\nLine1=\r\n",
       {{"EMail Message Line Count", "2"}, {"Line0", "Hello"}, {"Line1", ""}}},
      {"message with a continuation", "[Errantscribe]\nCount=1\nT0=E\nM0=one\nM0 Text=one\\r\\ntwo\\\\\\nthree\n",
       {{"M0", "one\r\ntwo\\\nthree"}}},
      {"continuation whose first line is not the message's", "[Errantscribe]\nCount=1\nM0=new\nM0 Text=old\\nrest\n",
       {{"M0", "new"}}},
      {"continuation with a bad escape", "[Errantscribe]\nCount=1\nM0=a\nM0 Text=a\\nb\\t\n", {{"M0", "a"}}},
      {"continuation without a line break", "[Errantscribe]\nCount=1\nM0=a\nM0 Text=a b\n", {{"M0", "a"}}},
      {"continuation that ends in a backslash", "[Errantscribe]\nCount=1\nM0=a\nM0 Text=a\\n\\\n", {{"M0", "a"}}},
      {"first key of a name counts", "[Errantscribe]\nActivate=0\nActivate=1\n[Errantscribe]\nDate=0\n",
       {{"Activate", "0"}, {"Date", "1"}}},
  };
  const std::string path = dir_ / "options.ini";
  for (const Case& c : cases) {
    // The cases share one path, so the last case's file must go before a null text can mean a
    // missing file. Removing a file that does not exist is no error.
    std::filesystem::remove(path);
    if (c.text) WriteBytes(path, c.text);
    // Something that every case replaces.
    ActivateLog = SendEmail = false;
    // No case expects 99, so a load that left the number alone would show.
    LErrorsNumber = 99;
    // Types and messages are paired by index, so both lists grow together.
    RealTypeString->Add("stale");
    RealMessageString->Add("stale");
    RealDLLString->Add("stale");
    // Never cleared here, so it gains one entry per case; the count after the loop depends on
    // that.
    TypeString->Add("working");
    LoadLogOptions(path);
    for (const auto& [key, value] : c.expected) EXPECT_EQ(Loaded(key), value) << c.name << ": " << key;
    EXPECT_EQ(RealTypeString->Count(), RealMessageString->Count()) << c.name;
  }
  EXPECT_EQ(TypeString->Count(), static_cast<int>(std::size(cases))) << "the working copy changed";
}

TEST_F(OptionFileTest, LoadReportsTheKeysThatTookTheirDefault) {
  const std::string path = dir_ / "options.ini";
  // Date is no integer, Email Object is absent, and Count=2 asks for a T1 that is absent. M0 and
  // Email Address are present but empty, which is not a default. The result follows the row order
  // of kOptionKeys, not this text, so T1 comes after Email Object.
  WriteBytes(path, "[Errantscribe]\nActivate=1\nDate=x\nCount=2\nT0=E\nM0=\nM1=m\nDLL Count=0\n"
                   "EMail Message Line Count=0\nActivate Handle=1\nSend Email=0\nSave All=0\n"
                   "Rewrite Log=1\nNot Duplicate=1\nWrite Address=0\nWrite Address No Line=0\n"
                   "Computer Name=1\nTime=1\nActive Form=1\nActive Control=1\nExceptionType=1\n"
                   "ExceptionMessage=1\nVersion Number=1\nErrors Number=0\nEmail Address=\n");
  EXPECT_EQ(LoadOptionFile(path), (std::vector<std::string>{"Date", "Email Object", "T1"}));
}

TEST_F(OptionFileTest, CountNoListCouldHoldIsRefusedAndChangesNothing) {
  const std::string path = dir_ / "options.ini";
  // 2000000000 still fits 32 bits, so it reaches the limit check as a number. Counts are checked
  // before any row is assigned, so Activate=0 must not take effect either.
  WriteBytes(path, "[Errantscribe]\nActivate=0\nDLL Count=2000000000\n");
  RealDLLString->Add("Keep.dpr");
  try {
    LoadLogOptions(path);
    ADD_FAILURE() << "no error";
  } catch (const OptionFileError& error) {
    // The match stops before the limit itself, so changing kMaxListEntries does not break it.
    EXPECT_NE(std::string(error.what()).find(path + ": [Errantscribe] DLL Count=2000000000 is more than"),
              std::string::npos)
        << error.what();
  }
  EXPECT_TRUE(ActivateLog);
  EXPECT_EQ(Loaded("DLL0"), "Keep.dpr");
}

TEST_F(OptionFileTest, RealProjectOptionsFilesLoadAsDefaults) {
  for (const char* name : {"testdata/bratpidd_Project1.dof", "testdata/wanggang_test.dof"}) {
    // A missing file also loads as defaults, so without this check the test would pass having read
    // nothing.
    ASSERT_TRUE(std::filesystem::exists(name)) << name;
    ActivateLog = false;
    RealDLLString->Add("stale");
    LoadLogOptions(name);
    EXPECT_TRUE(ActivateLog) << name;
    EXPECT_EQ(RealDLLString->Count(), 0) << name;
  }
}

TEST_F(OptionFileTest, UnreadableFileIsAnErrorAndChangesNothing) {
  std::filesystem::create_directory(dir_ / "folder.ini");
  ActivateLog = false;
  // Unlike a missing file, a path that exists but cannot be read must throw. False is the opposite
  // of Activate's default, so falling back to defaults would show below.
  EXPECT_THROW(LoadLogOptions(dir_ / "folder.ini"), platform::FileOpenError);
  EXPECT_FALSE(ActivateLog);
}

}  // namespace
}  // namespace options
