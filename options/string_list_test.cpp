/*
 * Pins down the string list's behaviour: insertion order with duplicates, lookup that folds ASCII
 * letters only, typed index errors, and copies independent of their source. Each test builds its
 * own list through ListOf, so no state is shared.
 */
#include "options/string_list.h"

#include <gtest/gtest.h>

namespace options {
namespace {

TStringList ListOf(std::initializer_list<const char*> items) {
  TStringList list;
  for (const char* item : items) list.Add(item);
  return list;
}

TEST(StringListTest, KeepsInsertionOrderThroughAddPutDelete) {
  TStringList list = ListOf({"b", "a", "c"});
  EXPECT_EQ(list.Add("a"), 3);  // duplicates allowed, no sorting
  list.Put(0, "B");
  // The list is now B, a, c, a; removing index 2 takes out "c" and moves the last "a" down to it.
  list.Delete(2);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Get(0), "B");
  EXPECT_EQ(list.Get(1), "a");
  EXPECT_EQ(list.Get(2), "a");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringListTest, IndexOfIgnoresAsciiCaseOnly) {
  const TStringList list = ListOf({"EConvertError", "Demo.dpr", "\xC4rger", "x"});
  EXPECT_EQ(list.IndexOf("econverterror"), 0);
  EXPECT_EQ(list.IndexOf("DEMO.DPR"), 1);
  EXPECT_EQ(list.IndexOf("\xE4rger"), -1);  // bytes of the ANSI code page are not folded
  // The first byte matches exactly and only the ASCII letters after it are folded.
  EXPECT_EQ(list.IndexOf("\xC4RGER"), 2);
  EXPECT_EQ(list.IndexOf("Demo"), -1);
  EXPECT_EQ(list.IndexOf(""), -1);
}

TEST(StringListTest, IndexOutsideTheListIsATypedErrorNamingIt) {
  TStringList list = ListOf({"a"});
  // With one entry only index 0 is valid: -1 lies below, 1 equals the count, 7 is well beyond.
  for (int bad : {-1, 1, 7}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(list.Get(bad), ListIndexError);
    EXPECT_THROW(list.Put(bad, "x"), ListIndexError);
    EXPECT_THROW(list.Delete(bad), ListIndexError);
  }
  try {
    list.Get(3);
    FAIL();
  } catch (const ListIndexError& error) {
    EXPECT_STREQ(error.what(), "string list index 3 out of bounds (count 1)");
  }
  // The refused calls left the list as it was.
  EXPECT_EQ(list.Count(), 1);
}

TEST(StringListTest, AssignCopiesAndLeavesTheSourceAlone) {
  TStringList target = ListOf({"old"});
  const TStringList source = ListOf({"x", "", "y\r\nz"});
  target.Assign(source);
  ASSERT_EQ(target.Count(), 3);
  EXPECT_EQ(target.Get(2), "y\r\nz");
  target.Add("more");
  EXPECT_EQ(source.Count(), 3);
  // Assigning a list to itself must keep all four entries, the three copied and "more".
  target.Assign(target);
  EXPECT_EQ(target.Count(), 4);
}

}  // namespace
}  // namespace options
