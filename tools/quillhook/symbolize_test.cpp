#include "tools/quillhook/symbolize.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quillhook {
namespace {

// Two modules: the executable with Unit1.pas from 0x1000, and Tools.dpr with Helpers.pas.
linetable::LineTable SampleTable() {
  linetable::LineTable table;
  linetable::ModuleRecord demo;
  demo.name = "Demo.dpr";
  linetable::SectionRecord unit1;
  unit1.fileName = "Unit1.pas";
  unit1.entries = {{28, 0x1000}, {29, 0x1010}, {31, 0x1020}};
  demo.sections.push_back(unit1);
  linetable::ModuleRecord tools;
  tools.name = "Tools.dpr";
  linetable::SectionRecord helpers;
  helpers.fileName = "Helpers.pas";
  helpers.entries = {{7, 0x1000}};
  tools.sections.push_back(helpers);
  table.modules = {demo, tools};
  return table;
}

std::string Annotate(std::string_view line, std::string_view module = {}) {
  const linetable::LineTable table = SampleTable();
  const linetable::ModuleIndex index(*linetable::FindModule(table, module));
  std::string out;
  AnnotateLine(line, index, out);
  return out;
}

TEST(AnnotateLine, AddsFileAndLineAfterResolvedAddresses) {
  EXPECT_EQ(Annotate("at 0001:00001010 in x"), "at 0001:00001010 (Unit1.pas:29) in x");
  EXPECT_EQ(Annotate("$1015,0x1020."), "$1015 (Unit1.pas:29),0x1020 (Unit1.pas:31).");
  EXPECT_EQ(Annotate("below 0x0FFF stays"), "below 0x0FFF stays");
  EXPECT_EQ(Annotate("no address here"), "no address here");
  EXPECT_EQ(Annotate(""), "");
  EXPECT_EQ(Annotate("at 0x1010", "TOOLS.dpr"), "at 0x1010 (Helpers.pas:7)");
}

TEST(Symbolize, KeepsLineEndsAndALastLineWithoutOne) {
  const linetable::LineTable table = SampleTable();
  std::istringstream in("a 0x1000\r\n\nb $1010\nc 0x1020");
  std::ostringstream out;
  EXPECT_TRUE(Symbolize(in, out, linetable::ModuleIndex(table.modules[0])));
  EXPECT_EQ(out.str(), "a 0x1000 (Unit1.pas:28)\r\n\nb $1010 (Unit1.pas:29)\nc 0x1020 (Unit1.pas:31)");
}

TEST(Symbolize, EmptyInputGivesEmptyOutput) {
  const linetable::LineTable table = SampleTable();
  std::istringstream in("");
  std::ostringstream out;
  EXPECT_TRUE(Symbolize(in, out, linetable::ModuleIndex(table.modules[0])));
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace quillhook
