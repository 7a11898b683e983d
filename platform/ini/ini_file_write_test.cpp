// Writing: edits in place that leave every other byte of a file as it was, values that read
// back as written, names and values that cannot be stored, and failed writes.
#include <sys/stat.h>

#include <functional>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/testing/files.h"
#include "platform/ini/ini_file.h"

namespace platform {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;
using Names = std::vector<std::string>;
using Edit = std::function<void(IniFile&)>;

// The lambda holds copies of its strings, so an Edit can sit in a case table and run long after
// this call has returned.
Edit Write(std::string section, std::string key, std::string value) {
  return [=](IniFile& ini) { ini.WriteString(section, key, value); };
}
Edit Delete(std::string section, std::string key) {
  return [=](IniFile& ini) { ini.DeleteKey(section, key); };
}
Edit Erase(std::string section) {
  return [=](IniFile& ini) { ini.EraseSection(section); };
}

// `from` must occur exactly once in `text`; it is replaced by `to`.
std::string ReplacedOnce(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // Starting one byte further on also catches an overlapping repeat. When `from` is missing, npos
  // + 1 wraps to 0 and the search finds nothing again, so just the first expectation fails.
  EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
  // A failed EXPECT does not leave the function; without this check replace would throw for a
  // position past the end.
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The expected bytes come from the original by exact replacements, so a byte that changes anywhere
// else in the file fails the comparison.
TEST(IniFileWriteTest, RealOptionFilesChangeOnlyTheLinesWritten) {
  struct Case {
    const char* name;
    const char* file;
    std::vector<Edit> edits;
    // Applied in order, each to the result of the one before. An empty list means that the edits
    // must leave the file byte for byte the same.
    std::vector<std::pair<std::string, std::string>> changes;  // from -> to, in the original
  };
  // The replaced texts include line ends, so a new line written with the wrong kind fails. The
  // leading line end in "\r\nD=1\r\n" keeps a longer key that ends in D from matching. Writing
  // "compiler"/"d" must find [Compiler] and D and leave their spelling alone.
  const Case cases[] = {
      {"CR LF, keys already so", "bratpidd_Project1.dof",
       {Write("Compiler", "D", "1"), Write("Linker", "MapFile", "3")}, {}},
      {"CR LF, values change", "bratpidd_Project1.dof",
       {Write("compiler", "d", "0"), Write("LINKER", "MapFile", "1")},
       {{"\r\nD=1\r\n", "\r\nD=0\r\n"}, {"MapFile=3\r\n", "MapFile=1\r\n"}}},
      {"CR LF, new key after the section's last key", "bratpidd_Project1.dof",
       {Write("Linker", "Extra", "x")},
       {{"ExeDescription=\r\n", "ExeDescription=\r\nExtra=x\r\n"}}},
      {"CR LF, section erased", "bratpidd_Project1.dof", {Erase("Linker")},
       {{"[Linker]\r\nMapFile=3\r\nOutputObjs=0\r\nConsoleApp=1\r\nDebugInfo=0\r\n"
         "RemoteSymbols=0\r\nMinStackSize=16384\r\nMaxStackSize=1048576\r\n"
         "ImageBase=4194304\r\nExeDescription=\r\n",
         ""}}},
      {"LF only, keys already so", "erwan_Project1.dof",
       {Write("Compiler", "D", "1"), Write("Linker", "MapFile", "3")}, {}},
      {"LF only, new key and new section use LF", "erwan_Project1.dof",
       {Write("Linker", "Extra", "x"), Write("Errantscribe", "Activate", "1"), Delete("Linker", "ConsoleApp")},
       {{"ExeDescription=\n", "ExeDescription=\nExtra=x\n"},
        {"ConsoleApp=1\n", ""},
        {"Comments=\n", "Comments=\n[Errantscribe]\nActivate=1\n"}}},
      {"other code-page bytes", "wanggang_test.dof",
       {Write("Compiler", "D", "1"), Write("Linker", "MapFile", "3")},
       {{"MapFile=0\n", "MapFile=3\n"}}},
      {"no Compiler or Linker section", "fpodgorski_ENU_Project1.dof",
       {Write("Compiler", "D", "1"), Write("Linker", "MapFile", "3")},
       {{"Projekt\r\n", "Projekt\r\n[Compiler]\r\nD=1\r\n[Linker]\r\nMapFile=3\r\n"}}},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    const std::string original = ReadBytes(std::string("testdata/") + c.file);
    // ASSERT leaves the whole test, so the remaining cases do not run once a testdata file comes
    // back empty.
    ASSERT_FALSE(original.empty()) << c.file;
    std::string expected = original;
    for (const auto& [from, to] : c.changes) expected = ReplacedOnce(expected, from, to);
    // Several cases start from the same testdata file, so each edits its own copy in a fresh
    // folder.
    WriteBytes(dir / c.file, original);

    IniFile ini(dir / c.file);
    // All edits of a case go through one object, so each has to build on what the one before it
    // left in the file.
    for (const Edit& edit : c.edits) edit(ini);
    EXPECT_EQ(ReadBytes(dir / c.file), expected) << c.name;
    // The folder must hold the edited file alone; a temporary file left over from a write would
    // show up here.
    EXPECT_EQ(dir.Entries(), Names{c.file}) << c.name;
  }
}

// Each row gives the whole resulting text, so kept spacing, line ends and neighbouring lines are
// checked together with the edit itself.
TEST(IniFileWriteTest, InPlaceEdits) {
  struct Case {
    const char* name;
    std::string before;
    Edit edit;
    std::string after;
  };
  // A changed value runs from its first byte to the end of the line's content: in "  Key = old  "
  // the indent and " = " stay, while the blanks after "old" go with it. In the same way "a\0b"
  // goes as a whole, although reading stops at the zero byte. That row passes the length 10
  // because a plain literal would end at the zero.
  const Case cases[] = {
      {"new file", "", Write("S", "K", "V"), "[S]\r\nK=V\r\n"},
      {"changed key keeps spelling and spacing", "[S]\r\n  Key = old  \r\nx=1\r\n",
       Write("s", "KEY", "new"), "[S]\r\n  Key = new\r\nx=1\r\n"},
      {"changed key without line end", "[S]\r\nK=old", Write("S", "K", "new"), "[S]\r\nK=new"},
      {"first of duplicate keys changes", "[S]\nk=1\nk=2\n", Write("S", "k", "3"), "[S]\nk=3\nk=2\n"},
      {"new key before trailing blank and comment lines", "[A]\r\nk=1\r\n\r\n;c\r\n[B]\r\n",
       Write("A", "n", "2"), "[A]\r\nk=1\r\nn=2\r\n\r\n;c\r\n[B]\r\n"},
      {"new key in a section without keys", "[A]\r\n;c\r\n[B]\r\n", Write("A", "n", "2"),
       "[A]\r\nn=2\r\n;c\r\n[B]\r\n"},
      {"new key after a last line without line end", "[A]\r\nk=1", Write("A", "n", "2"),
       "[A]\r\nk=1\r\nn=2\r\n"},
      {"new key goes to the first section of the name", "[A]\nk=1\n[B]\n[a]\n",
       Write("a", "n", "2"), "[A]\nk=1\nn=2\n[B]\n[a]\n"},
      {"keys before the first section do not count", "k=1\n[A]\n", Write("A", "k", "2"),
       "k=1\n[A]\nk=2\n"},
      {"new section at the end, no blank line", "[A]\r\nk=1\r\n", Write("N", "n", "2"),
       "[A]\r\nk=1\r\n[N]\r\nn=2\r\n"},
      {"new section after a last line without line end", "[A]\nk=1", Write("N", "n", "2"),
       "[A]\nk=1\n[N]\nn=2\n"},
      {"CR-only file", "[A]\rk=1\r", Write("N", "n", "2"), "[A]\rk=1\r[N]\rn=2\r"},
      {"integer", "", [](IniFile& ini) { ini.WriteInteger("S", "K", -5); }, "[S]\r\nK=-5\r\n"},
      {"Booleans", "",
       [](IniFile& ini) {
         // The second write has to find the section that the first one made and put its key below
         // T, not add another [S].
         ini.WriteBool("S", "T", true);
         ini.WriteBool("S", "F", false);
       },
       "[S]\r\nT=1\r\nF=0\r\n"},
      {"quoted when blanks would be lost", "", Write("S", "K", " a "), "[S]\r\nK=\" a \"\r\n"},
      {"quoted when quotes would be lost", "", Write("S", "K", "'x'"), "[S]\r\nK=\"'x'\"\r\n"},
      {"quoted when a form feed or 0x1A would be trimmed", "", Write("S", "K", "\fa\x1A"),
       "[S]\r\nK=\"\fa\x1A\"\r\n"},
      {"UTF-8 mark kept by a change", "\xEF\xBB\xBF[A]\r\nk=1\r\n", Write("A", "k", "2"),
       "\xEF\xBB\xBF[A]\r\nk=2\r\n"},
      {"UTF-8 mark kept when the first section goes", "\xEF\xBB\xBF[A]\nk=1\n[B]\n", Erase("a"),
       "\xEF\xBB\xBF[B]\n"},
      {"UTF-8 mark alone, then a new section", "\xEF\xBB\xBF", Write("N", "n", "2"),
       "\xEF\xBB\xBF[N]\r\nn=2\r\n"},
      {"changed value cut at a zero byte", std::string("[A]\nk=a\0b\n", 10), Write("A", "k", "c"),
       "[A]\nk=c\n"},
      {"delete removes every line of the key", "[A]\r\nk=1\r\n;k=c\r\nK=2\r\nm=3\r\n[B]\r\nk=4\r\n",
       Delete("a", "k"), "[A]\r\n;k=c\r\nm=3\r\n[B]\r\nk=4\r\n"},
      {"delete of a missing key", "[A]\nk=1\n", Delete("A", "x"), "[A]\nk=1\n"},
      {"erase keeps comment and blank lines, drops every section of the name",
       "[A]\r\nk=1\r\n;c\r\n\r\n[B]\r\nb=1\r\n[a]\r\nz=1\r\n", Erase("A"), ";c\r\n\r\n[B]\r\nb=1\r\n"},
      {"erase of a missing section", "[A]\nk=1\n", Erase("B"), "[A]\nk=1\n"},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    // An empty `before` means that no file exists yet, so these rows also show that a first write
    // creates it, with CR LF as the line end.
    if (!c.before.empty()) WriteBytes(dir / "t.ini", c.before);
    IniFile ini(dir / "t.ini");
    c.edit(ini);
    EXPECT_EQ(ReadBytes(dir / "t.ini"), c.after) << c.name;
  }
}

// The stored form is not looked at here; what counts is that a second object gets the same bytes
// back from the file.
TEST(IniFileWriteTest, AwkwardValuesAndNamesReadBackAsWritten) {
  // A value that would lose its own quotes on reading needs another pair: "q" is stored as ""q"",
  // and taking off one pair gives "q" again. A lone quote or an unlike pair such as 'a" loses
  // nothing and can stand as it is.
  const std::string values[] = {"",     " lead", "trail ",  "\t",     "\"q\"", "'q'",
                                "\"",   "'",     "\"x",     "x'",     "\"\"",  "\" x \"",
                                "a=b",  ";semi", "[x]",     "#hash",  "v ;c",  "\xE4\xF6\xFC",
                                "C:\\Program Files\\Demo\\", "'a\"", "\fx", "x\x1A", "\x1A"};
  // A character matters by where it stands: '=' does not end a section name, ']' does not end a
  // key, and ';' starts a comment only as the first non-blank character of a line, which in "[;s]"
  // is '['.
  const std::pair<std::string, std::string> names[] = {
      {"Errantscribe", "Email Address"}, {"a b", "#k"}, {"x=y", "k]"}, {";s", "k;"},
      {"HistoryLists\\hlUnitAliases", "Item0"}};
  TempFolder dir;
  const std::string path = dir / "t.ini";
  {
    // This object is gone before the file is opened again, so the values below must come from the
    // file and not from the writer's memory.
    IniFile ini(path);
    for (std::size_t i = 0; i < std::size(values); ++i)
      ini.WriteString("S", "V" + std::to_string(i), values[i]);
    for (const auto& [section, key] : names) ini.WriteString(section, key, "v");
  }
  const IniFile reread(path);
  // The default differs from every value in the list, so a key that was not found cannot pass for
  // a stored one, not even for the empty value at index 0.
  for (std::size_t i = 0; i < std::size(values); ++i)
    EXPECT_EQ(reread.document().ReadString("S", "V" + std::to_string(i), "<default>"), values[i]) << i;
  for (const auto& [section, key] : names)
    EXPECT_EQ(reread.document().ReadString(section, key, "<default>"), "v") << section << "/" << key;
}

TEST(IniFileWriteTest, TextThatCannotBeStoredIsRefusedAndNothingIsWritten) {
  struct Case {
    std::string section, key, value;
    // A part of the message that must occur in it. The longer texts also pin down how the refused
    // name or value is quoted and escaped.
    const char* says;
  };
  // Written as it stands, the first value would end its line and add a key b and a header [X] to
  // the file. A key "a=b" would read back as "a", and ";k" as a comment.
  const Case cases[] = {
      {"S", "T0", "a\r\nb=c\r\n[X]", "value \"a\\r\\nb=c\\r\\n[X]\" holds a line break"},
      {"S", "T0", "a\nb", "line break"},
      {"S", "T0", std::string("a\0b", 3), "zero byte"},
      {"S", "a=b", "v", "key name \"a=b\" holds '='"},
      {"S", ";k", "v", "starts with ';'"},
      {"S", "[k", "v", "starts with ';' or '['"},
      {"S", "", "v", "is empty"},
      {"S", " k", "v", "blank"},
      {"S", "k\r", "v", "line break"},
      {"a]b", "k", "v", "section name \"a]b\" holds ']'"},
      {"a\r\n[b", "k", "v", "line break"},
      {" S", "k", "v", "blank"},
      {"", "k", "v", "section name \"\" is empty"},
  };
  TempFolder dir;
  const std::string path = dir / "t.ini";
  const std::string original = "[S]\r\nk=1\r\n";
  WriteBytes(path, original);
  // One object and one file serve all rows, so a single write that slipped through would show in
  // the byte comparison at the end.
  IniFile ini(path);
  for (const Case& c : cases) {
    try {
      ini.WriteString(c.section, c.key, c.value);
      ADD_FAILURE() << "no error for " << c.says;
    } catch (const UnstorableTextError& error) {
      EXPECT_EQ(error.path(), path);
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
  }
  EXPECT_THROW(ini.WriteString("S", "k", "a\nb"), WriteError);  // callers may catch the base
  EXPECT_EQ(ReadBytes(path), original);
  EXPECT_EQ(dir.Entries(), Names{"t.ini"});
}

TEST(IniFileWriteTest, WritesKeepWhatAnotherProgramChangedAndSkipUnchangedFiles) {
  TempFolder dir;
  const std::string path = dir / "t.ini";
  WriteBytes(path, "[A]\r\nk=1\r\n");
  IniFile ini(path);
  WriteBytes(path, "[A]\r\nk=1\r\n[Host]\r\nh=2\r\n");  // changed behind the object's back
  // This holds only if the write starts from the file's present text: the object loaded its own
  // copy before [Host] was added, and saving that copy would drop the section.
  ini.WriteString("A", "n", "3");
  EXPECT_EQ(ReadBytes(path), "[A]\r\nk=1\r\nn=3\r\n[Host]\r\nh=2\r\n");
  // The object takes over the text it has just written, so the other program's key can be read
  // without opening the file again.
  EXPECT_EQ(ini.document().ReadString("Host", "h", ""), "2");

  struct stat before, after;
  // Replacing a file by renaming a new one over it changes the inode number, so equal numbers
  // before and after mean that the file was left in place.
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  // k is already 1 and there is no [missing] section, so both calls produce the text that is
  // already on disk.
  ini.WriteInteger("A", "k", 1);
  ini.DeleteKey("missing", "k");
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino) << "an unchanged file was replaced";

  // A missing file counts as empty text; erasing from it gives empty text again, so there is no
  // change to write.
  IniFile(dir / "never.ini").EraseSection("A");
  EXPECT_EQ(dir.Entries(), Names{"t.ini"}) << "deleting from a missing file created it";
}

TEST(IniFileWriteTest, FailedWriteIsAWriteErrorAndLeavesTheOldFileWhole) {
  TempFolder dir;
  const std::string path = dir / "t.ini";
  const std::string original = "[Errantscribe]\r\nActivate=1\r\n";
  WriteBytes(path, original);
  const int result = test::RunWithFileSizeLimit(1024, [&] {
    try {
      IniFile ini(path);
      // The value alone is 4096 bytes against a limit of 1024, so the new text cannot be written
      // in full. The original has 28 bytes.
      ini.WriteString("Errantscribe", "T0", std::string(4096, 'x'));
    } catch (const WriteError& error) {
      return error.path() == path ? 0 : 2;
    }
    return 1;
  });
  EXPECT_EQ(result, 0) << "1: no error, 2: error without the path";
  EXPECT_EQ(ReadBytes(path), original);
  // The new text that was cut short must not stay behind as a second file.
  EXPECT_EQ(dir.Entries(), Names{"t.ini"});

  // The file's folder is gone by the time of the write.
  std::filesystem::create_directory(dir / "sub");
  WriteBytes(dir / "sub/t.ini", original);
  IniFile ini(dir / "sub/t.ini");
  // The object's path now leads nowhere, but the file lives on under "moved", where its bytes can
  // still be compared.
  std::filesystem::rename(dir / "sub", dir / "moved");
  EXPECT_THROW(ini.WriteString("Errantscribe", "Activate", "0"), WriteError);
  EXPECT_EQ(ReadBytes(dir / "moved/t.ini"), original);
  // The object's text changes only after a successful write, so it still agrees with the file.
  EXPECT_EQ(ini.document().ReadString("Errantscribe", "Activate", ""), "1");
}

// A file that has become unreadable since it was opened is not overwritten; the error names it
// once, with the reason the read gave.
TEST(IniFileWriteTest, FileThatCannotBeReadAgainIsNotWrittenAndNamedOnce) {
  TempFolder dir;
  const std::string path = dir / "t.ini";
  WriteBytes(path, "[S]\r\nK=1\r\n");
  IniFile ini(path);
  // A UTF-16 byte-order mark, then "[S]" in two-byte units. The length is given because the text
  // holds zero bytes.
  const std::string wide("\xFF\xFE[\0S\0]\0", 8);
  // The object was opened while the file was still readable, so the error must come from the read
  // that the write itself makes.
  WriteBytes(path, wide);
  try {
    ini.WriteString("S", "K", "2");
    ADD_FAILURE() << "no error";
  } catch (const WriteError& error) {
    EXPECT_EQ(error.path(), path);
    EXPECT_EQ(error.reason(), "cannot read the file before changing it: UTF-16 INI files are not supported");
    // The read error's own text starts with the path too, so that prefix has to be cut off before
    // the rest becomes the reason.
    EXPECT_EQ(std::string(error.what()), path + ": " + error.reason());
  }
  EXPECT_EQ(ReadBytes(path), wide);
}

}  // namespace
}  // namespace platform
