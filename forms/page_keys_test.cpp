/*
 * Checks page changing in two halves. The first test feeds key strokes to PageStepOfKey alone; the
 * others hand steps straight to a form's UserPageKey and read the active page back, with no key
 * events or backend calls of their own.
 */
#include "forms/page_keys.h"

#include <gtest/gtest.h>

#include <optional>

#include "forms/controls.h"

namespace forms {
namespace {

TEST(PageKeys, CtrlWithTabOrPageDownOrPageUpStepsAndNothingElseDoes) {
  // The stroke's braces hold key, ctrl and shift in that order, so {Tab, true, true} is
  // Ctrl+Shift+Tab.
  const struct {
    const char* name;
    KeyStroke stroke;
    std::optional<PageStep> step;
  } cases[] = {
      {"Ctrl+Tab", {KeyName::Tab, true, false}, PageStep::Next},
      {"Ctrl+Shift+Tab", {KeyName::Tab, true, true}, PageStep::Previous},
      {"Ctrl+PgDn", {KeyName::PageDown, true, false}, PageStep::Next},
      {"Ctrl+PgUp", {KeyName::PageUp, true, false}, PageStep::Previous},
      {"Tab moves the focus", {KeyName::Tab, false, false}, std::nullopt},
      {"Shift+Tab moves the focus back", {KeyName::Tab, false, true}, std::nullopt},
      {"PgDn alone is the focused control's", {KeyName::PageDown, false, false}, std::nullopt},
      {"another key with Ctrl", {KeyName::Other, true, false}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PageStepOfKey(c.stroke), c.step) << c.name;
}

// A form whose page control sits inside a group box after other controls, as in a dialog
// whose pages are not its first child.
struct PagedForm {
  TForm form{"Paged", {0, 0, 300, 200}};
  TCheckBox* box = TControl::Make<TCheckBox>(form, "Box", TBounds{8, 8, 100, 17});
  TGroupBox* group = TControl::Make<TGroupBox>(form, "Group", TBounds{8, 30, 280, 160});
  // Made on the group box, not on the form, so UserPageKey has to look deeper than the form's
  // direct children. It must stay below group, since members are initialised in the order they are
  // declared.
  TPageControl* pages = TControl::Make<TPageControl>(*group, "Pages", TBounds{4, 4, 270, 150});
  PagedForm() {
    for (const char* name : {"First", "Second", "Third"}) TControl::Make<TTabSheet>(*pages, name, TBounds{});
  }
};

TEST(PageKeys, AFormStepsItsPagesAroundBothEnds) {
  PagedForm f;
  // In order: each row starts on the page the row before left.
  const struct {
    const char* name;
    PageStep step;
    int active;
  } cases[] = {
      {"next from the first", PageStep::Next, 1},
      {"next to the last", PageStep::Next, 2},
      {"next from the last wraps to the first", PageStep::Next, 0},
      {"previous from the first wraps to the last", PageStep::Previous, 2},
      {"previous", PageStep::Previous, 1},
  };
  // The form is shared by the rows, so the active index runs 0, 1, 2, 0, 2, 1, and moving a row
  // changes what the later ones must expect.
  for (const auto& c : cases) {
    EXPECT_TRUE(f.form.UserPageKey(c.step)) << c.name;
    EXPECT_EQ(f.pages->ActivePageIndex(), c.active) << c.name;
  }
}

TEST(PageKeys, AFormWithoutPagesToChangeLeavesTheKeyToTheBackend) {
  TForm bare{"Bare", {0, 0, 100, 100}};
  TControl::Make<TCheckBox>(bare, "Box", TBounds{8, 8, 80, 17});
  EXPECT_FALSE(bare.UserPageKey(PageStep::Next)) << "no page control";

  PagedForm disabled;
  disabled.pages->SetEnabled(false);
  EXPECT_FALSE(disabled.form.UserPageKey(PageStep::Next)) << "a disabled page control";
  // A refused key must also leave the page where it was.
  EXPECT_EQ(disabled.pages->ActivePageIndex(), 0);

  // With one page, a wrapping step would end where it began, so the form reports the key as
  // unused.
  TForm single{"Single", {0, 0, 100, 100}};
  auto* pages = TControl::Make<TPageControl>(single, "Pages", TBounds{});
  TControl::Make<TTabSheet>(*pages, "Only", TBounds{});
  EXPECT_FALSE(single.UserPageKey(PageStep::Previous)) << "one page only";
}

}  // namespace
}  // namespace forms
