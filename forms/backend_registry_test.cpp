/*
 * Checks that scoped backends nest, each scope putting back the one it found, and that installing
 * nullptr brings back the headless default.
 */
#include "forms/backend.h"

#include <gtest/gtest.h>

#include "forms/headless.h"

namespace forms {
namespace {

TEST(BackendRegistryTest, InstalledBackendsNestAndTheSystemsDefaultComesBackLast) {
  ASSERT_FALSE(BackendInstalled());
  Backend& fallback = CurrentBackend();
  EXPECT_NE(dynamic_cast<HeadlessBackend*>(&fallback), nullptr) << "the default without a toolkit is headless";
  HeadlessBackend outer, inner;
  {
    ScopedBackend outerInstalled(outer);
    {
      ScopedBackend innerInstalled(inner);
      EXPECT_EQ(&CurrentBackend(), &inner);
    }
    EXPECT_EQ(&CurrentBackend(), &outer);
    EXPECT_TRUE(BackendInstalled());
  }
  EXPECT_EQ(&CurrentBackend(), &fallback);
  EXPECT_FALSE(BackendInstalled());
  // SetBackend restores nothing by itself, so the test must clear it before `outer`, a local, goes
  // away.
  SetBackend(&outer);
  EXPECT_EQ(&CurrentBackend(), &outer);
  SetBackend(nullptr);
  EXPECT_EQ(&CurrentBackend(), &fallback);
  EXPECT_FALSE(BackendInstalled());
}

}  // namespace
}  // namespace forms
