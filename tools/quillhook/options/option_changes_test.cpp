// The changes of `quillhook options set` and what `show` prints, on the committed option set.
#include "tools/quillhook/options/option_changes.h"

#include <gtest/gtest.h>

#include "options/qh_option.h"
#include "tools/quillhook/options/option_report.h"

namespace quillhook {
namespace {

// The list changes and both reports reach the lists through global pointers, so the lists must
// exist before a test touches them; gtest runs SetUp and TearDown around each test.
class OptionChangesTest : public ::testing::Test {
 protected:
  void SetUp() override { options::QhOptionStartup(); }
  void TearDown() override { options::QhOptionShutdown(); }
};

TEST_F(OptionChangesTest, AssignmentsNameAScalarKeyAndAValueOfItsForm) {
  struct Case {
    const char* text;
    const char* key;    // nullptr: refused
    const char* value;  // or a piece of the error
  };
  // An accepted assignment comes back normalised: send email=ON gives the file's spelling Send
  // Email and the value 1. The first equals sign splits, which keeps a=b; c whole. 2147483648 is
  // refused as one more than a signed 32-bit integer holds. Count and T0 are keys of the file too,
  // but belong to lists, so they are refused here.
  const Case cases[] = {
      {"send email=ON", "Send Email", "1"},
      {"Activate=False", "Activate", "0"},
      {"ExceptionType=1", "ExceptionType", "1"},
      {"Errors Number=-32", "Errors Number", "-32"},
      {"Email Object=a=b; c", "Email Object", "a=b; c"},
      {"Email Address=", "Email Address", ""},
      {"Activate=yes", nullptr, "use 1, 0, true, false, on or off"},
      {"Activate=", nullptr, "is not a Boolean"},
      {"Errors Number=+5", nullptr, "not a decimal integer"},
      {"Errors Number=2147483648", nullptr, "not a decimal integer"},
      {"Errors Number=$1F", nullptr, "not a decimal integer"},
      {"Errors Number= 5", nullptr, "not a decimal integer"},
      {"Count=3", nullptr, "no option named \"Count\"; the names are Activate, "},
      {"T0=EAbort", nullptr, "Email Object (lists change through --ignore"},
      {"Activate", nullptr, "is not NAME=VALUE"},
      {"Email Object=a\nb", nullptr, "cannot hold a line break"},
  };
  for (const Case& c : cases) {
    try {
      const OptionChange change = ParseAssignment(c.text);
      // A row without a key should have thrown by now. ASSERT leaves the test here, before the
      // null key reaches the string comparison below.
      ASSERT_NE(c.key, nullptr) << c.text << ": accepted";
      EXPECT_EQ(change.key, c.key) << c.text;
      EXPECT_EQ(change.value, c.value) << c.text;
    } catch (const OptionUsageError& error) {
      ASSERT_EQ(c.key, nullptr) << c.text << ": " << error.what();
      // For a refused row the value is only a piece of the message, so it is searched for, not
      // compared.
      EXPECT_NE(std::string(error.what()).find(c.value), std::string::npos) << error.what();
    }
  }
  EXPECT_THROW(ParseIgnore("=message"), OptionUsageError);
  EXPECT_THROW(ParseListItem(OptionChangeKind::AddDll, "a\r\nb.dpr"), OptionUsageError);
}

TEST_F(OptionChangesTest, ListChangesKeepPairsTogetherAndMatchWithoutCase) {
  using enum OptionChangeKind;
  // Order matters, since later changes act on what earlier ones left: eabort replaces the message
  // at index 0 but keeps the spelling EAbort, ECONVERT takes out the second pair, TOOLS.DPR adds
  // nothing, and B.dpr is added, then removed. ENotListed matches no entry.
  for (const OptionChange& change :
       {ParseIgnore("EAbort"), ParseIgnore("EConvert=bad number"), ParseIgnore("eabort=line 1\r\nline 2"),
        ParseListItem(AddDll, "Tools.dpr"), ParseListItem(AddDll, "TOOLS.DPR"), ParseListItem(AddDll, "B.dpr"),
        ParseListItem(Unignore, "ECONVERT"), ParseListItem(Unignore, "ENotListed"),
        ParseListItem(RemoveDll, "b.DPR"), OptionChange{EMailMessage, "", "Hello\r\n\nBye\r"},
        ParseAssignment("Errors Number=7")})
    ApplyChange(change);
  ASSERT_EQ(options::RealTypeString->Count(), 1);
  EXPECT_EQ(options::RealTypeString->Get(0), "EAbort");
  EXPECT_EQ(options::RealMessageString->Get(0), "line 1\r\nline 2");
  ASSERT_EQ(options::RealDLLString->Count(), 1);
  EXPECT_EQ(options::RealDLLString->Get(0), "Tools.dpr");
  EXPECT_EQ(options::LErrorsNumber, 7);
  // CR LF and then LF after Hello give an empty second line; the final CR ends Bye without
  // starting a fourth.
  EXPECT_EQ(options::EMailMessage->Count(), 3);
  EXPECT_EQ(options::EMailMessage->Get(1), "");
}

TEST(SplitLinesTest, EveryLineBreakEndsALine) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(SplitLines(""), Lines{});
  EXPECT_EQ(SplitLines("a"), Lines{"a"});
  EXPECT_EQ(SplitLines("a\r\n"), Lines{"a"});
  EXPECT_EQ(SplitLines("a\r\n\r\nb"), (Lines{"a", "", "b"}));
  // LF followed by CR is two breaks, not one: LF ends c, and CR ends an empty line.
  EXPECT_EQ(SplitLines("a\rb\nc\n\r"), (Lines{"a", "b", "c", ""}));
  EXPECT_EQ(SplitLines("\n"), Lines{""});
}

TEST_F(OptionChangesTest, ShowPrintsEveryKeyInFileOrder) {
  ApplyChange(ParseIgnore("EAbort=say \"no\"\r\nnow"));
  ApplyChange(ParseListItem(OptionChangeKind::AddDll, "C:\\P\\\xE9.dpr"));
  ApplyChange(ParseAssignment("Send Email=1"));
  // The defaulted keys are given by hand, so T0 is marked although it was set above: the mark
  // follows this argument, not the option set.
  const std::string text = OptionsText({"Activate", "T0"});
  EXPECT_EQ(text.substr(0, 67), "Activate = true (default)\nActivate Handle = true\nSend Email = true\n");
  EXPECT_NE(text.find("\nCount = 1\nT0 = \"EAbort\" (default)\nM0 = \"say \\\"no\\\"\\r\\nnow\"\n"
                      "DLL Count = 1\nDLL0 = \"C:\\\\P\\\\\xC3\xA9.dpr\"\nEMail Message Line Count = 0\n"),  // 0xE9 (é) in UTF-8
            std::string::npos)
      << text;

  const std::string json = OptionsJson();
  EXPECT_EQ(json.substr(0, 44), "{\n  \"Activate\": true,\n  \"Activate Handle\": t");
  EXPECT_NE(json.find("\n  \"Send Email\": true,\n"), std::string::npos);
  EXPECT_NE(json.find("\n  \"Errors Number\": 0,\n  \"Email Address\": \"\",\n"), std::string::npos);
  EXPECT_NE(json.find("\n  \"Exceptions\": [\n    {\"Type\": \"EAbort\", \"Message\": \"say \\\"no\\\"\\r\\nnow\"}\n  ],\n"
                      "  \"DLLs\": [\n    \"C:\\\\P\\\\\xC3\xA9.dpr\"\n  ],\n  \"EMail Message\": []\n}\n"),
            std::string::npos)
      << json;
}

}  // namespace
}  // namespace quillhook
