/*
 * Checks the splitter by comparing whole argument lists, so a missing, extra or wrongly cut
 * argument fails. A table covers the separator and quote rules on short lines, and a second test
 * covers length.
 */
#include "tools/libpath/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace libpath {
namespace {

using Args = std::vector<std::string>;

// Two rows worth tracing: in p """a b" the first two quotes are skipped as a pair and the third
// opens the stretch a b. In p "a\" b" the second quote closes the stretch after the backslash, the
// blank ends that argument, and the last quote opens an empty stretch after b.
TEST(SplitCommandLine, FollowsTheToolsOwnRules) {
  const struct {
    const char* name;
    std::string line;
    Args expected;
  } cases[] = {
      {"words", "libpath D:\\My Lib | 5.0 +", {"libpath", "D:\\My", "Lib", "|", "5.0", "+"}},
      {"runs of blanks and tabs are one separation", " libpath \t D:\\A\t\t\tB  ", {"libpath", "D:\\A", "B"}},
      {"every code from 1 to 32 separates", std::string("a\x01" "b\x1f" "c\x0d\x0a" "d"), {"a", "b", "c", "d"}},
      {"bytes of 128 and above belong to arguments", "a \xe9t\xe9 \xa0", {"a", "\xe9t\xe9", "\xa0"}},
      {"quoted stretch keeps blanks and drops its quotes", "p \"C:\\Program  Files\\X\"", {"p", "C:\\Program  Files\\X"}},
      {"quotes inside a word", "p C:\\\"Program Files\"\\X", {"p", "C:\\Program Files\\X"}},
      {"quoted program name", "\"C:\\My Tools\\libpath.exe\" a", {"C:\\My Tools\\libpath.exe", "a"}},
      {"unclosed quote runs to the end", "p \"a b | 5.0", {"p", "a b | 5.0"}},
      {"no escape for a quote", "p \"a\\\" b\"", {"p", "a\\", "b"}},
      {"quoted bar", "p a \"|\" 5.0", {"p", "a", "|", "5.0"}},
      {"empty pair yields no argument", "p \"\" a \"\"\t\"\" b \"\"", {"p", "a", "b"}},
      {"empty pair at the start of a word is skipped", "p \"\"abc", {"p", "abc"}},
      {"empty pair inside a word is an empty stretch", "p ab\"\"c", {"p", "abc"}},
      {"three quotes open a stretch after the pair", "p \"\"\"a b\"", {"p", "a b"}},
      {"empty line", "", {}},
      {"only separators and pairs", " \t\"\" \"\" ", {}},
  };
  for (const auto& c : cases) {
    // The row's name goes into the failure message, since all rows share this line.
    EXPECT_EQ(SplitCommandLine(c.line), c.expected) << c.name;
  }
}

// The folder has 303 characters, and the quoted argument 305 with its blank inside.
TEST(SplitCommandLine, LongArgumentsAreTakenWhole) {
  const std::string folder = "C:\\" + std::string(300, 'x');
  EXPECT_EQ(SplitCommandLine("p " + folder + " \"" + folder + " y\""),
            (Args{"p", folder, folder + " y"}));
}

}  // namespace
}  // namespace libpath
