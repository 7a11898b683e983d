/*
 * Exercises MemoryRegistry through both of its sides: values are mostly placed by root and path,
 * then read or changed through handles, and the stored bytes are checked afterwards. Each
 * MemoryRegistry test builds its own registry, so no keys, handles or pending failures pass
 * between them. The last test alone touches the shared registry, and only compares its address.
 */
#include "platform/registry/memory_registry.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

constexpr auto kUser = RegistryRoot::CurrentUser;
constexpr auto kMachine = RegistryRoot::LocalMachine;

// Returns all stored bytes, including terminating and embedded zeros, so expected strings must
// spell those out with an explicit length.
std::string Bytes(const MemoryRegistry::Value& v) { return std::string(v.data.begin(), v.data.end()); }

TEST(MemoryRegistry, KeysAndNamesMatchWithoutRegardToCase) {
  MemoryRegistry reg;
  reg.SetString(kUser, "Software\\Borland\\Delphi\\5.0\\Library", "Search Path", "A;B");
  RegKey key = 0;
  // Differs from the stored path in letter case and by a trailing backslash; both vanish when the
  // id is made.
  ASSERT_EQ(reg.OpenKey(kUser, "SOFTWARE\\borland\\DELPHI\\5.0\\library\\", kKeyAllAccess, &key),
            kRegSuccess);
  std::uint32_t type = 0, size = 0;
  EXPECT_EQ(reg.QueryValue(key, "SEARCH PATH", &type, nullptr, &size), kRegSuccess);
  EXPECT_EQ(type, kRegSz);
  // Three characters and the terminating zero that SetString adds.
  EXPECT_EQ(size, 4u);
  // A second spelling replaces the data but keeps the name as first written.
  EXPECT_EQ(reg.SetValue(key, "search path", kRegExpandSz,
                         reinterpret_cast<const unsigned char*>("C"), 1), kRegSuccess);
  EXPECT_EQ(reg.CloseKey(key), kRegSuccess);
  const auto value = reg.GetValue(kUser, "software\\borland\\delphi\\5.0\\library", "Search Path");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->type, kRegExpandSz);
  // SetValue through a handle stores exactly the given size, here one byte, and adds no zero.
  EXPECT_EQ(Bytes(*value), "C");
}

TEST(MemoryRegistry, PathsIgnoreEmptyPartsAndCreateTheirAncestors) {
  MemoryRegistry reg;
  reg.CreateKey(kUser, "Software\\Borland\\Delphi\\5.0\\Library");
  EXPECT_TRUE(reg.HasKey(kUser, "Software\\Borland"));
  EXPECT_TRUE(reg.HasKey(kUser, "Software\\Borland\\Delphi\\\\5.0\\Library\\"));
  // The root is part of the key's id, so the same path under the other root is a different key.
  EXPECT_FALSE(reg.HasKey(kMachine, "Software\\Borland"));
  EXPECT_FALSE(reg.HasKey(kUser, "Software\\Borland\\Delphi\\4.0"));
  RegKey key = 0;
  EXPECT_EQ(reg.OpenKey(kUser, "Software\\Borland\\Delphi\\4.0\\Library\\", kKeyAllAccess, &key),
            kRegFileNotFound);
  EXPECT_FALSE(reg.HasKey(kUser, "Software\\Borland\\Delphi\\4.0"));  // opening creates nothing
  // A failed open must register no handle, or callers that rightly skip CloseKey would appear to
  // leak one.
  EXPECT_EQ(reg.OpenKeyCount(), 0u);
}

TEST(MemoryRegistry, QueryReportsSizeThenFillsAnExactBuffer) {
  MemoryRegistry reg;
  // The explicit length keeps the zero in the middle; from the literal alone the string would end
  // after "a".
  reg.SetValue(kUser, "K", "V", kRegBinary, std::string("a\0b", 3));
  RegKey key = 0;
  ASSERT_EQ(reg.OpenKey(kUser, "K", kKeyRead, &key), kRegSuccess);
  std::uint32_t type = 0, size = 0;
  ASSERT_EQ(reg.QueryValue(key, "V", &type, nullptr, &size), kRegSuccess);
  EXPECT_EQ(size, 3u);

  unsigned char small[2] = {};
  std::uint32_t smallSize = sizeof small;
  // Two bytes cannot hold three, so the call copies nothing and reports the needed size in
  // `smallSize`.
  EXPECT_EQ(reg.QueryValue(key, "V", &type, small, &smallSize), kRegMoreData);
  EXPECT_EQ(smallSize, 3u);

  unsigned char data[3] = {};
  // `size` is still 3 from the size-only query, because the short attempt used its own variable. A
  // buffer of exactly the needed size is enough.
  ASSERT_EQ(reg.QueryValue(key, "V", &type, data, &size), kRegSuccess);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), std::string("a\0b", 3));
  EXPECT_EQ(type, kRegBinary);

  EXPECT_EQ(reg.QueryValue(key, "Missing", &type, nullptr, &size), kRegFileNotFound);
  EXPECT_EQ(reg.CloseKey(key), kRegSuccess);
  EXPECT_EQ(reg.QueryValue(key, "V", &type, nullptr, &size), kRegInvalidHandle);
  EXPECT_EQ(reg.CloseKey(key), kRegInvalidHandle);
}

TEST(MemoryRegistry, EmptySubKeyOpensTheRoot) {
  MemoryRegistry reg;
  RegKey key = 0;
  // Succeeds in an empty registry, where opening a named key would return kRegFileNotFound.
  ASSERT_EQ(reg.OpenKey(kMachine, "", kKeyRead, &key), kRegSuccess);
  // The empty string is an ordinary value name here, and size 2 covers "x" and its zero.
  EXPECT_EQ(reg.SetValue(key, "", kRegSz, reinterpret_cast<const unsigned char*>("x"), 2),
            kRegSuccess);
  // A lone backslash normalizes to the empty path, so it names the same root key.
  EXPECT_TRUE(reg.GetValue(kMachine, "\\", ""));
  reg.CloseKey(key);
}

TEST(MemoryRegistry, DeleteValueAndClear) {
  MemoryRegistry reg;
  reg.SetString(kUser, "K", "A", "1");
  reg.SetString(kUser, "K", "B", "2");
  EXPECT_TRUE(reg.DeleteValue(kUser, "k", "a"));
  EXPECT_FALSE(reg.DeleteValue(kUser, "k", "a"));
  // A missing key gives false just as a missing value does, and is not created by the attempt.
  EXPECT_FALSE(reg.DeleteValue(kUser, "Other", "B"));
  EXPECT_FALSE(reg.GetValue(kUser, "K", "A"));
  EXPECT_TRUE(reg.GetValue(kUser, "K", "B"));

  RegKey key = 0;
  ASSERT_EQ(reg.OpenKey(kUser, "K", kKeyRead, &key), kRegSuccess);
  reg.Clear();
  EXPECT_FALSE(reg.HasKey(kUser, "K"));
  std::uint32_t size = 0;
  // The handle is still registered, but the key id it holds no longer leads to an entry.
  EXPECT_EQ(reg.QueryValue(key, "B", nullptr, nullptr, &size), kRegInvalidHandle);
  reg.CloseKey(key);
}

TEST(MemoryRegistry, InjectedFailuresHitOnlyTheNextCall) {
  MemoryRegistry reg;
  reg.SetString(kUser, "K", "V", "old");
  RegKey key = 0;
  reg.FailNextOpenKey(kRegAccessDenied);
  EXPECT_EQ(reg.OpenKey(kUser, "K", kKeyAllAccess, &key), kRegAccessDenied);
  // The same call now succeeds, which shows that the failure was used up by the first one.
  ASSERT_EQ(reg.OpenKey(kUser, "K", kKeyAllAccess, &key), kRegSuccess);

  const unsigned char text[] = "new";
  reg.FailNextSetValue(kRegAccessDenied);
  // sizeof counts the literal's terminating zero, so 4 bytes are offered for "new".
  EXPECT_EQ(reg.SetValue(key, "V", kRegSz, text, sizeof text), kRegAccessDenied);
  EXPECT_EQ(Bytes(*reg.GetValue(kUser, "K", "V")), std::string("old\0", 4));
  EXPECT_EQ(reg.SetValue(key, "V", kRegSz, text, sizeof text), kRegSuccess);
  EXPECT_EQ(Bytes(*reg.GetValue(kUser, "K", "V")), std::string("new\0", 4));
  reg.CloseKey(key);
}

TEST(MemoryRegistry, ValueGrowsBetweenTheTwoQueries) {
  MemoryRegistry reg;
  reg.SetString(kUser, "K", "V", "A;B");
  RegKey key = 0;
  ASSERT_EQ(reg.OpenKey(kUser, "K", kKeyRead, &key), kRegSuccess);
  // Takes effect only after a size-only query has reported its length, so the order of the calls
  // below matters.
  reg.GrowAfterNextSizeQuery(";C");
  std::uint32_t type = 0, size = 0;
  ASSERT_EQ(reg.QueryValue(key, "V", &type, nullptr, &size), kRegSuccess);
  EXPECT_EQ(size, 4u);
  std::string buffer(size, '\0');
  // The buffer has the 4 bytes reported before the growth, while the value now has 6, as a caller
  // would see if another program wrote in between.
  EXPECT_EQ(reg.QueryValue(key, "V", &type, reinterpret_cast<unsigned char*>(buffer.data()), &size),
            kRegMoreData);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(Bytes(*reg.GetValue(kUser, "K", "V")), std::string("A;B;C\0", 6));
  reg.CloseKey(key);
}

TEST(SharedMemoryRegistry, IsTheSystemRegistry) {
  // Both functions must return one object, so that keys filled in through SharedMemoryRegistry are
  // seen by code that uses SystemRegistry.
  EXPECT_EQ(&SystemRegistry(), static_cast<Registry*>(&SharedMemoryRegistry()));
}

}  // namespace
}  // namespace platform
