/*
 * Checks the text functions behind a run on plain strings, without a registry. The tests follow
 * the path of the data: arguments become a job, its version gives the key and the value name, the
 * value's bytes become text, and the operation turns that text into a new one or into nullopt for
 * no write. The last test joins both operations by feeding the result of "+" to "-".
 */
#include "tools/libpath/search_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace libpath {
namespace {

using Args = std::vector<std::string>;

TEST(ParseJob, FolderVersionAndOperation) {
  const struct {
    const char* name;
    Args args;
    // nullopt stands for no bar after the program's name. Once there is a bar there is a job, even
    // with words missing: {"p", "a", "|"} gives the folder "a" and two empty fields.
    std::optional<Job> expected;
  } cases[] = {
      {"words joined by one blank", {"libpath", "D:\\My", "Lib", "|", "5.0", "+"}, Job{"D:\\My Lib", "5.0", "+"}},
      {"first bar separates", {"p", "a", "|", "|", "-"}, Job{"a", "|", "-"}},
      {"bar glued to a word is a word", {"p", "a|", "b", "|", "4.0", "-"}, Job{"a| b", "4.0", "-"}},
      {"further arguments ignored", {"p", "a", "|", "5.0", "+", "x", "|"}, Job{"a", "5.0", "+"}},
      {"empty folder", {"p", "|", "5.0", "+"}, Job{"", "5.0", "+"}},
      {"missing operation", {"p", "a", "|", "5.0"}, Job{"a", "5.0", ""}},
      {"missing version", {"p", "a", "|"}, Job{"a", "", ""}},
      {"no separator", {"p", "a", "5.0", "+"}, std::nullopt},
      {"program name only", {"p"}, std::nullopt},
      {"program name is never the separator", {"|", "a"}, std::nullopt},
      {"nothing", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<Job> job = ParseJob(c.args);
    // Stops when just one side holds a job. Past this line an empty `job` means both are empty, so
    // the case is done.
    ASSERT_EQ(job.has_value(), c.expected.has_value()) << c.name;
    if (!job) continue;
    EXPECT_EQ(job->folder, c.expected->folder) << c.name;
    EXPECT_EQ(job->version, c.expected->version) << c.name;
    EXPECT_EQ(job->operation, c.expected->operation) << c.name;
  }
}

TEST(LibraryKey, VersionGoesInAsItStands) {
  EXPECT_EQ(LibraryKey("5.0"), "Software\\Borland\\Delphi\\5.0\\Library\\");
  // ParseJob leaves the version empty when nothing follows the bar; the key then gets two
  // backslashes in a row instead of being refused.
  EXPECT_EQ(LibraryKey(""), "Software\\Borland\\Delphi\\\\Library\\");
  EXPECT_EQ(LibraryKey(" 4.0"), "Software\\Borland\\Delphi\\ 4.0\\Library\\");
}

TEST(SearchPathValueName, OnlyExactly30SelectsTheOldName) {
  EXPECT_EQ(SearchPathValueName("3.0"), "SearchPath");
  for (const char* version : {"3", "3.00", "4.0", "5.0", "", "3.0 "}) {
    EXPECT_EQ(SearchPathValueName(version), "Search Path") << version;
  }
}

TEST(SearchPathText, DropsTheTerminatorAndKeepsEveryByteOfText) {
  auto text = [](std::string bytes) {
    return SearchPathText(std::vector<unsigned char>(bytes.begin(), bytes.end()));
  };
  // The length is passed because a string built from the bare literal would stop at its first
  // zero.
  EXPECT_EQ(text(std::string("A;B\0", 4)), "A;B");
  EXPECT_EQ(text("A;B"), "A;B");  // written without a terminator by another program
  EXPECT_EQ(text(std::string("A;B\0\0", 5)), "A;B");
  EXPECT_EQ(text(std::string("\0", 1)), "");
  EXPECT_EQ(text(""), "");
  // Only zeros at the end go: the size drops from 4 to 3, "B" stops the loop, and the inner zero
  // stays.
  EXPECT_EQ(text(std::string("A\0B\0", 4)), std::string("A\0B", 3));
}

// Removing "B" from "A;B;C" finds offset 2 and length 1, and erases 2 bytes from offset 1, the
// separator in front included. "B;C\" in "A;b\;c;D" matches the second and third entries: offset
// 2, length 4, so 5 bytes go and "A;D" is left. For the lone entry "B" the erased length is capped
// at 1, as no separator follows.
TEST(ChangeSearchPath, AddAndRemoveWholeEntries) {
  // Not the same as an empty text: removing "B" from "B" gives "", which is still to be written.
  const std::nullopt_t kNoWrite = std::nullopt;
  const struct {
    const char* name;
    const char* text;
    // In the 1252 cases 0xE4 matches 0xC4, its upper case 0x20 lower. 0xF7 and 0xD7 are just as
    // far apart, but 0xF7 is left out of the pairing, so that folder is appended.
    const char* folder;
    const char* operation;
    std::optional<std::string> expected;
  } cases[] = {
      {"add appends", "A;B", "C", "+", "A;B;C"},
      {"add to empty text keeps the separator", "", "C", "+", ";C"},
      {"add after a trailing separator", "A;B;", "C", "+", "A;B;;C"},
      {"add when present", "A;C;B", "C", "+", kNoWrite},
      {"add when present first", "C;B", "C", "+", kNoWrite},
      {"add when present last", "A;C", "C", "+", kNoWrite},
      {"add when only a longer entry starts with it", "A;D:\\Lib\\Src", "D:\\Lib", "+", "A;D:\\Lib\\Src;D:\\Lib"},
      {"add when only a longer entry ends with it", "X:\\D:\\Lib", "D:\\Lib", "+", "X:\\D:\\Lib;D:\\Lib"},
      {"add when an entry differs in case", "A;d:\\my lib", "D:\\My Lib", "+", kNoWrite},
      {"add when an entry has a trailing backslash", "A;D:\\My Lib\\", "D:\\My Lib", "+", kNoWrite},
      {"add with a trailing backslash and another case", "A;D:\\My Lib", "d:\\my lib\\\\", "+", kNoWrite},
      // Windows-1252: ä Ä, ø Ø, š Š, œ Œ, ž Ž, ÿ Ÿ.
      {"add when an entry differs in the case of 1252 letters", "A;D:\\\xE4\xF8\x9A\x9C\x9E\xFF", "D:\\\xC4\xD8\x8A\x8C\x8E\x9F", "+", kNoWrite},
      {"division and multiplication signs are no letters", "A;D:\\\xF7", "D:\\\xD7", "+", "A;D:\\\xF7;D:\\\xD7"},
      {"the root keeps its backslash", "A;D:", "D:\\", "+", "A;D:;D:\\"},
      {"slash is not taken for backslash", "A;D:/Lib", "D:\\Lib", "+", "A;D:/Lib;D:\\Lib"},
      {"add empty folder appends a lone separator", "A;B", "", "+", "A;B;"},
      {"add empty folder to empty text", "", "", "+", ";"},
      {"add folder holding separators when present", "A;B;C", "B;C", "+", kNoWrite},
      {"remove middle", "A;B;C", "B", "-", "A;C"},
      {"remove last", "A;B;C", "C", "-", "A;B"},
      {"remove first occurrence only", "A;B;B", "B", "-", "A;B"},
      {"remove first entry with the separator after it", "B;A;C", "B", "-", "A;C"},
      {"remove the only entry", "B", "B", "-", ""},
      {"remove the appended entry of an empty text", ";C", "C", "-", ""},
      {"remove skips a longer entry", "D:\\Lib\\Src;A;D:\\Lib", "D:\\Lib", "-", "D:\\Lib\\Src;A"},
      {"remove leaves a longer entry alone", "A;D:\\Lib\\Src", "D:\\Lib", "-", kNoWrite},
      {"remove takes the entry as it is spelt", "A;d:\\my lib\\;B", "D:\\My Lib", "-", "A;B"},
      {"remove a root", "A;d:\\;B", "D:\\", "-", "A;B"},
      {"remove a root leaves the drive alone", "A;D:;B", "D:\\", "-", kNoWrite},
      {"remove absent", "A;B", "C", "-", kNoWrite},
      {"remove empty folder", "A;;B", "", "-", kNoWrite},
      {"remove folder holding separators", "A;B;C;D", "B;C", "-", "A;D"},
      {"remove folder holding separators in another case", "A;b\\;c;D", "B;C\\", "-", "A;D"},
      {"other operation", "A;B", "C", "x", kNoWrite},
      {"missing operation", "A;B", "C", "", kNoWrite},
      {"operation is exact", "A;B", "C", "++", kNoWrite},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChangeSearchPath(c.text, c.folder, c.operation), c.expected) << c.name;
  }
}

// For "A;B;" the addition gives "A;B;;D:\Lib" with the folder at offset 5; the removal erases 7
// bytes from offset 4, and the trailing separator of the old text survives.
TEST(ChangeSearchPath, RemovingWhatWasAddedGivesBackTheText) {
  // No text here may already name the folder, or "+" would return nullopt. "D:\Lib\Src", "D:/LIB"
  // and "D:" come close but count as other folders.
  for (const char* text : {"", "A", "A;B", "A;B;", ";", "D:\\Lib\\Src", "A;D:/LIB", "A;D:"}) {
    const std::optional<std::string> added = ChangeSearchPath(text, "D:\\Lib", "+");
    ASSERT_TRUE(added) << text;
    EXPECT_EQ(ChangeSearchPath(*added, "D:\\Lib", "-"), text) << text;
  }
}

}  // namespace
}  // namespace libpath
