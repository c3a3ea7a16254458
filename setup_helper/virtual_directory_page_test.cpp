// The virtual directory page's names, checked as Scripts/vdiradd checks them.
#include "setup_helper/virtual_directory_page.h"

#include <gtest/gtest.h>

namespace quarnix::setup {
namespace {

using platform::ui::PageResult;

// One typed pair of names and, when it is refused, a part of the expected message and the edit
// that should get focus.
struct NamesCase {
  const char* name;
  const char* admin;
  const char* examples;
  const char* message_part;  // nullptr: accepted
  int focus;
};

class VirtualDirectoryNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(VirtualDirectoryNames, NextAcceptsOnlyWhatVdiraddTakes) {
  const NamesCase& c = GetParam();
  VirtualDirectoryPage page;
  // Set before Open so OnOpen leaves Back enabled.
  page.back_flag = 1;
  page.Open();
  // Typed after Open, since opening resets both edits to the defaults.
  page.ChangeText(kAdminNameEdit, c.admin);
  page.ChangeText(kExamplesNameEdit, c.examples);
  page.Click(kNextButton);
  if (c.message_part == nullptr) {
    EXPECT_EQ(page.result(), PageResult::kOk);
    EXPECT_EQ(page.admin_result, c.admin);
    EXPECT_EQ(page.examples_result, c.examples);
    EXPECT_TRUE(page.messages().empty());
    return;
  }
  EXPECT_FALSE(page.closed());
  // Results are written only when Next succeeds, so a refused pair leaves admin_result empty.
  EXPECT_EQ(page.admin_result, "");
  ASSERT_EQ(page.messages().size(), 1u);
  EXPECT_EQ(page.messages()[0].title, "Severe");
  // Only part of the message is compared, since the character check's full wording comes from the
  // shared name check.
  EXPECT_NE(page.messages()[0].text.find(c.message_part), std::string::npos)
      << page.messages()[0].text;
  EXPECT_EQ(page.focus(), c.focus);
}

// OneEmpty passes because the same-name check needs a non-empty admin name; SameNameOtherCase
// shows that the comparison ignores case.
INSTANTIATE_TEST_SUITE_P(
    Typed, VirtualDirectoryNames,
    ::testing::Values(
        NamesCase{"Defaults", kDefaultAdminName, kDefaultExamplesName, nullptr, 0},
        NamesCase{"BothEmpty", "", "", nullptr, 0},
        NamesCase{"OneEmpty", "", "Samples", nullptr, 0},
        NamesCase{"BlankInAdmin", "My Admin", "Samples", "\"My Admin\" holds a character",
                  kAdminNameEdit},
        NamesCase{"SlashInExamples", "Admin", "a/b", "\"a/b\" holds a character",
                  kExamplesNameEdit},
        NamesCase{"EqualsSign", "a=b", "Samples", "holds a character", kAdminNameEdit},
        NamesCase{"Bracket", "Admin", "[x]", "holds a character", kExamplesNameEdit},
        NamesCase{"SameName", "Site", "Site", kSameVirtualDirectoryNames, kExamplesNameEdit},
        NamesCase{"SameNameOtherCase", "Site", "SITE", kSameVirtualDirectoryNames,
                  kExamplesNameEdit}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quarnix::setup
