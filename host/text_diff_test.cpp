#include "host/text_diff.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace host {
namespace {

struct DiffCase {
  const char* name;
  std::string before;
  std::string after;
  const char* file;
  int context;  // unchanged lines around a change (2 unless the case is about it)
  std::string diff;
};

// Names the case in test output instead of dumping its texts.
void PrintTo(const DiffCase& c, std::ostream* os) { *os << c.name; }

const std::string kProgram = "program Demo;\r\n\r\nuses\r\n  SysUtils,\r\n  Report;\r\n\r\nbegin\r\nend.\r\n";
const std::string kProgramWithUnit =
    "program Demo;\r\n\r\nuses\r\n  Errantscribe,\r\n  SysUtils,\r\n  Report;\r\n\r\nbegin\r\nend.\r\n";

const DiffCase kCases[] = {
    {"InsertedLineIsOneHunkWithContext", kProgram, kProgramWithUnit, "Demo.dpr", 2,
     "--- Demo.dpr (before)\n+++ Demo.dpr (after)\n"
     "@@ -2,4 +2,5 @@\n"
     " \n uses\n+  Errantscribe,\n   SysUtils,\n   Report;\n"},
    {"RemovedLineIsOneHunkWithContext", kProgramWithUnit, kProgram, "Demo.dpr", 2,
     "--- Demo.dpr (before)\n+++ Demo.dpr (after)\n"
     "@@ -2,5 +2,4 @@\n"
     " \n uses\n-  Errantscribe,\n   SysUtils,\n   Report;\n"},
    {"SeparateChangesKeepTheLinesBetweenThem", "[Compiler]\r\nD=0\r\n[Linker]\r\nMapFile=0\r\n",
     "[Compiler]\r\nD=1\r\n[Linker]\r\nMapFile=3\r\n", "DefProj.dof", 2,
     "--- DefProj.dof (before)\n+++ DefProj.dof (after)\n"
     "@@ -1,4 +1,4 @@\n"
     " [Compiler]\n-D=0\n+D=1\n [Linker]\n-MapFile=0\n+MapFile=3\n"},
    // Changes further apart than twice the context make hunks of their own.
    {"FarApartChangesMakeHunksOfTheirOwn", "1\n2\n3\n4\n5\n6\n7\n8\n9\n", "1\nX\n3\n4\n5\n6\n7\n8\nY\n", "n", 1,
     "--- n (before)\n+++ n (after)\n"
     "@@ -1,3 +1,3 @@\n 1\n-2\n+X\n 3\n"
     "@@ -8,2 +8,2 @@\n 8\n-9\n+Y\n"},
    {"EqualTextsGiveNothing", "a\nb\n", "a\nb\n", "x", 2, ""},
    {"StrayCarriageReturnShows", "uses\r\n", "uses\r\r\n", "x", 2,
     "--- x (before)\n+++ x (after)\n@@ -1,1 +1,1 @@\n-uses\n+uses\\r\n"},
    // A CR LF among LF lines, and an LF among CR LF lines, show which line changed its end.
    {"CrLfAmongLfLinesShows", "a\nuses\nb\n", "a\nuses\r\nb\n", "x", 2,
     "--- x (before)\n+++ x (after)\n@@ -1,3 +1,3 @@\n a\n-uses\n+uses\\r\n b\n"},
    {"LfAmongCrLfLinesShows", "a\r\nuses\r\n", "a\r\nuses\n", "x", 2,
     "--- x (before)\n+++ x (after)\n@@ -1,2 +1,2 @@\n a\n-uses\n+uses\\n\n"},
    {"TextFromNothing", "", "a", "x", 2, "--- x (before)\n+++ x (after)\n@@ -0,0 +1,1 @@\n+a\n"},
};

class LineDiffCase : public ::testing::TestWithParam<DiffCase> {};

TEST_P(LineDiffCase, GivesTheHunks) {
  const DiffCase& c = GetParam();
  EXPECT_EQ(LineDiff(c.before, c.after, c.file, c.context), c.diff);
}

INSTANTIATE_TEST_SUITE_P(LineDiffTest, LineDiffCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host
