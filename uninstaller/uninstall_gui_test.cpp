// The installed Uninstall program on a virtual X display (Xvfb), driven with xdotool as a user
// would: every page visited, one components run from the choice page to "Finish". Screenshots
// of each page go to $QUARNIX_SCREENS_DIR when it is set (scripts/screens_uninstall.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/testing/installed_suite.h"
#include "shared/vendor_key.h"
#include "uninstaller/components.h"
#include "uninstaller/page_templates.h"
#include "uninstaller/testing/scratch_installation.h"

namespace quarnix::uninstaller {
namespace {

namespace fs = std::filesystem;
using platform::ui::DialogRect;
using testing::ScratchInstallation;

int Shell(const std::string& command) { return std::system(command.c_str()); }

// Waits, bounded, for something another process brings about.
bool Eventually(const std::function<bool()>& condition, int seconds = 20) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(400)); }

// An X server of its own for the test, stopped with it.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const quarnix::testing::TempFolder& temp) : temp_(temp) {
    for (int number = 91; number < 160; ++number) {
      if (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
          fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
        continue;
      }
      name_ = ":" + std::to_string(number);
      break;
    }
    // -noreset: a client that only checks the display, then ends, must not reset the server
    // under the program that connects next.
    Shell("Xvfb " + name_ + " -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 & echo $! >'" +
          temp_.Join("xvfb.pid") + "'");
    setenv("DISPLAY", name_.c_str(), 1);
    ready_ = Eventually([] { return Shell("xdotool getdisplaygeometry >/dev/null 2>&1") == 0; });
  }
  ~VirtualDisplay() {
    Shell("kill $(cat '" + temp_.Join("xvfb.pid") + "') 2>/dev/null");
    unsetenv("DISPLAY");
  }
  bool ready() const { return ready_; }

 private:
  const quarnix::testing::TempFolder& temp_;
  std::string name_;
  bool ready_ = false;
};

class UninstallGuiTest : public ::testing::Test {
 protected:
  UninstallGuiTest() : install_({"QelZIP", "QelSMTP", "QelHTTP"}), display_(install_.temp()) {}

  ~UninstallGuiTest() override {
    if (Running()) Shell("kill " + Pid() + " 2>/dev/null");
  }

  std::string Pid() const { return install_.temp().ReadFile("uninstall.pid"); }
  bool Running() const { return !Pid().empty() && Shell("kill -0 " + Pid() + " 2>/dev/null") == 0; }

  void Start() {
    Shell("'" + quarnix::testing::InstalledPath("bin/Uninstall") + "' >'" +
          install_.temp().Join("uninstall.out") + "' 2>&1 & printf %s $! >'" +
          install_.temp().Join("uninstall.pid") + "'");
  }

  // Visible windows whose name matches (the display is the test's own).
  int Windows(const std::string& name_pattern) const {
    const std::string list = install_.temp().Join("windows");
    Shell("xdotool search --onlyvisible --name '" + name_pattern + "' >'" + list + "' 2>/dev/null");
    const std::string ids = install_.temp().ReadFile("windows");
    return static_cast<int>(std::count(ids.begin(), ids.end(), '\n'));
  }
  int WizardWindows() const { return Windows("^Uninstall Wizard$"); }

  // Presses "Uninstall >" and waits until the run is over: the library gone and the progress
  // window closed again.
  void RunAndWait(const std::string& library) {
    const int before = Windows("");
    ClickControl(kIdNext);
    ASSERT_TRUE(Eventually([&] { return !fs::exists(library) && Windows("") == before; }));
    Settle();
  }

  // Pages are centred on the 1024 x 768 screen, so a control's place follows from its rect.
  void ClickControl(int id) {
    for (const auto& control : UninstallTemplate().controls) {
      if (control.id == id) return ClickAt(control.rect);
    }
    for (const auto& control : ChoiceTemplate().controls) {
      if (control.id == id) return ClickAt(control.rect);
    }
    ADD_FAILURE() << "no control " << id;
  }

  void ClickAt(const DialogRect& rect) {
    const DialogRect page = platform::ui::ToPixels(UninstallTemplate().size);
    const DialogRect r = platform::ui::ToPixels(rect);
    // Check boxes and radio buttons are clicked on their box, buttons in their middle.
    const int x = (1024 - page.width) / 2 + r.x + (r.width > 60 && r.height < 18 ? 6 : r.width / 2);
    const int y = (768 - page.height) / 2 + r.y + r.height / 2;
    Shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    Settle();
  }

  void Screenshot(const std::string& name) {
    const char* folder = std::getenv("QUARNIX_SCREENS_DIR");
    const std::string file = (folder != nullptr ? std::string(folder) : install_.temp().path()) +
                             "/" + name + ".png";
    const DialogRect page = platform::ui::ToPixels(UninstallTemplate().size);
    const std::string crop = std::to_string(page.width) + "x" + std::to_string(page.height) + "+" +
                             std::to_string((1024 - page.width) / 2) + "+" +
                             std::to_string((768 - page.height) / 2);
    EXPECT_EQ(Shell("import -window root -crop " + crop + " +repage '" + file + "'"), 0) << name;
  }

  ScratchInstallation install_;
  VirtualDisplay display_;
};

TEST_F(UninstallGuiTest, AComponentsRunFromTheChoicePageToFinish) {
  ASSERT_TRUE(display_.ready());
  // The mail service takes its time to stop, so the progress window can be seen.
  std::ofstream(install_.Path("Services/QelSMTPService"))
      << "#!/bin/sh\necho \"$(basename \"$0\") $*\" >>'" << install_.temp().Join("calls.log")
      << "'\n[ \"$1\" = -stop ] && sleep 1.5\nexit 0\n";
  Start();
  ASSERT_TRUE(Eventually([&] { return WizardWindows() == 1; })) << "no choice page";
  Settle();
  Screenshot("uninstall-choice");

  // Each kind's page, and Back to the choice page.
  struct Visit {
    int radio;
    const char* screen;
  };
  for (const Visit& visit : {Visit{kIdPackagesRadio, "uninstall-packages"},
                             Visit{kIdCompleteRadio, "uninstall-complete"}}) {
    ClickControl(visit.radio);
    ClickControl(kIdNext);
    ASSERT_TRUE(Eventually([&] { return WizardWindows() == 2; })) << visit.screen;
    Settle();
    Screenshot(visit.screen);
    ClickControl(kIdBack);
    ASSERT_TRUE(Eventually([&] { return WizardWindows() == 1; })) << visit.screen;
  }
  EXPECT_TRUE(fs::exists(install_.folder())) << "looking is not uninstalling";

  ClickControl(kIdComponentsRadio);
  ClickControl(kIdNext);
  ASSERT_TRUE(Eventually([&] { return WizardWindows() == 2; }));
  Settle();
  Screenshot("uninstall-components");
  ClickControl(kComponentBoxIds[ComponentIndex("QelZIP")]);
  ClickControl(kComponentBoxIds[ComponentIndex("QelSMTP")]);
  ClickControl(kIdMessageLine);  // disabled: nothing happens
  const int before_run = Windows("");
  ClickControl(kIdNext);
  ASSERT_TRUE(Eventually([&] { return install_.Calls().find("-stop") != std::string::npos; }));
  EXPECT_EQ(Windows(""), before_run + 1) << "no progress window";
  Settle();
  Screenshot("uninstall-progress");
  ASSERT_TRUE(Eventually([&] {
    return !fs::exists(install_.Path("DLLs/QelSMTP.so")) && Windows("") == before_run;
  }));
  Settle();
  Screenshot("uninstall-components-after-run");
  EXPECT_FALSE(fs::exists(install_.Path("DLLs/QelZIP.so")));
  EXPECT_TRUE(fs::exists(install_.Path("DLLs/QelHTTP.so")));
  EXPECT_TRUE(Running());

  ClickControl(kComponentBoxIds[ComponentIndex("QelHTTP")]);
  RunAndWait(install_.Path("DLLs/QelHTTP.so"));
  Screenshot("uninstall-finished");
  EXPECT_TRUE(Running()) << "the page waits for Finish";
  ClickControl(kIdNext);  // "Finish"
  EXPECT_TRUE(Eventually([&] { return !Running(); })) << "Finish does not end the program";

  for (const char* component : {"QelZIP", "QelSMTP", "QelHTTP"}) {
    EXPECT_FALSE(ScratchInstallation::Registered(component)) << component;
    EXPECT_FALSE(ScratchInstallation::VendorSubkeyExists(component)) << component;
  }
  EXPECT_FALSE(fs::exists(install_.Path("CustomTags/zip.cfm")));
  EXPECT_FALSE(fs::exists(install_.Path("Services/QelSMTPService")));
  EXPECT_EQ(install_.Calls(), "QelSMTPService -stop\nQelSMTPService -uninstall\n");
  EXPECT_TRUE(fs::exists(install_.Admin()));
  EXPECT_EQ(install_.temp().ReadFile("outside/keep.txt"), "keep");
}

}  // namespace
}  // namespace quarnix::uninstaller
