/*
 * Declares the control layouts of the uninstaller's three windows as constant tables: the choice
 * page, the uninstall page and the progress window. Each is returned by reference to a constexpr
 * object that lasts for the whole program. The uninstall page lists the controls of every kind of
 * uninstall together, each tagged with the kind or kinds it belongs to.
 */
#include "uninstaller/page_layouts.h"

namespace quarnix::uninstaller {
namespace {

using T = ControlType;

// The first description line is shared by the packages and components options.
constexpr std::string_view kInstalledLine =
    "Select this option if you want to uninstall any of currently installed";

// Next and Cancel sit at the same coordinates here and on the uninstall page, which adds Back at x
// 159.
constexpr ControlSpec kChoiceControls[] = {
    {kNoId, T::kStatic, "Please select option you want to uninstall and click Next to continue.", 17, 40, 217, 8},
    {kIdPackagesRadio, T::kRadioButton, "Packages Uninstall", 17, 65, 77, 10},
    {kNoId, T::kIcon, "", 52, 76, 20, 20, false, false, kIconPackages},
    {kNoId, T::kStatic, kInstalledLine, 83, 76, 204, 8},
    {kNoId, T::kStatic, "Quarnix packages like Oxbrin or Pellmora.", 83, 85, 191, 8},
    {kIdComponentsRadio, T::kRadioButton, "Components Uninstall", 17, 103, 84, 10},
    {kNoId, T::kIcon, "", 52, 114, 20, 20, false, false, kIconComponents},
    {kNoId, T::kStatic, kInstalledLine, 83, 114, 204, 8},
    {kNoId, T::kStatic, "Quarnix individual components.", 83, 123, 110, 8},
    {kIdCompleteRadio, T::kRadioButton, "Complete Uninstall", 17, 141, 74, 10},
    {kNoId, T::kIcon, "", 52, 152, 20, 20, false, false, kIconComplete},
    {kNoId, T::kStatic, "Select this option if you want to perform complete uninstall of Quarnix.", 83, 156, 229, 8},
    {kNoId, T::kStatic, "Uninstall Wizard", 1, 180, 52, 8, true},
    {1004, T::kEtchedRule, "", 51, 181, 279, 5},
    {kIdNext, T::kDefaultButton, "Next >", 215, 194, 50, 14},
    {kIdCancel, T::kPushButton, "Cancel", 271, 194, 50, 14},
};

// Controls of different kinds share positions. Oxbrin and QelIMAP4 both sit at 17,65, and Pellmora
// and QelPOP3 at 17,86. The message box, tagged for packages and complete, covers the spot of
// QelSMTP, which is tagged for components only. The twelve component check boxes carry the names
// of kComponents, laid out in three columns in an order of their own.
constexpr ControlSpec kUninstallControls[] = {
    {kNoId, T::kStatic, "Please select component you want to uninstall and click Uninstall to continue.", 17, 40, 245, 8},
    {kIdOxbrin, T::kCheckBox, "Oxbrin", 17, 65, 51, 10, false, true, 0, kKindPackages},
    {kIdPellmora, T::kCheckBox, "Pellmora", 17, 86, 76, 10, false, true, 0, kKindPackages},
    {1012, T::kCheckBox, "QelIMAP4", 17, 65, 50, 10, false, true, 0, kKindComponents},
    {1021, T::kCheckBox, "QelPOP3", 17, 86, 47, 10, false, true, 0, kKindComponents},
    {1022, T::kCheckBox, "QelSMTP", 17, 107, 49, 10, false, true, 0, kKindComponents},
    {1023, T::kCheckBox, "QelFile", 17, 128, 39, 10, false, true, 0, kKindComponents},
    {1024, T::kCheckBox, "QelDSN", 17, 149, 44, 10, false, true, 0, kKindComponents},
    {1025, T::kCheckBox, "QelHTTP", 123, 65, 48, 10, false, true, 0, kKindComponents},
    {1026, T::kCheckBox, "QelZIP", 123, 86, 40, 10, false, true, 0, kKindComponents},
    {1027, T::kCheckBox, "QelLDAP", 123, 107, 47, 10, false, true, 0, kKindComponents},
    {1028, T::kCheckBox, "QelDirectory", 123, 128, 57, 10, false, true, 0, kKindComponents},
    {1029, T::kCheckBox, "QelRegistry", 123, 149, 54, 10, false, true, 0, kKindComponents},
    {1030, T::kCheckBox, "QelGraphGenerator", 227, 65, 79, 10, false, true, 0, kKindComponents},
    {1031, T::kCheckBox, "QelMX", 227, 86, 39, 10, false, true, 0, kKindComponents},
    {kIdMessageBox, T::kMessageBox, "", 17, 107, 272, 22, true, true, 0, kKindPackages | kKindComplete},
    {kIdMessageLine, T::kMessageLine, "", 17, 167, 272, 14, true, true, 0, kKindComponents},
    {kNoId, T::kStatic, "Uninstall Wizard", 1, 180, 52, 8, true},
    {1004, T::kEtchedRule, "", 52, 181, 278, 5},
    {kIdBack, T::kPushButton, "< Back", 159, 194, 50, 14},
    {kIdNext, T::kDefaultButton, "Uninstall >", 215, 194, 50, 14},
    {kIdCancel, T::kPushButton, "Cancel", 271, 194, 50, 14, true},
};

// The percent text starts as " 0 %", and the Cancel button here has the id 2.
constexpr ControlSpec kProgressControls[] = {
    {kIdPhaseText, T::kCentredStatic, "", 48, 13, 158, 8},
    {kIdPercentText, T::kStatic, " 0 %", 120, 29, 18, 8},
    {kIdProgressBar, T::kProgressBar, "", 15, 40, 225, 13},
    {2, T::kPushButton, "Cancel", 102, 57, 50, 7, false, true},
};

// Both wizard pages are 331 by 215. The progress window is 256 by 73 and has an empty title.
constexpr PageSpec kChoice{"Uninstall Wizard", 331, 215, kChoiceControls};
constexpr PageSpec kUninstall{"Uninstall Wizard", 331, 215, kUninstallControls};
constexpr PageSpec kProgress{"", 256, 73, kProgressControls};

}  // namespace

// Callers get a reference to a constant table, never a copy to change.
const PageSpec& ChoicePage() { return kChoice; }
const PageSpec& UninstallPage() { return kUninstall; }
const PageSpec& ProgressWindow() { return kProgress; }

}  // namespace quarnix::uninstaller
