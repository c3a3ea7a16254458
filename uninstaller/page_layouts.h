// The uninstaller's three windows as templates: every control with its id, text and position
// in dialog units, for the views to build and the tests to check. Ids without a control of
// their own are kNoId.
#pragma once

#include <span>
#include <string_view>

namespace quarnix::uninstaller {

inline constexpr int kNoId = -1;

enum class ControlType {
  kStatic,
  kCentredStatic,
  kRadioButton,
  kCheckBox,
  kIcon,            // `icon` names the picture
  kMessageBox,      // disabled multi-line edit box
  kMessageLine,     // disabled single-line read-only edit box
  kEtchedRule,      // etched frame used as a horizontal rule
  kPushButton,
  kDefaultButton,
  kProgressBar,
};

// Which uninstall kinds show a control (bit 1 << kind).
inline constexpr unsigned kKindPackages = 1u << 0;
inline constexpr unsigned kKindComponents = 1u << 1;
inline constexpr unsigned kKindComplete = 1u << 2;
inline constexpr unsigned kAllKinds = kKindPackages | kKindComponents | kKindComplete;

struct ControlSpec {
  int id;
  ControlType type;
  std::string_view text;
  int x, y, width, height;
  bool disabled = false;
  bool hidden = false;  // hidden in the template; the page shows what it needs
  int icon = 0;
  unsigned kinds = kAllKinds;
};

struct PageSpec {
  std::string_view caption;  // "" for the progress window, which has none
  int width, height;
  std::span<const ControlSpec> controls;
};

// Control ids the pages act on.
inline constexpr int kIdNext = 1001;  // "Next >", "Uninstall >" / "Finish"
inline constexpr int kIdCancel = 1002;
inline constexpr int kIdBack = 1009;
inline constexpr int kIdPackagesRadio = 1000;
inline constexpr int kIdComponentsRadio = 1003;
inline constexpr int kIdCompleteRadio = 1020;
inline constexpr int kIdOxbrin = 1006;
inline constexpr int kIdPellmora = 1007;
inline constexpr int kIdMessageBox = 1014;
inline constexpr int kIdMessageLine = 1032;
inline constexpr int kIdPhaseText = 1005;
inline constexpr int kIdPercentText = 1004;
inline constexpr int kIdProgressBar = 1003;

// The component check boxes, in the order of kComponents.
inline constexpr int kComponentBoxIds[] = {1012, 1021, 1022, 1027, 1024, 1025,
                                           1028, 1029, 1026, 1030, 1031, 1023};

// Pictures of the program's own.
inline constexpr int kIconProgram = 128;
inline constexpr int kIconComplete = 137;
inline constexpr int kIconPackages = 138;
inline constexpr int kIconComponents = 139;
inline constexpr int kBannerBitmap = 130;

const PageSpec& ChoicePage();     // dialog 102
const PageSpec& UninstallPage();  // dialog 131
const PageSpec& ProgressWindow(); // dialog 104

}  // namespace quarnix::uninstaller
