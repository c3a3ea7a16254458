/*
 * Holds the page that asks for the two virtual directory names. The edits are bound to two private
 * strings that are reset to the defaults on each open, and Next copies them to the public results
 * only after every check passes, so a rejected Next leaves the results as they were.
 */
#include "setup_helper/virtual_directory_page.h"

#include <utility>

#include "platform/text/text.h"
#include "setup_helper/setup_resources.h"
#include "shared/virtual_directory_name.h"

namespace quarnix::setup {
namespace {

using platform::ui::ControlKind;
using platform::ui::kNoId;

}  // namespace

VirtualDirectoryPage::VirtualDirectoryPage()
    : WizardPage(
          FrameKind::kOtherPage, kVirtualDirectoryBanner, true,
          {{kNoId, ControlKind::kStatic,
            "Setup needs to create virtual directories for Quarnix Sentrel administration pages "
            "and examples, so please enter virtual directories names, setup will create them for "
            "you. If you don't",
            {17, 40, 306, 16}},
           {kNoId, ControlKind::kStatic,
            "want setup to create them then leave it empty and create them yourself. Click Next "
            "to continue.",
            {17, 56, 306, 8}},
           {kNoId, ControlKind::kStatic, "Admin", {17, 85, 20, 8}},
           {kAdminNameEdit, ControlKind::kEdit, "", {89, 83, 103, 12}},
           {kNoId, ControlKind::kStatic, "Examples", {17, 108, 31, 8}},
           {kExamplesNameEdit, ControlKind::kEdit, "", {89, 106, 103, 12}}}) {
  BindText(kAdminNameEdit, &admin_name_);
  BindText(kExamplesNameEdit, &examples_name_);
}

void VirtualDirectoryPage::OnOpenPage() {
  // Reset on every open, discarding anything typed on an earlier showing of this page object.
  admin_name_ = kDefaultAdminName;
  examples_name_ = kDefaultExamplesName;
}

bool VirtualDirectoryPage::OnNext() {
  // The names go to Scripts/vdiradd; what it would refuse is refused here, before setup writes.
  for (const auto& [name, edit] : {std::pair{&admin_name_, kAdminNameEdit},
                                   std::pair{&examples_name_, kExamplesNameEdit}}) {
    // An empty name skips the check, since it means that directory is not created.
    if (name->empty()) continue;
    if (const std::string message = shared::CheckVirtualDirectoryName(*name); !message.empty()) {
      Severe(message, edit);
      return false;
    }
  }
  // One name for both would leave the examples serving in place of the administration pages.
  if (!admin_name_.empty() && platform::EqualsNoCase(admin_name_, examples_name_)) {
    Severe(kSameVirtualDirectoryNames, kExamplesNameEdit);
    return false;
  }
  admin_result = admin_name_;
  examples_result = examples_name_;
  return true;
}

}  // namespace quarnix::setup
