// The choice page (dialog 102): what kind of uninstall, packages at first. Next shows the
// uninstall page of that kind; when that page ends the program (Finish, or its close box after
// finishing) this page ends too, and Back from it returns here with the kind still selected.
#pragma once

#include "platform/ui/page.h"

namespace quarnix::uninstaller {

class ChoicePage : public platform::ui::Page {
 public:
  ChoicePage();
  int kind() const { return kind_; }

 protected:
  void OnOpen() override { kind_ = 0; }
  void OnClick(int id) override;
  void OnCloseBox() override { End(platform::ui::PageResult::kCancel); }
  void OnEscape() override { End(platform::ui::PageResult::kCancel); }

 private:
  int kind_ = 0;
};

}  // namespace quarnix::uninstaller
