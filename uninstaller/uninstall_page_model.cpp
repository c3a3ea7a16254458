/*
 * Holds the uninstall page's state with no window behind it. The constructor reads the
 * installation, and Prepare sets each box's shown, enabled and ticked flags, the message texts and
 * the Next text for the page's kind. The view reads this state and forwards actions: Click flips a
 * tick, while PressNext runs the plan through a ProgressView, clears first_run_ and prepares
 * again. Finish marks the page done, so a later Next or close ends the program. An inventory error
 * waits in alert_ until TakeAlert hands it over.
 */
#include "uninstaller/uninstall_page_model.h"

#include <utility>

#include "uninstaller/inventory.h"
#include "uninstaller/page_layouts.h"
#include "uninstaller/removal_steps.h"

namespace quarnix::uninstaller {
namespace {

constexpr char kSuccess[] = "Successfully uninstalled!";

// Returned by Box for an id that matches no check box: hidden, enabled and unticked, so callers
// need no null check.
const BoxState kNoBox{};

}  // namespace

UninstallPageModel::UninstallPageModel(UninstallKind kind) : kind_(kind) {
  const Installation installation = ReadInstallation();
  folder_ = installation.folder;
  found_ = installation.found;
  Prepare();
}

BoxState* UninstallPageModel::FindBox(int id) {
  if (id == kIdOxbrin) return &packages_[0];
  if (id == kIdPellmora) return &packages_[1];
  for (int i = 0; i < kComponentCount; ++i) {
    if (kComponentBoxIds[i] == id) return &components_[i];
  }
  return nullptr;
}

const BoxState& UninstallPageModel::Box(int id) const {
  // FindBox only looks up a pointer, so the const Box reuses it and hands the result back
  // read-only.
  const BoxState* box = const_cast<UninstallPageModel*>(this)->FindBox(id);
  return box != nullptr ? *box : kNoBox;
}

// The alert is emptied as it is taken, so it shows once until Prepare sets another.
std::string UninstallPageModel::TakeAlert() { return std::exchange(alert_, std::string()); }

void UninstallPageModel::Finish(const std::string& text) {
  if (kind_ == UninstallKind::kComponents) {
    message_line_ = text;
  } else {
    message_box_ = text;
  }
  // The Next button now reads "Finish", and PressNext and PressClose return kEnd.
  next_text_ = "Finish";
  active_ = false;
}

void UninstallPageModel::Prepare() {
  // A found installation with an empty folder still leaves every box disabled and finishes the
  // page.
  const bool usable = found_ && !folder_.empty();
  switch (kind_) {
    case UninstallKind::kComplete:
      message_box_shown_ = true;
      if (!found_) {
        Finish("Unable to find any installation for Quarnix.");
      } else if (first_run_) {
        message_box_ = "Please be sure as this will perform complete uninstall of Quarnix from path \"" +
                       folder_ + "\".";
      } else {
        Finish(kSuccess);
      }
      return;
    case UninstallKind::kComponents: {
      // Every box is reset to shown, enabled and unticked before the inventory narrows it, so no
      // tick survives into the next run.
      for (BoxState& box : components_) box = {true, true, false};
      if (!first_run_) {
        message_line_shown_ = true;
        message_line_ = kSuccess;
      }
      bool waiting = false;
      if (usable) {
        const ComponentInventory inventory = FindInstalledComponents();
        for (int i = 0; i < kComponentCount; ++i) components_[i].enabled = inventory.installed[i];
        // Replaces any earlier alert, clearing it when the inventory reports no error.
        alert_ = inventory.error;
        waiting = !inventory.nothing_found;
      } else {
        for (BoxState& box : components_) box.enabled = false;
      }
      // Waiting keeps the page active for the user's choice; otherwise it finishes with a
      // not-found or success text.
      if (waiting) return;
      message_line_shown_ = true;
      Finish(first_run_ ? "Unable to find any installation for Quarnix components." : kSuccess);
      return;
    }
    case UninstallKind::kPackages: {
      for (BoxState& box : packages_) box = {true, true, false};
      if (!first_run_) {
        message_box_shown_ = true;
        message_box_ = kSuccess;
      }
      bool waiting = false;
      if (usable) {
        const PackageInventory inventory = FindInstalledPackages();
        packages_[0].enabled = inventory.oxbrin;
        packages_[1].enabled = inventory.pellmora;
        waiting = inventory.oxbrin || inventory.pellmora;
      } else {
        for (BoxState& box : packages_) box.enabled = false;
      }
      if (waiting) return;
      message_box_shown_ = true;
      Finish(first_run_ ? "Unable to find any installation for Quarnix packages." : kSuccess);
      return;
    }
  }
}

void UninstallPageModel::Click(int id) {
  // Ids that match no check box are ignored; the box's enabled flag is not checked here.
  if (BoxState* box = FindBox(id)) box->ticked = !box->ticked;
}

bool UninstallPageModel::AnythingTicked() const {
  if (kind_ == UninstallKind::kComplete) return true;
  if (kind_ == UninstallKind::kPackages) return packages_[0].ticked || packages_[1].ticked;
  for (const BoxState& box : components_) {
    if (box.ticked) return true;
  }
  return false;
}

PageResult UninstallPageModel::PressNext(ProgressView* progress) {
  if (!active_) return PageResult::kEnd;
  // Nothing ticked leaves the page unchanged.
  if (!AnythingTicked()) return PageResult::kStay;
  Run(progress);
  first_run_ = false;
  Prepare();
  return PageResult::kStay;
}

void UninstallPageModel::Run(ProgressView* view) {
  Selection selection;
  selection.oxbrin = packages_[0].ticked;
  selection.pellmora = packages_[1].ticked;
  for (int i = 0; i < kComponentCount; ++i) selection.components[i] = components_[i].ticked;
  RemovalSteps steps(folder_, &runner_);
  UninstallPlans plans(&steps);
  ProgressModel progress;
  view->Open(progress);
  // Each step first lets the view handle pending events so the windows stay responsive, and the
  // view is redrawn only when Step returns true.
  const auto step_around = [&] {
    for (int i = 0; i < kStepsAroundPhase; ++i) {
      view->DispatchPending();
      if (progress.Step()) view->Update(progress);
    }
  };
  for (int phase = 0; phase < kPhaseCount; ++phase) {
    step_around();
    progress.SetPhaseText(kPhaseTexts[phase]);
    // Drawn at once, so the phase text shows while the plan's commands run.
    view->Update(progress);
    plans.RunPhase(kind_, phase, selection);
    step_around();
  }
  // Closed after the last phase, before first_run_ is cleared and the page prepared again.
  view->Close();
}

}  // namespace quarnix::uninstaller
