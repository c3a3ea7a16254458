// The choice page without its window: the kind of uninstall selected (packages at first).
#pragma once

#include "uninstaller/plans.h"

namespace quarnix::uninstaller {

class ChoicePageModel {
 public:
  UninstallKind kind() const { return kind_; }
  // The radio button of that id selects its kind; other ids change nothing.
  void Click(int id);
  // The radio button that shows the selected kind.
  int SelectedRadio() const;

 private:
  UninstallKind kind_ = UninstallKind::kPackages;
};

}  // namespace quarnix::uninstaller
