// The pages' models for each kind and state, on scratch installations, with a progress window
// that records what a run shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "shared/registry_store.h"
#include "shared/vendor_key.h"
#include "uninstaller/choice_page_model.h"
#include "uninstaller/page_layouts.h"
#include "uninstaller/uninstall_page_model.h"
#include "uninstaller/testing/scratch_installation.h"

namespace quarnix::uninstaller {
namespace {

using testing::ScratchInstallation;

class RecordingProgress : public ProgressView {
 public:
  void Open(const ProgressModel& progress) override {
    ++opened;
    percents.push_back(progress.percent_text());
  }
  void Close() override { ++closed; }
  void Update(const ProgressModel& progress) override {
    if (!progress.phase_text().empty() &&
        (phases.empty() || phases.back() != progress.phase_text())) {
      phases.push_back(progress.phase_text());
    }
    if (percents.back() != progress.percent_text()) percents.push_back(progress.percent_text());
  }
  void DispatchPending() override { ++dispatched; }

  int opened = 0, closed = 0, dispatched = 0;
  std::vector<std::string> phases, percents;
};

int BoxId(const char* component) { return kComponentBoxIds[ComponentIndex(component)]; }

TEST(UninstallPage, WithoutAnInstallationEachKindFinishesWithItsText) {
  ScratchInstallation install({"QelZIP"});
  install.RemoveVendorValue(shared::kInstallationPath);
  const UninstallPageModel complete(UninstallKind::kComplete);
  EXPECT_TRUE(complete.MessageBoxShown());
  EXPECT_EQ(complete.message_box(), "Unable to find any installation for Quarnix.");
  EXPECT_EQ(complete.next_text(), "Finish");
  EXPECT_FALSE(complete.active());

  const UninstallPageModel components(UninstallKind::kComponents);
  for (int id : kComponentBoxIds) {
    EXPECT_TRUE(components.Box(id).shown) << id;
    EXPECT_FALSE(components.Box(id).enabled) << id;
  }
  EXPECT_FALSE(components.Box(kIdOxbrin).shown);
  EXPECT_TRUE(components.MessageLineShown());
  EXPECT_EQ(components.message_line(), "Unable to find any installation for Quarnix components.");
  EXPECT_EQ(components.next_text(), "Finish");

  UninstallPageModel packages(UninstallKind::kPackages);
  EXPECT_FALSE(packages.Box(kIdOxbrin).enabled);
  EXPECT_FALSE(packages.Box(kIdPellmora).enabled);
  EXPECT_FALSE(packages.Box(kComponentBoxIds[0]).shown);
  EXPECT_TRUE(packages.MessageBoxShown());
  EXPECT_EQ(packages.message_box(), "Unable to find any installation for Quarnix packages.");
  EXPECT_EQ(packages.PressNext(nullptr), PageResult::kEnd);
  EXPECT_EQ(packages.PressClose(), PageResult::kEnd);
}

TEST(UninstallPage, ComponentsRunUntilNothingIsLeft) {
  ScratchInstallation install({"QelZIP", "QelHTTP", "QelMX"});
  UninstallPageModel page(UninstallKind::kComponents);
  EXPECT_TRUE(page.active());
  EXPECT_FALSE(page.MessageLineShown());
  EXPECT_EQ(page.next_text(), "Uninstall >");
  for (int i = 0; i < kComponentCount; ++i) {
    const bool installed = kComponents[i] == "QelZIP" || kComponents[i] == "QelHTTP" || kComponents[i] == "QelMX";
    EXPECT_EQ(page.Box(kComponentBoxIds[i]).enabled, installed) << kComponents[i];
  }

  RecordingProgress progress;
  EXPECT_EQ(page.PressNext(&progress), PageResult::kStay);  // nothing ticked
  EXPECT_EQ(progress.opened, 0);
  EXPECT_TRUE(std::filesystem::exists(install.Path("DLLs/QelZIP.so")));

  page.Click(BoxId("QelZIP"));
  page.Click(BoxId("QelMX"));
  page.Click(BoxId("QelHTTP"));
  page.Click(BoxId("QelHTTP"));  // unticked again
  EXPECT_EQ(page.PressClose(), PageResult::kStay);
  EXPECT_EQ(page.PressNext(&progress), PageResult::kStay);
  EXPECT_EQ(progress.opened, 1);
  EXPECT_EQ(progress.closed, 1);
  EXPECT_FALSE(page.Box(BoxId("QelZIP")).enabled);
  EXPECT_FALSE(page.Box(BoxId("QelMX")).enabled);
  EXPECT_TRUE(page.Box(BoxId("QelHTTP")).enabled);
  for (int id : kComponentBoxIds) EXPECT_FALSE(page.Box(id).ticked) << id;
  EXPECT_TRUE(page.MessageLineShown());
  EXPECT_EQ(page.message_line(), "Successfully uninstalled!");
  EXPECT_EQ(page.next_text(), "Uninstall >");
  EXPECT_TRUE(page.active());
  EXPECT_FALSE(std::filesystem::exists(install.Path("DLLs/QelZIP.so")));
  EXPECT_TRUE(std::filesystem::exists(install.Path("DLLs/QelHTTP.so")));

  page.Click(BoxId("QelHTTP"));
  EXPECT_EQ(page.PressNext(&progress), PageResult::kStay);
  EXPECT_EQ(page.message_line(), "Successfully uninstalled!");
  EXPECT_EQ(page.next_text(), "Finish");
  EXPECT_FALSE(page.active());
  EXPECT_EQ(page.PressNext(&progress), PageResult::kEnd);
  EXPECT_EQ(progress.opened, 2);
  EXPECT_EQ(page.PressBack(), PageResult::kBack);
}

TEST(UninstallPage, ARunShowsThreePhasesAndCountsTo99Percent) {
  ScratchInstallation install({"QelZIP"});
  UninstallPageModel page(UninstallKind::kComplete);
  EXPECT_TRUE(page.MessageBoxShown());
  EXPECT_EQ(page.message_box(),
            "Please be sure as this will perform complete uninstall of Quarnix from path \"" +
                install.folder() + "\".");
  EXPECT_EQ(page.next_text(), "Uninstall >");
  RecordingProgress progress;
  EXPECT_EQ(page.PressNext(&progress), PageResult::kStay);
  EXPECT_EQ(progress.phases,
            (std::vector<std::string>{"Removing Registry Entries", "Removing Files", "Removing DLLs"}));
  ASSERT_EQ(progress.percents.size(), 101u);
  EXPECT_EQ(progress.percents.front(), " 0 %");
  EXPECT_EQ(progress.percents[1], "0%");
  EXPECT_EQ(progress.percents.back(), "99%");
  EXPECT_EQ(progress.dispatched, 6 * 1666);
  EXPECT_EQ(page.message_box(), "Successfully uninstalled!");
  EXPECT_EQ(page.next_text(), "Finish");
  EXPECT_EQ(page.PressClose(), PageResult::kEnd);
  EXPECT_FALSE(std::filesystem::exists(install.folder()));
}

TEST(UninstallPage, PackagesOfferWhatTheirMarkersSay) {
  ScratchInstallation install({"QelSMTP", "QelPOP3", "QelIMAP4"});
  install.SetVendorDword(shared::kPellmora, "0");
  UninstallPageModel page(UninstallKind::kPackages);
  EXPECT_TRUE(page.Box(kIdOxbrin).shown);
  EXPECT_TRUE(page.Box(kIdOxbrin).enabled);
  EXPECT_FALSE(page.Box(kIdPellmora).enabled);
  EXPECT_FALSE(page.MessageBoxShown());
  RecordingProgress progress;
  page.Click(kIdOxbrin);
  page.PressNext(&progress);
  EXPECT_EQ(ScratchInstallation::VendorDword(shared::kOxbrin), "0");
  EXPECT_FALSE(page.Box(kIdOxbrin).enabled);
  EXPECT_TRUE(page.MessageBoxShown());
  EXPECT_EQ(page.message_box(), "Successfully uninstalled!");
  EXPECT_EQ(page.next_text(), "Finish");
  EXPECT_TRUE(std::filesystem::exists(install.Path("DLLs/QelIMAP4.so")));
  EXPECT_FALSE(std::filesystem::exists(install.Path("DLLs/QelPOP3.so")));
}

TEST(ChoicePage, RadioButtonsSelectTheKind) {
  ChoicePageModel page;
  EXPECT_EQ(page.kind(), UninstallKind::kPackages);
  EXPECT_EQ(page.SelectedRadio(), kIdPackagesRadio);
  page.Click(kIdCompleteRadio);
  EXPECT_EQ(page.kind(), UninstallKind::kComplete);
  page.Click(kIdNext);
  EXPECT_EQ(page.kind(), UninstallKind::kComplete);
  page.Click(kIdComponentsRadio);
  EXPECT_EQ(page.SelectedRadio(), kIdComponentsRadio);
}

TEST(PageLayouts, ComponentBoxesCarryTheirComponentsAndIdsAreUnique) {
  for (const PageSpec* page : {&ChoicePage(), &UninstallPage(), &ProgressWindow()}) {
    std::set<int> ids;
    for (const ControlSpec& control : page->controls) {
      if (control.id != kNoId) EXPECT_TRUE(ids.insert(control.id).second) << control.id;
    }
  }
  for (int i = 0; i < kComponentCount; ++i) {
    bool seen = false;
    for (const ControlSpec& control : UninstallPage().controls) {
      if (control.id != kComponentBoxIds[i]) continue;
      seen = true;
      EXPECT_EQ(control.text, kComponents[i]);
      EXPECT_EQ(control.kinds, kKindComponents);
    }
    EXPECT_TRUE(seen) << kComponents[i];
  }
}

TEST(ProgressModel, StepsPastTheTopStartOver) {
  ProgressModel progress;
  EXPECT_EQ(progress.percent_text(), " 0 %");
  for (int i = 0; i < 9999; ++i) progress.Step();
  EXPECT_EQ(progress.percent_text(), "99%");
  EXPECT_TRUE(progress.Step());
  EXPECT_EQ(progress.percent_text(), "100%");
  EXPECT_TRUE(progress.Step());
  EXPECT_EQ(progress.position(), 1);
  EXPECT_EQ(progress.percent_text(), "0%");
}

}  // namespace
}  // namespace quarnix::uninstaller
