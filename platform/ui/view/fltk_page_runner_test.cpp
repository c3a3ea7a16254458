// The FLTK runner on a real X display (Xvfb, started here on a free display number and stopped
// after): pages that drive themselves from OnOpen, as the uninstaller's pages do during a run,
// through a nested modal page and a progress window of 9,996 steps.
#include "platform/ui/view/fltk_page_runner.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/testing/virtual_display.h"
#include "platform/ui/banner.h"

// fontconfig keeps its caches for the life of the process on purpose (scripts/lsan.supp).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace quarnix::platform::ui {
namespace {


// Resource loader for both layouts: only bitmap 1 exists, the banner rendered with "Test", and
// every other request gets an empty Bitmap.
Bitmap Resources(ResourceKind kind, int id) {
  return kind == ResourceKind::kBitmap && id == 1 ? RenderBanner("Test") : Bitmap{};
}

// One layout serves both pages. Banner 1 makes the window paint it, and a check box, a hint box
// and a default push button follow.
DialogTemplate PageLayout() {
  DialogTemplate layout{"Runner Test", {0, 0, 331, 215}};
  layout.banner = 1;
  layout.resources = Resources;
  layout.controls.emplace_back(10, ControlKind::kCheckBox, "Tick", DialogRect{17, 65, 51, 10});
  layout.controls.emplace_back(11, ControlKind::kHintBox, "hint", DialogRect{17, 107, 272, 22});
  layout.controls.emplace_back(1001, ControlKind::kDefaultPushButton, "Next >",
                               DialogRect{215, 194, 50, 14});
  return layout;
}

// Laid out as OpenProgress expects: the centred static for the phase, the static " 0 %" for the
// percentage, the progress bar, and a hidden Cancel button. It has no caption, so the window has
// no border.
DialogTemplate ProgressLayout() {
  DialogTemplate layout{"", {0, 0, 256, 73}};
  layout.has_caption = false;
  layout.controls.emplace_back(1005, ControlKind::kCentredStatic, "", DialogRect{48, 13, 158, 8});
  layout.controls.emplace_back(1004, ControlKind::kStatic, " 0 %", DialogRect{120, 29, 18, 8});
  layout.controls.emplace_back(1003, ControlKind::kProgressBar, "", DialogRect{15, 40, 225, 13});
  layout.controls.emplace_back(
      ControlSpec(2, ControlKind::kPushButton, "Cancel", DialogRect{102, 57, 50, 7}).Hidden());
  return layout;
}

class InnerPage : public Page {
 public:
  InnerPage() : Page(PageLayout()) {}

 protected:
  // Changes its controls and ends inside OnOpen, so the first Sync after showing hides its window
  // without any input.
  void OnOpen() override {
    control(10).visible = false;
    control(1001).text = "Finish";
    End(PageResult::kCancel);
  }
};

class OuterPage : public Page {
 public:
  OuterPage() : Page(PageLayout()) {}
  PageResult inner_result = PageResult::kNone;
  std::string percent;
  std::string phase;

 protected:
  // Runs the inner page nested inside its own OnOpen, then three phases of 2 × 1666 steps, 9996 in
  // all, on a progress window owned by this page.
  void OnOpen() override {
    InnerPage inner;
    inner_result = runner()->RunModal(inner);
    {
      // The block destroys the progress display before End, which enables the owner window again.
      std::unique_ptr<ProgressDisplay> progress = runner()->OpenProgress(ProgressLayout(), *this);
      for (const char* text : {"Removing Registry Entries", "Removing Files", "Removing DLLs"}) {
        for (int i = 0; i < 1666; ++i) progress->Step();
        progress->SetPhase(text);
        for (int i = 0; i < 1666; ++i) progress->Step();
      }
      // The text is read back only if the runner returned a ProgressModel; otherwise both strings
      // stay empty and the checks below fail.
      auto* model = dynamic_cast<ProgressModel*>(progress.get());
      percent = model != nullptr ? model->percent_text() : "";
      phase = model != nullptr ? model->phase() : "";
    }
    End(PageResult::kOk);
  }
};

TEST(FltkPageRunner, RunsNestedPagesAndAProgressWindowOnADisplay) {
  // Starts a private X server; an empty display name means it did not start.
  quarnix::testing::VirtualDisplay server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  // The old value is copied before setenv, which may replace the string that getenv returned, and
  // is restored at the end.
  const char* old = getenv("DISPLAY");
  const std::string saved = old != nullptr ? old : "";
  setenv("DISPLAY", server.display().c_str(), 1);
  ASSERT_TRUE(DisplayAvailable()) << server.display();
  {
    // The runner and its windows are gone before $DISPLAY is pointed elsewhere.
    FltkPageRunner runner;
    OuterPage page;
    EXPECT_EQ(runner.RunModal(page), PageResult::kOk);
    EXPECT_EQ(page.inner_result, PageResult::kCancel);
    EXPECT_EQ(page.percent, "99%");
    EXPECT_EQ(page.phase, "Removing DLLs");
  }
  // A display number with no server: it is named, but DisplayAvailable reports false.
  setenv("DISPLAY", ":99999", 1);
  EXPECT_FALSE(DisplayAvailable());
  if (old != nullptr) {
    setenv("DISPLAY", saved.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

}  // namespace
}  // namespace quarnix::platform::ui
