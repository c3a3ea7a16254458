// The uninstaller's three windows as dialog templates (ids, texts and positions in dialog
// units), its pictures, and the ids the pages act on.
#pragma once

#include "platform/ui/dialog_template.h"

namespace quarnix::uninstaller {

using platform::ui::kNoId;

inline constexpr int kIdNext = 1001;  // "Next >"; "Uninstall >" that becomes "Finish"
inline constexpr int kIdCancel = 1002;
inline constexpr int kIdBack = 1009;
inline constexpr int kIdPackagesRadio = 1000;
inline constexpr int kIdComponentsRadio = 1003;
inline constexpr int kIdCompleteRadio = 1020;
inline constexpr int kIdOxbrin = 1006;
inline constexpr int kIdPellmora = 1007;
inline constexpr int kIdMessageBox = 1014;
inline constexpr int kIdMessageLine = 1032;

// The component check boxes, in the order of kComponents.
inline constexpr int kComponentBoxIds[] = {1012, 1021, 1022, 1027, 1024, 1025,
                                           1028, 1029, 1026, 1030, 1031, 1023};

// Pictures of the program's own.
inline constexpr int kIconProgram = 128;
inline constexpr int kIconComplete = 137;
inline constexpr int kIconPackages = 138;
inline constexpr int kIconComponents = 139;
inline constexpr int kBannerBitmap = 130;

platform::ui::DialogTemplate ChoiceTemplate();     // dialog 102
platform::ui::DialogTemplate UninstallTemplate();  // dialog 131
platform::ui::DialogTemplate ProgressTemplate();   // dialog 104

// The banner and the icons; an empty picture for other ids.
platform::ui::Bitmap LoadUninstallerResource(platform::ui::ResourceKind kind, int id);

}  // namespace quarnix::uninstaller
