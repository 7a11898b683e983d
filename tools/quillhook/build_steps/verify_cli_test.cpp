// quillhook verify after `append Demo.exe --dll Tools.dpr`, with one thing changed since: the
// exit code a build server acts on, the first difference named on both sides, and with --json
// one well-formed object of the outcome's kind for every outcome, the message still on
// standard error.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tools/quillhook/testing/cli_fixture.h"
#include "crashinfo/testing/json_check.h"

namespace quillhook::test {
namespace {

// One change made after the append, the command line to run, and what must come of it. The same
// case is run as plain text and again with --json.
struct VerifyCase {
  const char* name;
  // A file named here is left alone if `from` is empty, as in MissingMapIsOne, where the failure
  // comes from Gone.dpr on the command line.
  const char* file;     // the file to change ("" for none)
  // Two more words for Demo.exe: "FRESH" puts back the executable without a table, "DAMAGE" puts
  // the prepared damaged one in its place.
  std::string from;     // replaced by `to` in it; for Demo.exe, "TWICE" appends its table again,
                        // "PATCH" appends kPatch, "FOLDER" puts a folder in its place
  std::string to;
  // The executable must be the second argument, as the "file" member of the JSON object is
  // compared with args[1].
  std::vector<std::string> args;
  int exitCode;
  // A part of the message, not the whole. An empty text is found in any output, so cases that
  // leave it empty do not check the message of the plain run.
  std::string errHas;
  std::string kind;  // of the --json object; "" when the command line is refused before any
};

const VerifyCase kVerifyCases[] = {
    {"FreshIsZero", "", "", "", {"verify", "Demo.exe", "--dll", "Tools.dpr"}, 0, "", "fresh"},
    {"StaleByOneLineNamesBothSides", "Demo.map", "    29 0001:00044F40", "    30 0001:00044F40",
     {"verify", "Demo.exe", "--dll", "Tools.dpr"}, 1,
     "stale line table: module Demo.dpr, unit Unit1.pas, entry 2: the table has line 29 at 00044F40, the maps give line 30 at 00044F40",
     "stale"},
    {"StaleByOneAddress", "Demo.map", "0001:00045130", "0001:00045132", {"verify", "Demo.exe", "--dll", "Tools.dpr"}, 1,
     "unit Util.pas, entry 2: the table has line 11 at 00045130, the maps give line 11 at 00045132", "stale"},
    {"DllMapChanged", "Tools.map", "    43 0001:00001022", "    44 0001:00001022", {"verify", "Demo.exe", "--dll", "Tools.dpr"}, 1,
     "module Tools.dpr, unit Helpers.pas, entry 3: the table has line 43 at 00001022, the maps give line 44", "stale"},
    {"RenamedUnitNamesBothSides", "Demo.map", "Lib\\Util.pas)", "Lib\\Utils.pas)", {"verify", "Demo.exe", "--dll", "Tools.dpr"}, 1,
     "module Demo.dpr, unit 2: the table has unit Util.pas, the maps give unit Utils.pas", "stale"},
    {"EntryAddedToASectionIsStale", "Tools.map", "    43 0001:00001022", "    43 0001:00001022    44 0001:00001030",
     {"verify", "Demo.exe", "--dll", "Tools.dpr"}, 1,
     "module Tools.dpr, unit Helpers.pas, entry 4: the table has no entry, the maps give line 44 at 00001030", "stale"},
    {"DllLeftOutIsStale", "", "", "", {"verify", "Demo.exe"}, 1, "the table has module Tools.dpr, the maps give no module", "stale"},
    {"MissingMapIsOne", "Tools.map", "", "", {"verify", "Demo.exe", "--dll", "Gone.dpr"}, 1,
     "cannot build the table to compare with: Gone.map", "maps-unusable"},
    {"BadNumberInMapIsOne", "Demo.map", "0001:00044F40", "0001:0004ZF40", {"verify", "Demo.exe", "--dll", "Tools.dpr"}, 1,
     "cannot build the table to compare with: Demo.map:15: entry 2: address \"0004ZF40\" is not hexadecimal", "maps-unusable"},
    {"NoTableIsOne", "Demo.exe", "FRESH", "", {"verify", "Demo.exe", "--dll", "Tools.dpr"}, 1, "Demo.exe: has no line table", "no-table"},
    // Still no table for the program's readers; the message and "followedBy" say what hides it.
    {"UnknownDataAfterTheTableIsNoTable", "Demo.exe", "PATCH", "", {"verify", "Demo.exe", "--dll", "Tools.dpr"}, 1,
     "Demo.exe: no line table at the end of the file: 16 bytes of unknown data follow the line table, from file offset 0x14F6C",
     "no-table"},
    {"DamagedIsTwoWithOffset", "Demo.exe", "DAMAGE", "", {"verify", "Demo.exe", "--dll", "Tools.dpr"}, 2,
     "Demo.exe: damaged line table: file offset ", "damaged"},
    {"TwoTablesIsTwo", "Demo.exe", "TWICE", "", {"verify", "Demo.exe", "--dll", "Tools.dpr"}, 2,
     "two line tables: another one ends at file offset ", "two-tables"},
    {"UnknownHostVersionIsUsage", "", "", "", {"verify", "Demo.exe", "--host-version", "2"}, 64, "", ""},
    {"MissingExecutableIsOne", "", "", "", {"verify", "Nope.exe"}, 1, "Nope.exe: no such file", "exe-unreadable"},
    {"FolderIsOne", "Demo.exe", "FOLDER", "", {"verify", "Demo.exe"}, 1, "Demo.exe: cannot be opened: a folder", "exe-unreadable"},
    {"DeviceIsOne", "", "", "", {"verify", "/dev/null"}, 1, "/dev/null: cannot be opened: a device", "exe-unreadable"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// VerifyCase. Without it a failure would print the bytes of the struct.
void PrintTo(const VerifyCase& c, std::ostream* os) { *os << c.name; }

// Adds GetParam to the command-line fixture, so that the cases can use its folder and its helpers.
class QuillhookVerifyCase : public QuillhookCli, public ::testing::WithParamInterface<VerifyCase> {};

// Starts from an executable with its table, makes the case's one change, then runs verify twice on
// the same files: first for the message, then for the JSON object. Both runs must end with the
// same exit code.
TEST_P(QuillhookVerifyCase, ExitCodeAndFirstDifference) {
  const VerifyCase& c = GetParam();
  Prepare(Exe::Appended);
  const std::string file = c.file;
  if (file == "Demo.exe") {
    const std::string tabled = ReadBytes(dir_ / "Demo.exe");
    if (c.from == "FRESH") WriteBytes(dir_ / "Demo.exe", FreshExe());
    // What lies past the length of the fresh executable is what the append added. Adding those
    // bytes once more gives two tables, one right after the other.
    if (c.from == "TWICE") WriteBytes(dir_ / "Demo.exe", tabled + tabled.substr(FreshExe().size()));
    if (c.from == "DAMAGE") Prepare(Exe::Damaged);
    if (c.from == "PATCH") WriteBytes(dir_ / "Demo.exe", tabled + kPatch);
    if (c.from == "FOLDER") {
      // The file has to go first, as a directory cannot be created under a name that a file still
      // holds.
      std::filesystem::remove(dir_ / "Demo.exe");
      std::filesystem::create_directory(dir_ / "Demo.exe");
    }
  } else if (!file.empty() && !c.from.empty()) {
    std::string text = ReadBytes(dir_ / file);
    // Only the first occurrence is replaced, so `from` must be long enough to hit the intended
    // entry; that is why the cases give the line number or the offset in full.
    const std::size_t at = text.find(c.from);
    // Stops a case whose text is no longer in the map; replace() would throw on npos.
    ASSERT_NE(at, std::string::npos) << c.from << " is not in " << file;
    WriteBytes(dir_ / file, text.replace(at, c.from.size(), c.to));
  }
  const ProgramResult result = Run(c.args);
  EXPECT_EQ(result.exitCode, c.exitCode) << result;
  EXPECT_NE(result.err.find(c.errHas), std::string::npos) << result.err;
  // A refused command line ends with the usage error, and there is no object to check.
  if (c.kind.empty()) return;

  std::vector<std::string> jsonArgs = c.args;
  jsonArgs.push_back("--json");
  const ProgramResult json = Run(jsonArgs);
  EXPECT_EQ(json.exitCode, c.exitCode) << json;
  const auto members = crashinfo::test::ParseJsonObject(json.out);
  // Ends the test here if the output did not parse, as the lines below dereference members.
  ASSERT_TRUE(members) << "not one JSON object: " << json.out;
  EXPECT_EQ(members->at("kind"), c.kind) << json.out;
  EXPECT_EQ(members->at("file"), c.args[1]) << json.out;
  if (c.from == "PATCH") {
    // The nested object is compared as its JSON text. Table end and offset are equal because the
    // foreign bytes start right where the table stops: 85868 is the 0x14F6C of the plain message.
    EXPECT_EQ(members->at("followedBy"), "{\"kind\":\"unknown-data\",\"tableEnd\":85868,\"offset\":85868,\"size\":16}");
  } else {
    // The other cases have nothing foreign behind the table, so the member must be absent, not
    // merely empty.
    EXPECT_EQ(members->count("followedBy"), 0u) << json.out;
  }
  // The message a person reads stays on standard error; a fresh table needs none.
  if (c.kind == "fresh") EXPECT_EQ(json.err, "");
  else EXPECT_NE(json.err.find(c.errHas), std::string::npos) << json.err;
}

// The case names become part of the test names, so they must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Verify, QuillhookVerifyCase, ::testing::ValuesIn(kVerifyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuillhookCli, VerifyJsonGivesTheDifferenceAsFields) {
  Prepare(Exe::Appended);
  std::string map = ReadBytes(dir_ / "Demo.map");
  // The text replaced is 20 characters long: five blanks, the digit, a blank and the 13 of the
  // address. Its replacement has the same length, so only the line number changes, from 7 to 8.
  map.replace(map.find("     7 0001:000451A0"), 20, "     8 0001:000451A0");
  WriteBytes(dir_ / "Demo.map", map);
  const ProgramResult result = Run({"verify", "Demo.exe", "--dll", "Tools.dpr", "--json"});
  EXPECT_EQ(result.exitCode, 1);
  // Compared as a whole, so the order of the members counts too. The indexes start at 0: module 0
  // is Demo.dpr, the first one. Addresses are decimal numbers without the segment: 283040 is
  // 0x451A0, from 0001:000451A0 in the map.
  EXPECT_EQ(result.out,
            "{\"file\":\"Demo.exe\",\"kind\":\"stale\",\"result\":\"stale\",\"maps\":[\"Demo.map\",\"Tools.map\"],"
            "\"difference\":{\"module\":0,\"section\":2,\"entry\":2,"
            "\"table\":{\"module\":\"Demo.dpr\",\"unit\":\"Demo.dpr\",\"line\":7,\"address\":283040},"
            "\"maps\":{\"module\":\"Demo.dpr\",\"unit\":\"Demo.dpr\",\"line\":8,\"address\":283040}}}\n");
}

}  // namespace
}  // namespace quillhook::test
