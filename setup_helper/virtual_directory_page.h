// VirtualDirectoryPage (dialog 2018): the names of the two virtual directories, for the
// administration pages and for the examples. Next accepts names Scripts/vdiradd takes, two
// different ones, and hands both back as they are: an empty name means the installer must not
// create that directory.
#pragma once

#include <string>

#include "setup_helper/wizard_page.h"

namespace quarnix::setup {

inline constexpr int kAdminNameEdit = 2051;
inline constexpr int kExamplesNameEdit = 2052;
inline constexpr const char* kDefaultAdminName = "QuarnixAdmin";
inline constexpr const char* kDefaultExamplesName = "QuarnixExamples";
inline constexpr const char* kSameVirtualDirectoryNames =
    "The administration pages and the examples need two different virtual directory names.";

class VirtualDirectoryPage : public WizardPage {
 public:
  VirtualDirectoryPage();

  // Written by Next.
  std::string admin_result;
  std::string examples_result;

 protected:
  void OnOpenPage() override;
  bool OnNext() override;

 private:
  std::string admin_name_;
  std::string examples_name_;
};

}  // namespace quarnix::setup
