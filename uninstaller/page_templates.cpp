/*
 * Builds the uninstaller's three dialog templates and serves the pictures they name. The choice
 * and uninstall pages start from one wizard frame that sets the caption, a 331 x 215 size, the
 * banner bitmap and `LoadUninstallerResource` as the picture source. The page then pushes its
 * controls in order. When a template is shown, the loader returns the banner, drawn from the
 * caption text by `RenderBanner`, and the four icons, drawn pixel by pixel in `MakeIcon`. Any
 * other id gets an empty picture. Every check box on the uninstall page starts hidden, and the
 * page decides which ones to show for its kind.
 */
#include "uninstaller/page_templates.h"

#include <cstdint>

#include "platform/ui/banner.h"

namespace quarnix::uninstaller {
namespace {

using platform::ui::Bitmap;
using platform::ui::ControlKind;
using platform::ui::ControlSpec;
using platform::ui::DialogTemplate;
using platform::ui::ResourceKind;

// One text serves three places: the wizard caption, the banner's text and the small disabled label
// beside the bottom rule.
constexpr char kCaption[] = "Uninstall Wizard";
// Shared by the packages and components descriptions, which then differ only in their second line.
constexpr char kInstalledLine[] =
    "Select this option if you want to uninstall any of currently installed";

// An icon control has no id and is always 20 x 20 dialog units. `resource` carries the picture id,
// which the dialog resolves through its loader.
ControlSpec Icon(int resource, int x, int y) {
  ControlSpec icon(kNoId, ControlKind::kIcon, "", {x, y, 20, 20});
  icon.resource = resource;
  return icon;
}

// A 32 x 32 icon: a rounded tile in the icon's colour with a light mark of its kind.
Bitmap MakeIcon(int id) {
  // Three bytes per pixel, row by row. Filling with 0xF0 leaves the skipped corner pixels as a
  // light background.
  Bitmap icon;
  icon.width = 32;
  icon.height = 32;
  icon.rgb.assign(32 * 32 * 3, 0xF0);
  // Blue is also what any id other than the three checked below gets.
  uint8_t r = 0x2A, g = 0x5C, b = 0xAA;  // the program: blue
  if (id == kIconPackages) r = 0x9C, g = 0x6B, b = 0x2E;    // brown parcel
  if (id == kIconComponents) r = 0x2E, g = 0x8B, b = 0x57;  // green blocks
  if (id == kIconComplete) r = 0xB0, g = 0x30, b = 0x30;    // red
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // True in a 3 x 3 square at each corner. These pixels keep the background, which rounds the
      // tile.
      const bool corner = (x < 3 || x > 28) && (y < 3 || y > 28);
      // The outermost ring takes half the tile colour; for blue, 0x2A / 2 gives 0x15 for red.
      const bool border = x == 0 || y == 0 || x == 31 || y == 31;
      bool mark = false;
      // Parcel: a cross on row 12 and column 16, plus side bars on columns 6 and 25 for rows 9 to
      // 23.
      if (id == kIconPackages) mark = y == 12 || x == 16 || (y > 8 && y < 24 && (x == 6 || x == 25));
      // Checkerboard of 8 x 8 squares, kept inside 4..27 on both axes.
      if (id == kIconComponents) mark = ((x / 8) + (y / 8)) % 2 == 0 && x > 3 && x < 28 && y > 3 && y < 28;
      // An X of two diagonal bands, each five pixels wide: x - y in -2..2, and x + y in 29..33.
      if (id == kIconComplete) mark = (x - y >= -2 && x - y <= 2) || (x + y >= 29 && x + y <= 33);
      // An L shape inside 8..23: a left bar on columns 8 to 10 and a bottom bar on rows 21 to 23.
      if (id == kIconProgram) mark = x > 7 && x < 24 && y > 7 && y < 24 && (x < 11 || y > 20);
      // Offset of (x, y) in the buffer. For example, x = 1 and y = 2 gives (2 * 32 + 1) * 3 = 195.
      uint8_t* pixel = &icon.rgb[(y * 32 + x) * 3];
      if (corner) continue;
      if (border) {
        pixel[0] = r / 2, pixel[1] = g / 2, pixel[2] = b / 2;
      } else if (mark && x > 2 && x < 29 && y > 2 && y < 29) {
        pixel[0] = 0xFF, pixel[1] = 0xFF, pixel[2] = 0xF0;
      } else {
        pixel[0] = r, pixel[1] = g, pixel[2] = b;
      }
    }
  }
  return icon;
}

DialogTemplate WizardPage() {
  DialogTemplate page(kCaption, {0, 0, 331, 215});
  page.banner = kBannerBitmap;
  // Without this loader the banner and icon ids in the template would not resolve to pictures.
  page.resources = &LoadUninstallerResource;
  return page;
}

}  // namespace

// For bitmaps, only the banner id yields a picture. Every other kind is matched on the icon ids
// alone.
Bitmap LoadUninstallerResource(ResourceKind kind, int id) {
  if (kind == ResourceKind::kBitmap) {
    return id == kBannerBitmap ? platform::ui::RenderBanner(kCaption) : Bitmap{};
  }
  if (id == kIconProgram || id == kIconComplete || id == kIconPackages || id == kIconComponents) {
    return MakeIcon(id);
  }
  return {};
}

DialogTemplate ChoiceTemplate() {
  DialogTemplate page = WizardPage();
  auto& c = page.controls;
  c.push_back({kNoId, ControlKind::kStatic,
               "Please select option you want to uninstall and click Next to continue.", {17, 40, 217, 8}});
  // The three radio buttons sit 38 units apart (65, 103, 141). Each has its icon and description
  // 11 units lower.
  c.push_back({kIdPackagesRadio, ControlKind::kRadioButton, "Packages Uninstall", {17, 65, 77, 10}});
  c.push_back(Icon(kIconPackages, 52, 76));
  c.push_back({kNoId, ControlKind::kStatic, kInstalledLine, {83, 76, 204, 8}});
  c.push_back({kNoId, ControlKind::kStatic, "Quarnix packages like Oxbrin or Pellmora.", {83, 85, 191, 8}});
  c.push_back({kIdComponentsRadio, ControlKind::kRadioButton, "Components Uninstall", {17, 103, 84, 10}});
  c.push_back(Icon(kIconComponents, 52, 114));
  c.push_back({kNoId, ControlKind::kStatic, kInstalledLine, {83, 114, 204, 8}});
  c.push_back({kNoId, ControlKind::kStatic, "Quarnix individual components.", {83, 123, 110, 8}});
  c.push_back({kIdCompleteRadio, ControlKind::kRadioButton, "Complete Uninstall", {17, 141, 74, 10}});
  c.push_back(Icon(kIconComplete, 52, 152));
  c.push_back({kNoId, ControlKind::kStatic,
               "Select this option if you want to perform complete uninstall of Quarnix.", {83, 156, 229, 8}});
  c.push_back(ControlSpec(kNoId, ControlKind::kStatic, kCaption, {1, 180, 52, 8}).Disabled());
  // Id 1004 appears again in the progress window as the percent text. Ids only need to be unique
  // within one template.
  c.push_back({1004, ControlKind::kEtchedRule, "", {51, 181, 279, 5}});
  c.push_back({kIdNext, ControlKind::kDefaultPushButton, "Next >", {215, 194, 50, 14}});
  c.push_back({kIdCancel, ControlKind::kPushButton, "Cancel", {271, 194, 50, 14}});
  return page;
}

DialogTemplate UninstallTemplate() {
  DialogTemplate page = WizardPage();
  auto& c = page.controls;
  // Every check box is 10 units high and hidden. The uninstall page shows only those that belong
  // to its kind.
  const auto box = [&](int id, const char* text, int x, int y, int width) {
    c.push_back(ControlSpec(id, ControlKind::kCheckBox, text, {x, y, width, 10}).Hidden());
  };
  c.push_back({kNoId, ControlKind::kStatic,
               "Please select component you want to uninstall and click Uninstall to continue.",
               {17, 40, 245, 8}});
  // Oxbrin and Pellmora take the same spots as QelIMAP4 and QelPOP3, at (17, 65) and (17, 86), so
  // only one of the two sets can be shown at a time.
  box(kIdOxbrin, "Oxbrin", 17, 65, 51);
  box(kIdPellmora, "Pellmora", 17, 86, 76);
  box(1012, "QelIMAP4", 17, 65, 50);
  box(1021, "QelPOP3", 17, 86, 47);
  box(1022, "QelSMTP", 17, 107, 49);
  box(1023, "QelFile", 17, 128, 39);
  box(1024, "QelDSN", 17, 149, 44);
  box(1025, "QelHTTP", 123, 65, 48);
  box(1026, "QelZIP", 123, 86, 40);
  box(1027, "QelLDAP", 123, 107, 47);
  box(1028, "QelDirectory", 123, 128, 57);
  box(1029, "QelRegistry", 123, 149, 54);
  box(1030, "QelGraphGenerator", 227, 65, 79);
  box(1031, "QelMX", 227, 86, 39);
  // The message box starts at y 107, on the third row of check boxes, and is hidden with them
  // until the page shows it.
  c.push_back(ControlSpec(kIdMessageBox, ControlKind::kHintBox, "", {17, 107, 272, 22}).Disabled().Hidden());
  c.push_back(ControlSpec(kIdMessageLine, ControlKind::kReadOnlyEdit, "", {17, 167, 272, 14}).Disabled().Hidden());
  c.push_back(ControlSpec(kNoId, ControlKind::kStatic, kCaption, {1, 180, 52, 8}).Disabled());
  c.push_back({1004, ControlKind::kEtchedRule, "", {52, 181, 278, 5}});
  c.push_back({kIdBack, ControlKind::kPushButton, "< Back", {159, 194, 50, 14}});
  c.push_back({kIdNext, ControlKind::kDefaultPushButton, "Uninstall >", {215, 194, 50, 14}});
  // Cancel starts disabled on this page; the tests check that it is still disabled once the page
  // is open.
  c.push_back(ControlSpec(kIdCancel, ControlKind::kPushButton, "Cancel", {271, 194, 50, 14}).Disabled());
  return page;
}

DialogTemplate ProgressTemplate() {
  // A captionless window, so the empty caption is never displayed.
  DialogTemplate window("", {0, 0, 256, 73});
  window.has_caption = false;
  auto& c = window.controls;
  // Phase text, percent text and progress bar use ids 1005, 1004 and 1003. The percent text starts
  // as " 0 %", the first value a run records.
  c.push_back({1005, ControlKind::kCentredStatic, "", {48, 13, 158, 8}});
  c.push_back({1004, ControlKind::kStatic, " 0 %", {120, 29, 18, 8}});
  c.push_back({1003, ControlKind::kProgressBar, "", {15, 40, 225, 13}});
  // The Cancel button has id 2 and stays hidden.
  c.push_back(ControlSpec(2, ControlKind::kPushButton, "Cancel", {102, 57, 50, 7}).Hidden());
  return window;
}

}  // namespace quarnix::uninstaller
