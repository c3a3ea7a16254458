/*
 * Runs the uninstall page for one kind. On opening it reads the installation folder, and Prepare
 * sets up the controls for that kind. Each press of Next with something ticked runs the removal
 * plan phase by phase under a progress window, clears first_run_ and prepares again, so only what
 * is still installed stays on offer. Finish writes the closing text, relabels Next and clears
 * active_, after which Next or the close box ends the page with kCancel. Check boxes and message
 * texts are bound to fields, and UpdateData(false) follows each field change so the controls show
 * it.
 */
#include "uninstaller/uninstall_page.h"

#include <memory>

#include "platform/ui/page_runner.h"
#include "uninstaller/inventory.h"
#include "uninstaller/page_templates.h"
#include "uninstaller/removal_steps.h"

namespace quarnix::uninstaller {
namespace {

// Shown when a run leaves nothing more to offer, and above the remaining boxes after a run that
// leaves some.
constexpr char kSuccess[] = "Successfully uninstalled!";

}  // namespace

// packages_[0] and [1] belong to the two package boxes and components_[i] to kComponentBoxIds[i];
// Run and AnythingTicked rely on this index order.
UninstallPage::UninstallPage(UninstallKind kind) : Page(UninstallTemplate()), kind_(kind) {
  BindCheck(kIdOxbrin, &packages_[0]);
  BindCheck(kIdPellmora, &packages_[1]);
  for (int i = 0; i < kComponentCount; ++i) BindCheck(kComponentBoxIds[i], &components_[i]);
  BindText(kIdMessageBox, &message_box_);
  BindText(kIdMessageLine, &message_line_);
}

const std::string& UninstallPage::final_text() const {
  return kind_ == UninstallKind::kComponents ? message_line_ : message_box_;
}

void UninstallPage::OnOpen() {
  // Reset on each opening, so the page again offers work and uses its first-run texts.
  active_ = 1;
  first_run_ = 1;
  const Installation installation = ReadInstallation();
  folder_ = installation.folder;
  found_ = installation.found;
  Prepare();
}

void UninstallPage::Finish(const std::string& text) {
  (kind_ == UninstallKind::kComponents ? message_line_ : message_box_) = text;
  UpdateData(false);
  control(kIdNext).text = "Finish";
  // From here on Next and the close box end the page instead of running a plan.
  active_ = 0;
}

void UninstallPage::Prepare() {
  // A found installation with an empty folder counts as unusable: the package and component kinds
  // then disable every box and finish at once.
  const bool usable = found_ && !folder_.empty();
  switch (kind_) {
    case UninstallKind::kComplete:
      control(kIdMessageBox).visible = true;
      if (!found_) {
        Finish("Unable to find any installation for Quarnix.");
      } else if (first_run_ != 0) {
        message_box_ = "Please be sure as this will perform complete uninstall of Quarnix from path \"" +
                       folder_ + "\".";
        UpdateData(false);
      } else {
        Finish(kSuccess);
      }
      return;
    case UninstallKind::kComponents: {
      // Ticks are cleared before every listing, so an item removed by a run cannot stay selected
      // for the next one.
      components_.fill(0);
      for (int id : kComponentBoxIds) control(id).visible = true;
      if (first_run_ == 0) {
        control(kIdMessageLine).visible = true;
        message_line_ = kSuccess;
      }
      UpdateData(false);
      bool waiting = false;
      if (usable) {
        const ComponentInventory inventory = FindInstalledComponents();
        for (int i = 0; i < kComponentCount; ++i) {
          // Only components the inventory reports as installed can be ticked.
          control(kComponentBoxIds[i]).enabled = inventory.installed[i];
        }
        if (!inventory.error.empty()) {
          // An inventory error is posted as a message with no icon, and the listing still goes on
          // with what was found.
          Post({"", inventory.error, platform::ui::MessageIcon::kNone, false});
        }
        waiting = !inventory.nothing_found;
      } else {
        for (int id : kComponentBoxIds) control(id).enabled = false;
      }
      // The page waits for a choice unless the inventory found nothing or the folder is unusable.
      if (waiting) return;
      control(kIdMessageLine).visible = true;
      // With nothing found on the first prepare the text says no installation exists; after a run
      // it is kSuccess.
      Finish(first_run_ != 0 ? "Unable to find any installation for Quarnix components." : kSuccess);
      return;
    }
    case UninstallKind::kPackages: {
      packages_.fill(0);
      control(kIdOxbrin).visible = true;
      control(kIdPellmora).visible = true;
      if (first_run_ == 0) {
        control(kIdMessageBox).visible = true;
        message_box_ = kSuccess;
      }
      UpdateData(false);
      bool waiting = false;
      if (usable) {
        const PackageInventory inventory = FindInstalledPackages();
        if (!inventory.oxbrin) control(kIdOxbrin).enabled = false;
        if (!inventory.pellmora) control(kIdPellmora).enabled = false;
        // The page waits whenever at least one of the two packages is installed.
        waiting = inventory.oxbrin || inventory.pellmora;
      } else {
        control(kIdOxbrin).enabled = false;
        control(kIdPellmora).enabled = false;
      }
      if (waiting) return;
      control(kIdMessageBox).visible = true;
      Finish(first_run_ != 0 ? "Unable to find any installation for Quarnix packages." : kSuccess);
      return;
    }
  }
}

bool UninstallPage::AnythingTicked() const {
  // The complete kind has no boxes, so Next always runs it.
  if (kind_ == UninstallKind::kComplete) return true;
  if (kind_ == UninstallKind::kPackages) return packages_[0] != 0 || packages_[1] != 0;
  for (int tick : components_) {
    if (tick != 0) return true;
  }
  return false;
}

void UninstallPage::OnClick(int id) {
  if (id == kIdBack) {
    UpdateData(true);
    End(platform::ui::PageResult::kOk);
    return;
  }
  if (id != kIdNext) return;
  // Once finished, Next closes the page instead of running again.
  if (active_ == 0) {
    End(platform::ui::PageResult::kCancel);
    return;
  }
  // Next with nothing ticked is ignored and the page stays as it is.
  if (!AnythingTicked()) return;
  Run();
  // Cleared before Prepare, so the listing after a run uses the success texts.
  first_run_ = 0;
  Prepare();
}

void UninstallPage::OnCloseBox() {
  // The close box is ignored while the page still has work to offer.
  if (active_ == 0) End(platform::ui::PageResult::kCancel);
}

void UninstallPage::Run() {
  Selection selection;
  selection.oxbrin = packages_[0] != 0;
  selection.pellmora = packages_[1] != 0;
  for (int i = 0; i < kComponentCount; ++i) selection.components[i] = components_[i] != 0;
  RemovalSteps steps(folder_, &runner_);
  UninstallPlans plans(&steps);
  std::unique_ptr<platform::ui::ProgressDisplay> progress =
      runner()->OpenProgress(ProgressTemplate(), *this);
  // Each phase is framed by kStepsAroundPhase steps before and after it, 3332 in all, and its text
  // is set just before its plan runs.
  for (int phase = 0; phase < kPhaseCount; ++phase) {
    for (int i = 0; i < kStepsAroundPhase; ++i) progress->Step();
    progress->SetPhase(kPhaseTexts[phase]);
    plans.RunPhase(kind_, phase, selection);
    for (int i = 0; i < kStepsAroundPhase; ++i) progress->Step();
  }
}

}  // namespace quarnix::uninstaller
