#include "host/text_diff.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(LineDiffTest, ShowsOneHunkWithContext) {
  const std::string before = "program Demo;\r\n\r\nuses\r\n  SysUtils,\r\n  Report;\r\n\r\nbegin\r\nend.\r\n";
  const std::string after = "program Demo;\r\n\r\nuses\r\n  Errantscribe,\r\n  SysUtils,\r\n  Report;\r\n\r\nbegin\r\nend.\r\n";
  EXPECT_EQ(LineDiff(before, after, "Demo.dpr"),
            "--- Demo.dpr (before)\n+++ Demo.dpr (after)\n"
            "@@ -2,4 +2,5 @@\n"
            " \n uses\n+  Errantscribe,\n   SysUtils,\n   Report;\n");
  EXPECT_EQ(LineDiff(after, before, "Demo.dpr"),
            "--- Demo.dpr (before)\n+++ Demo.dpr (after)\n"
            "@@ -2,5 +2,4 @@\n"
            " \n uses\n-  Errantscribe,\n   SysUtils,\n   Report;\n");
}

TEST(LineDiffTest, SeparateChangesKeepTheLinesBetweenThem) {
  const std::string before = "[Compiler]\r\nD=0\r\n[Linker]\r\nMapFile=0\r\n";
  const std::string after = "[Compiler]\r\nD=1\r\n[Linker]\r\nMapFile=3\r\n";
  EXPECT_EQ(LineDiff(before, after, "DefProj.dof"),
            "--- DefProj.dof (before)\n+++ DefProj.dof (after)\n"
            "@@ -1,4 +1,4 @@\n"
            " [Compiler]\n-D=0\n+D=1\n [Linker]\n-MapFile=0\n+MapFile=3\n");

  // Changes further apart than twice the context make hunks of their own.
  const std::string many = "1\n2\n3\n4\n5\n6\n7\n8\n9\n";
  EXPECT_EQ(LineDiff(many, "1\nX\n3\n4\n5\n6\n7\n8\nY\n", "n", 1),
            "--- n (before)\n+++ n (after)\n"
            "@@ -1,3 +1,3 @@\n 1\n-2\n+X\n 3\n"
            "@@ -8,2 +8,2 @@\n 8\n-9\n+Y\n");
}

TEST(LineDiffTest, EqualTextsGiveNothingAndStrayBreaksShow) {
  EXPECT_EQ(LineDiff("a\nb\n", "a\nb\n", "x"), "");
  EXPECT_EQ(LineDiff("uses\r\n", "uses\r\r\n", "x"), "--- x (before)\n+++ x (after)\n@@ -1,1 +1,1 @@\n-uses\n+uses\\r\n");
  // A CR LF among LF lines, and an LF among CR LF lines, show which line changed its end.
  EXPECT_EQ(LineDiff("a\nuses\nb\n", "a\nuses\r\nb\n", "x"),
            "--- x (before)\n+++ x (after)\n@@ -1,3 +1,3 @@\n a\n-uses\n+uses\\r\n b\n");
  EXPECT_EQ(LineDiff("a\r\nuses\r\n", "a\r\nuses\n", "x"),
            "--- x (before)\n+++ x (after)\n@@ -1,2 +1,2 @@\n a\n-uses\n+uses\\n\n");
  EXPECT_EQ(LineDiff("", "a", "x"), "--- x (before)\n+++ x (after)\n@@ -0,0 +1,1 @@\n+a\n");
}

}  // namespace
}  // namespace host
