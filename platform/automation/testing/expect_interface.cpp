/*
 * Compares an object's type information with a hand-written expectation. It checks the interface
 * fields, then each member in slot order, and finally that each member's name, spelled in lower
 * case, resolves to its DISPID.
 */
#include "platform/automation/testing/expect_interface.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace quarnix::automation {

void ExpectInterface(IDispatch* object, const ExpectedInterface& expected) {
  SCOPED_TRACE(expected.name);
  const InterfaceInfo* info = nullptr;
  ASSERT_EQ(object->GetTypeInfo(&info), S_OK);
  EXPECT_EQ(info->name, expected.name);
  EXPECT_EQ(info->iid, expected.iid);
  EXPECT_EQ(info->help, expected.help);
  // A size mismatch ends the check, because the loop indexes both lists by the same position.
  ASSERT_EQ(info->members.size(), expected.members.size());
  for (size_t i = 0; i < expected.members.size(); ++i) {
    const ExpectedMember& want = expected.members[i];
    const MemberInfo& got = info->members[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.dispid, want.dispid);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(std::vector<VarType>(got.signature.params.begin(), got.signature.params.end()),
              want.params);
    EXPECT_EQ(got.signature.result, want.result);
    EXPECT_EQ(got.help, want.help);
    DISPID dispid = 0;
    std::u16string lower;
    // Lower-casing the expected name tests that GetIDsOfNames matches names in any letter case.
    for (const char c : std::string_view(want.name)) lower += static_cast<char16_t>(std::tolower(c));
    EXPECT_EQ(object->GetIDsOfNames(lower, &dispid), S_OK);
    EXPECT_EQ(dispid, want.dispid);
  }
}

}  // namespace quarnix::automation
