// The three uninstall plans, each run in three phases (registry entries, files, libraries);
// libraries are deleted only in the last phase, so the first two still find them. A plan never
// stops at a failed step.
#pragma once

#include <array>
#include <string_view>

#include "uninstaller/components.h"
#include "uninstaller/removal_steps.h"

namespace quarnix::uninstaller {

inline constexpr int kPhaseCount = 3;
// The text the progress window shows for each phase.
inline constexpr std::array<std::string_view, kPhaseCount> kPhaseTexts = {
    "Removing Registry Entries", "Removing Files", "Removing DLLs"};

enum class UninstallKind { kPackages = 0, kComponents = 1, kComplete = 2 };

// What the user chose: ticked packages (kind 0) or ticked components (kind 1).
struct Selection {
  bool oxbrin = false;
  bool pellmora = false;
  std::array<bool, kComponentCount> components{};
};

class UninstallPlans {
 public:
  explicit UninstallPlans(RemovalSteps* steps) : steps_(steps) {}

  // One phase (0, 1 or 2) of the plan of the given kind.
  void RunPhase(UninstallKind kind, int phase, const Selection& selection);

  // Oxbrin's part first, then Pellmora's, each for the ticked package only.
  void RunPackagePhase(int phase, bool oxbrin, bool pellmora);
  // The ticked components in the fixed order of kComponents.
  void RunComponentPhase(int phase, const std::array<bool, kComponentCount>& ticked);
  void RunCompletePhase(int phase);

 private:
  void RunOxbrinPhase(int phase);
  void RunPellmoraPhase(int phase);
  // UnregisterAndForget, and for QelSMTP then RemoveMailService.
  void RemoveLibrary(std::string_view name, const std::string& path);

  RemovalSteps* steps_;
};

}  // namespace quarnix::uninstaller
