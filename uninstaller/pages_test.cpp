// The choice and uninstall pages for each kind and state, on scratch installations, shown by a
// runner that records what the progress window of a run shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include "platform/ui/page_runner.h"
#include "shared/vendor_key.h"
#include "uninstaller/choice_page.h"
#include "uninstaller/page_templates.h"
#include "uninstaller/testing/scratch_installation.h"
#include "uninstaller/uninstall_page.h"

namespace quarnix::uninstaller {
namespace {

using platform::ui::Page;
using platform::ui::PageResult;
using testing::ScratchInstallation;

struct ProgressRecord {
  int windows = 0;
  int steps = 0;
  std::vector<std::string> phases;
  std::vector<std::string> percents;
};

class RecordingProgress : public platform::ui::ProgressModel {
 public:
  explicit RecordingProgress(ProgressRecord* record) : ProgressModel(" 0 %"), record_(record) {
    record_->percents.push_back(percent_text());
  }
  void SetPhase(std::string_view text) override {
    ProgressModel::SetPhase(text);
    record_->phases.emplace_back(text);
  }
  void Step() override {
    ProgressModel::Step();
    ++record_->steps;
    if (record_->percents.back() != percent_text()) record_->percents.push_back(percent_text());
  }

 private:
  ProgressRecord* record_;
};

// Opens pages and plays the actions each test gives; nested pages run their own script.
class TestRunner : public platform::ui::PageRunner {
 public:
  std::vector<std::function<void(Page&)>> scripts;
  ProgressRecord progress;

  PageResult RunModal(Page& page) override {
    page.set_runner(this);
    page.Open();
    if (!scripts.empty()) {
      auto script = scripts.front();
      scripts.erase(scripts.begin());
      script(page);
    }
    return page.result();
  }
  std::unique_ptr<platform::ui::ProgressDisplay> OpenProgress(const platform::ui::DialogTemplate&,
                                                              Page& owner) override {
    ++progress.windows;
    EXPECT_TRUE(owner.has_control(kIdNext));
    return std::make_unique<RecordingProgress>(&progress);
  }
};

int BoxId(const char* component) { return kComponentBoxIds[ComponentIndex(component)]; }

TEST(UninstallPage, WithoutAnInstallationEachKindFinishesWithItsText) {
  ScratchInstallation install({"QelZIP"});
  install.RemoveVendorValue(shared::kInstallationPath);
  TestRunner runner;

  UninstallPage complete(UninstallKind::kComplete);
  runner.RunModal(complete);
  EXPECT_TRUE(complete.control(kIdMessageBox).visible);
  EXPECT_EQ(complete.control(kIdMessageBox).text, "Unable to find any installation for Quarnix.");
  EXPECT_EQ(complete.control(kIdNext).text, "Finish");
  EXPECT_FALSE(complete.active());

  UninstallPage components(UninstallKind::kComponents);
  runner.RunModal(components);
  for (int id : kComponentBoxIds) {
    EXPECT_TRUE(components.control(id).visible) << id;
    EXPECT_FALSE(components.control(id).enabled) << id;
  }
  EXPECT_FALSE(components.control(kIdOxbrin).visible);
  EXPECT_FALSE(components.control(kIdMessageBox).visible);
  EXPECT_TRUE(components.control(kIdMessageLine).visible);
  EXPECT_EQ(components.control(kIdMessageLine).text,
            "Unable to find any installation for Quarnix components.");
  EXPECT_EQ(components.control(kIdNext).text, "Finish");

  UninstallPage packages(UninstallKind::kPackages);
  runner.RunModal(packages);
  EXPECT_FALSE(packages.control(kIdOxbrin).enabled);
  EXPECT_FALSE(packages.control(kIdPellmora).enabled);
  EXPECT_FALSE(packages.control(kComponentBoxIds[0]).visible);
  EXPECT_TRUE(packages.control(kIdMessageBox).visible);
  EXPECT_EQ(packages.control(kIdMessageBox).text,
            "Unable to find any installation for Quarnix packages.");
  packages.Click(kIdNext);
  EXPECT_EQ(packages.result(), PageResult::kCancel);
  EXPECT_EQ(runner.progress.windows, 0);
}

TEST(UninstallPage, ComponentsRunUntilNothingIsLeft) {
  ScratchInstallation install({"QelZIP", "QelHTTP", "QelMX"});
  TestRunner runner;
  UninstallPage page(UninstallKind::kComponents);
  runner.RunModal(page);
  EXPECT_TRUE(page.active());
  EXPECT_FALSE(page.control(kIdMessageLine).visible);
  EXPECT_EQ(page.control(kIdNext).text, "Uninstall >");
  EXPECT_FALSE(page.control(kIdCancel).enabled);
  for (int i = 0; i < kComponentCount; ++i) {
    const bool installed =
        kComponents[i] == "QelZIP" || kComponents[i] == "QelHTTP" || kComponents[i] == "QelMX";
    EXPECT_EQ(page.control(kComponentBoxIds[i]).enabled, installed) << kComponents[i];
  }

  page.Click(kIdNext);  // nothing ticked: nothing happens
  EXPECT_EQ(runner.progress.windows, 0);
  EXPECT_FALSE(page.closed());

  page.Click(BoxId("QelZIP"));
  page.Click(BoxId("QelMX"));
  page.Click(BoxId("QelHTTP"));
  page.Click(BoxId("QelHTTP"));  // unticked again
  page.Click(BoxId("QelIMAP4"));  // disabled: no tick
  EXPECT_TRUE(page.control(BoxId("QelZIP")).checked);
  page.CloseBox();
  EXPECT_FALSE(page.closed());
  page.Click(kIdNext);
  EXPECT_EQ(runner.progress.windows, 1);
  EXPECT_FALSE(page.control(BoxId("QelZIP")).enabled);
  EXPECT_FALSE(page.control(BoxId("QelMX")).enabled);
  EXPECT_TRUE(page.control(BoxId("QelHTTP")).enabled);
  for (int id : kComponentBoxIds) EXPECT_FALSE(page.control(id).checked) << id;
  EXPECT_TRUE(page.control(kIdMessageLine).visible);
  EXPECT_EQ(page.control(kIdMessageLine).text, "Successfully uninstalled!");
  EXPECT_EQ(page.control(kIdNext).text, "Uninstall >");
  EXPECT_TRUE(page.active());
  EXPECT_FALSE(std::filesystem::exists(install.Path("DLLs/QelZIP.so")));
  EXPECT_TRUE(std::filesystem::exists(install.Path("DLLs/QelHTTP.so")));

  page.Click(BoxId("QelHTTP"));
  page.Click(kIdNext);
  EXPECT_EQ(page.control(kIdMessageLine).text, "Successfully uninstalled!");
  EXPECT_EQ(page.control(kIdNext).text, "Finish");
  EXPECT_FALSE(page.active());
  EXPECT_FALSE(page.closed());
  page.Click(kIdNext);
  EXPECT_EQ(page.result(), PageResult::kCancel);
  EXPECT_EQ(runner.progress.windows, 2);
}

TEST(UninstallPage, ARunShowsThreePhasesAndCountsTo99Percent) {
  ScratchInstallation install({"QelZIP"});
  TestRunner runner;
  UninstallPage page(UninstallKind::kComplete);
  runner.RunModal(page);
  EXPECT_TRUE(page.control(kIdMessageBox).visible);
  EXPECT_EQ(page.control(kIdMessageBox).text,
            "Please be sure as this will perform complete uninstall of Quarnix from path \"" +
                install.folder() + "\".");
  EXPECT_EQ(page.control(kIdNext).text, "Uninstall >");
  page.Click(kIdNext);
  EXPECT_EQ(runner.progress.phases,
            (std::vector<std::string>{"Removing Registry Entries", "Removing Files", "Removing DLLs"}));
  EXPECT_EQ(runner.progress.steps, 6 * 1666);
  ASSERT_EQ(runner.progress.percents.size(), 101u);
  EXPECT_EQ(runner.progress.percents[0], " 0 %");
  EXPECT_EQ(runner.progress.percents[1], "0%");
  EXPECT_EQ(runner.progress.percents.back(), "99%");
  EXPECT_EQ(page.control(kIdMessageBox).text, "Successfully uninstalled!");
  EXPECT_EQ(page.control(kIdNext).text, "Finish");
  page.CloseBox();
  EXPECT_EQ(page.result(), PageResult::kCancel);
  EXPECT_FALSE(std::filesystem::exists(install.folder()));
}

TEST(UninstallPage, PackagesOfferWhatTheirMarkersSay) {
  ScratchInstallation install({"QelSMTP", "QelPOP3", "QelIMAP4"});
  install.SetVendorDword(shared::kPellmora, "0");
  TestRunner runner;
  UninstallPage page(UninstallKind::kPackages);
  runner.RunModal(page);
  EXPECT_TRUE(page.control(kIdOxbrin).visible);
  EXPECT_TRUE(page.control(kIdOxbrin).enabled);
  EXPECT_FALSE(page.control(kIdPellmora).enabled);
  EXPECT_FALSE(page.control(kIdMessageBox).visible);
  page.Click(kIdOxbrin);
  page.Click(kIdNext);
  EXPECT_EQ(ScratchInstallation::VendorDword(shared::kOxbrin), "0");
  EXPECT_FALSE(page.control(kIdOxbrin).enabled);
  EXPECT_TRUE(page.control(kIdMessageBox).visible);
  EXPECT_EQ(page.control(kIdMessageBox).text, "Successfully uninstalled!");
  EXPECT_EQ(page.control(kIdNext).text, "Finish");
  EXPECT_TRUE(std::filesystem::exists(install.Path("DLLs/QelIMAP4.so")));
  EXPECT_FALSE(std::filesystem::exists(install.Path("DLLs/QelPOP3.so")));
}

// Next opens the uninstall page of the kind chosen; Back returns with the kind kept; Finish
// there ends the choice page too.
TEST(ChoicePage, NextBackAndFinish) {
  ScratchInstallation install({"QelZIP"});
  TestRunner runner;
  std::vector<UninstallKind> opened;
  const auto back = [&](Page& page) {
    opened.push_back(static_cast<UninstallPage&>(page).kind());
    page.Click(kIdBack);
  };
  runner.scripts = {
      [&](Page& page) {
        EXPECT_TRUE(page.control(kIdPackagesRadio).checked);
        page.Click(kIdComponentsRadio);
        page.Click(kIdNext);
        EXPECT_FALSE(page.closed());
        EXPECT_TRUE(page.control(kIdComponentsRadio).checked);
        page.Click(kIdCompleteRadio);
        page.Click(kIdNext);
      },
      back,
      [&](Page& page) {
        opened.push_back(static_cast<UninstallPage&>(page).kind());
        page.Click(kIdNext);  // the complete uninstall
        page.Click(kIdNext);  // Finish
      },
  };
  ChoicePage choice;
  EXPECT_EQ(runner.RunModal(choice), PageResult::kCancel);
  EXPECT_EQ(opened, (std::vector<UninstallKind>{UninstallKind::kComponents, UninstallKind::kComplete}));
  EXPECT_FALSE(std::filesystem::exists(install.folder()));

  ChoicePage cancelled;
  runner.scripts = {[](Page& page) { page.Click(kIdCancel); }};
  EXPECT_EQ(runner.RunModal(cancelled), PageResult::kCancel);
}

TEST(PageTemplates, ComponentBoxesCarryTheirComponentsAndIdsAreUnique) {
  for (const auto& layout : {ChoiceTemplate(), UninstallTemplate(), ProgressTemplate()}) {
    std::set<int> ids;
    for (const auto& control : layout.controls) {
      if (control.id == kNoId) continue;
      EXPECT_TRUE(ids.insert(control.id).second) << control.id;
    }
  }
  const auto layout = UninstallTemplate();
  for (int i = 0; i < kComponentCount; ++i) {
    bool seen = false;
    for (const auto& control : layout.controls) {
      if (control.id != kComponentBoxIds[i]) continue;
      seen = true;
      EXPECT_EQ(control.text, kComponents[i]);
      EXPECT_FALSE(control.visible);
    }
    EXPECT_TRUE(seen) << kComponents[i];
  }
  for (int icon : {kIconProgram, kIconComplete, kIconPackages, kIconComponents}) {
    EXPECT_FALSE(LoadUninstallerResource(platform::ui::ResourceKind::kIcon, icon).empty()) << icon;
  }
  EXPECT_EQ(LoadUninstallerResource(platform::ui::ResourceKind::kBitmap, kBannerBitmap).width, 499);
}

}  // namespace
}  // namespace quarnix::uninstaller
