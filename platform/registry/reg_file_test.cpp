/*
 * Checks the REGEDIT4 reader and writer through MemoryRegistry's public methods. Some tests
 * compare the loaded values or the saved text with literals written out by hand; others save a
 * store, load it into a second one and compare the two. The failure tests check the kind of error
 * and that a refused load leaves the store as it was, or a refused save the old file. Files that
 * the tests write go to a temporary folder, while testdata/sample.reg is read by a relative path,
 * so the tests depend on the working directory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/errors.h"
#include "platform/testing/files.h"
#include "platform/registry/memory_registry.h"

namespace platform {
namespace {

constexpr auto kUser = RegistryRoot::CurrentUser;
constexpr auto kMachine = RegistryRoot::LocalMachine;

// GoogleTest builds a new fixture object for each test, so `folder_` is not shared between tests.
class RegFile : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_ / name; }
  void Write(const std::string& name, const std::string& text) const {
    test::WriteBytes(Path(name), text);
  }
  std::string Read(const std::string& name) const { return test::ReadBytes(Path(name)); }

  test::TempFolder folder_;
};

// Data that holds zeros must come as a std::string with an explicit length, since a plain literal
// ends at its first zero. V(kRegSz, "A;B") is therefore a three-byte value without a terminator.
MemoryRegistry::Value V(std::uint32_t type, std::string bytes) {
  return {type, std::vector<unsigned char>(bytes.begin(), bytes.end())};
}

TEST_F(RegFile, LoadsTheSampleExport) {
  MemoryRegistry reg;
  reg.LoadRegFile("testdata/sample.reg");
  // The length 33 is 32 characters of text and the terminating zero, which the comparison
  // includes.
  EXPECT_EQ(reg.GetValue(kMachine, "Software\\Borland\\Delphi\\5.0", "RootDir"),
            V(kRegSz, std::string("C:\\Program Files\\Borland\\Delphi5\0", 33)));
  const std::string lib = "Software\\Borland\\Delphi\\5.0\\Library";
  EXPECT_EQ(reg.GetValue(kUser, lib, "Search Path"),
            V(kRegExpandSz, std::string("$(DELPHI)\\Lib;$(DELPHI)\\Bin\0", 28)));
  EXPECT_EQ(reg.GetValue(kUser, lib, "count"), V(kRegDword, std::string("\x1f\0\0\0", 4)));
  // An empty name asks for the key's unnamed value, the '@' line of the file.
  EXPECT_EQ(reg.GetValue(kUser, lib, ""), V(kRegSz, std::string("default \"quoted\"\0", 17)));
}

TEST_F(RegFile, SavesTheQuotedFormForPlainStrings) {
  MemoryRegistry reg;
  reg.SetString(kUser, "Software\\Q", "Search Path", "C:\\Lib;D:\\\"x\"");
  // The bytes 01 02 00 00 are read lowest first, 1 + 2 * 256 = 513, and so appear as 00000201 in
  // the saved text.
  reg.SetValue(kUser, "Software\\Q", "N", kRegDword, std::string("\x01\x02\0\0", 4));
  reg.SaveRegFile(Path("out.reg"));
  // The text is compared byte for byte, including the CRLF line ends. "Software" has a line of its
  // own, although the test only names the key below it, and "N" comes before "Search Path",
  // although it was set later.
  EXPECT_EQ(Read("out.reg"),
            "REGEDIT4\r\n"
            "\r\n[HKEY_CURRENT_USER\\Software]\r\n"
            "\r\n[HKEY_CURRENT_USER\\Software\\Q]\r\n"
            "\"N\"=dword:00000201\r\n"
            "\"Search Path\"=\"C:\\\\Lib;D:\\\\\\\"x\\\"\"\r\n");
}

TEST_F(RegFile, SaveThenLoadKeepsEveryByteAndType) {
  MemoryRegistry reg;
  const std::string key = "Software\\Borland\\Delphi\\3.0\\Library";
  // The values cover each form the writer can choose. Strings with a missing terminator, an inner
  // zero or a line break need hex(1), and the one with no data is written as "hex(1):" with
  // nothing after the colon. The one-byte dword needs hex(4). The 60 bytes of "binary" take three
  // lines and so test continuation.
  const std::pair<const char*, MemoryRegistry::Value> values[] = {
      {"plain", V(kRegSz, std::string("A;B\0", 4))},
      {"no terminator", V(kRegSz, "A;B")},
      {"zero inside", V(kRegSz, std::string("A\0B\0", 4))},
      {"two terminators", V(kRegSz, std::string("A\0\0", 3))},
      {"line break", V(kRegSz, std::string("A\r\nB\0", 6))},
      {"empty", V(kRegSz, "")},
      {"expand", V(kRegExpandSz, std::string("%X%\0", 4))},
      {"high bytes", V(kRegSz, std::string("\xe9\xff\x80\0", 4))},
      {"short dword", V(kRegDword, "\x01")},
      {"binary", V(kRegBinary, std::string(60, '\x5a'))},
      {"multi", V(7, std::string("a\0b\0\0", 5))},
      {"odd type", V(0x12345678, "z")},
      {"quote \" and \\ in name", V(kRegSz, std::string("x\0", 2))},
  };
  for (const auto& [name, value] : values) {
    reg.SetValue(kUser, key, name, value.type, std::string(value.data.begin(), value.data.end()));
  }
  reg.CreateKey(kMachine, "Software\\Empty Key");
  reg.SaveRegFile(Path("all.reg"));

  MemoryRegistry loaded;
  loaded.LoadRegFile(Path("all.reg"));
  for (const auto& [name, value] : values) {
    // Compares the type as well as the bytes, so a string that came back as REG_BINARY would fail.
    EXPECT_EQ(loaded.GetValue(kUser, key, name), value) << name;
  }
  EXPECT_TRUE(loaded.HasKey(kMachine, "Software\\Empty Key"));
  // Saving the loaded store again also checks what the lookups above don't: the spelling of names
  // and the full list of keys.
  loaded.SaveRegFile(Path("again.reg"));
  EXPECT_EQ(Read("again.reg"), Read("all.reg"));
}

TEST_F(RegFile, MalformedFilesNameFileAndLineAndChangeNothing) {
  const struct {
    const char* name;
    const char* text;
    const char* message;
  } cases[] = {
      {"no header", "[HKCU\\A]\n", ":1: expected \"REGEDIT4\""},
      {"empty", "", ": empty file"},
      {"value first", "REGEDIT4\n\"a\"=\"b\"\n", ":2: a value before the first [key]"},
      {"unknown root", "REGEDIT4\n[HKEY_USERS\\A]\n", ":2: unknown registry root \"HKEY_USERS\""},
      {"key unclosed", "REGEDIT4\n[HKCU\\A\n", ":2: a key line must end in ']'"},
      {"name unclosed", "REGEDIT4\n[HKCU\\A]\n\"a\"=\"b\n", ":3: the string value has no closing quote"},
      {"bad escape", "REGEDIT4\n[HKCU\\A]\n\"a\"=\"x\\n\"\n", ":3: the string value: unknown escape"},
      {"no equals", "REGEDIT4\n[HKCU\\A]\n\"a\" \"b\"\n", ":3: expected '='"},
      {"trailing text", "REGEDIT4\n[HKCU\\A]\n\"a\"=\"b\" c\n", ":3: text after the closing quote"},
      {"bad dword", "REGEDIT4\n[HKCU\\A]\n\"a\"=dword:12345678a\n", ":3: a dword needs 1 to 8"},
      {"dword letters", "REGEDIT4\n[HKCU\\A]\n\"a\"=dword:xyz\n", ":3: \"xyz\" is not a hexadecimal dword"},
      {"bad hex byte", "REGEDIT4\n[HKCU\\A]\n\"a\"=hex:01,2g\n", ":3: \"2g\" is not a two-digit"},
      {"bad hex type", "REGEDIT4\n[HKCU\\A]\n\"a\"=hex(q):01\n", ":3: \"q\" is not a hexadecimal type"},
      {"continued past end", "REGEDIT4\n[HKCU\\A]\n\"a\"=hex:01,\\\n", ":3: the file ends inside"},
      {"bad continuation", "REGEDIT4\n[HKCU\\A]\n\"a\"=hex:01,\\\n  zz\n", ":4: \"zz\" is not"},
      {"delete value", "REGEDIT4\n[HKCU\\A]\n\"a\"=-\n", ":3: deleting values is not supported"},
      {"delete key", "REGEDIT4\n[-HKCU\\A]\n", ":2: deleting keys is not supported"},
      {"unknown kind", "REGEDIT4\n[HKCU\\A]\n\"a\"=12\n", ":3: expected a quoted string"},
  };
  for (const auto& c : cases) {
    MemoryRegistry reg;
    reg.SetString(kUser, "Keep", "V", "x");
    Write("bad.reg", c.text);
    try {
      reg.LoadRegFile(Path("bad.reg"));
      // ADD_FAILURE records the failure and lets the loop go on with the next case.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const ConversionError& e) {
      const std::string expected = Path("bad.reg") + c.message;
      // Only the start of the message is compared, so its ending can change without breaking the
      // test.
      EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected) << c.name;
    }
    // In many cases the line for key A is well formed and the error comes one line later. The key
    // must still be missing, which shows that nothing is stored while parsing goes on.
    EXPECT_FALSE(reg.HasKey(kUser, "A")) << c.name;
    EXPECT_TRUE(reg.GetValue(kUser, "Keep", "V")) << c.name;
  }
}

// Every prefix of the sample export, each in a heap block of exactly its size so that the
// sanitizer sees a read past it: the reader loads it, or refuses it with an error naming the
// text that leaves the store as it was. The whole export loads; a prefix that stops inside a
// continued hex list is refused.
TEST_F(RegFile, EveryPrefixOfAValidFileLoadsOrFailsCleanly) {
  const std::string text = test::ReadBytes("testdata/sample.reg");
  ASSERT_FALSE(text.empty()) << "testdata/sample.reg is missing";
  const std::size_t continued = text.find(",\\");  // a hex list's line ending in ",\"
  ASSERT_NE(continued, std::string::npos) << "the sample has no continued hex list";
  // The prefix of this length ends right after the backslash, so the list asks for another line
  // and there is none.
  const std::size_t insideHexList = continued + 2;
  const std::string empty = MemoryRegistry().RegText("prefix.reg");
  // Both ends are included: length 0 has no header and is refused, and the full length is the
  // whole export.
  for (std::size_t n = 0; n <= text.size(); ++n) {
    SCOPED_TRACE("prefix of " + std::to_string(n) + " bytes");
    const std::unique_ptr<char[]> block(new char[n]);
    // No terminator is added, so the reader must rely on the length of its view.
    std::memcpy(block.get(), text.data(), n);
    MemoryRegistry reg;
    bool loaded = false;
    try {
      reg.LoadRegText(std::string_view(block.get(), n), "prefix.reg");
      loaded = true;
    } catch (const ConversionError& error) {
      // Searching backwards from position 0 can only match at the start, so this checks that the
      // message begins with the name.
      EXPECT_EQ(std::string(error.what()).rfind("prefix.reg", 0), 0u) << error.what();
      EXPECT_EQ(reg.RegText("prefix.reg"), empty);
    }
    if (n == text.size()) {
      EXPECT_TRUE(loaded);
    }
    if (n == insideHexList) {
      EXPECT_FALSE(loaded);
    }
  }
}

TEST_F(RegFile, MissingFileIsAnOpenError) {
  MemoryRegistry reg;
  EXPECT_THROW(reg.LoadRegFile(Path("none.reg")), FileOpenError);
}

TEST_F(RegFile, FailedSaveLeavesTheOldFile) {
  MemoryRegistry reg;
  reg.SetString(kUser, "K", "V", "x");
  reg.SaveRegFile(Path("keep.reg"));
  const std::string before = Read("keep.reg");

  // A line break in a value name has no form in the file, so the save must fail before it touches
  // the file written above.
  reg.SetString(kUser, "K", "bad\nname", "y");
  EXPECT_THROW(reg.SaveRegFile(Path("keep.reg")), UnstorableTextError);
  EXPECT_EQ(Read("keep.reg"), before);

  // Without this name the store can be saved again, so the next error can only come from the
  // missing folder.
  reg.DeleteValue(kUser, "K", "bad\nname");
  EXPECT_THROW(reg.SaveRegFile(Path("missing-folder/out.reg")), WriteError);
}

}  // namespace
}  // namespace platform
