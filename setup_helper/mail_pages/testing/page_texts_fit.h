// Test support: a page's statics and hints measured with the page windows' own font and layout
// (platform/ui/view/text_fit.h) on an X server of the test's own, with the scratch registry of
// MailSettingsTest for the pages that read settings when they open.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/testing/virtual_display.h"
#include "platform/ui/page.h"
#include "platform/ui/view/text_fit.h"
#include "setup_helper/mail_pages/testing/mail_test_fixture.h"

namespace quarnix::setup {

class PageTextsFitTest : public MailSettingsTest {
 protected:
  PageTextsFitTest() {
    const char* old = getenv("DISPLAY");
    had_display_ = old != nullptr;
    if (had_display_) saved_display_ = old;
    if (!server_.display().empty()) setenv("DISPLAY", server_.display().c_str(), 1);
  }
  ~PageTextsFitTest() override {
    if (had_display_) {
      setenv("DISPLAY", saved_display_.c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }
  void SetUp() override {
    if (server_.display().empty()) GTEST_SKIP() << "Xvfb is not available";
  }

  // Opens the page (its hints are written then) and measures every static and hint.
  static void ExpectEveryTextFits(platform::ui::Page& page) {
    page.Open();
    for (const platform::ui::ControlSpec& control : page.layout().controls) {
      const std::string& text =
          control.id == platform::ui::kNoId ? control.text : page.control(control.id).text;
      EXPECT_TRUE(platform::ui::TextFitsControl(control, text))
          << "\"" << text << "\" in " << control.rect.width << " x " << control.rect.height
          << " dialog units";
    }
  }

 private:
  testing::VirtualDisplay server_;
  bool had_display_ = false;
  std::string saved_display_;
};

}  // namespace quarnix::setup
