/*
 * Tests WriteChecked against a WebSite.ini holding two sites in Path, one written with blanks, and
 * an alpha entry in Security. The cases cover overlap refusals in both directions and in any
 * letter case, trimming of keys and values, and name refusals driven by refuse_existing. They also
 * cover both wordings, deletion by an empty value, refusals that leave the file unchanged, section
 * creation in new files, and a failing section creation.
 */
#include "shared/write_checked.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/temp_folder.h"
#include "shared/ini_store.h"

namespace quarnix::shared {
namespace {

constexpr auto kAdmin = CheckedWriteWording::kAdministration;
constexpr auto kInstaller = CheckedWriteWording::kInstaller;

class WriteCheckedTest : public ::testing::Test {
 protected:
  // The beta line has blanks around "=" and after the folder, and trimmed reads return them as
  // "beta" and "/srv/sites/beta".
  WriteCheckedTest()
      : file_(temp_.WriteFile("WebSite.ini",
                              "[Path]\r\nalpha=/srv/sites/alpha\r\nbeta = /srv/sites/beta \r\n"
                              "[Security]\r\nalpha=QelZIP\r\n")) {}

  std::string Value(std::string_view section, std::string_view key) const {
    return IniStore::GetValue(file_, section, key);
  }

  quarnix::testing::TempFolder temp_;
  std::string file_;
};

TEST_F(WriteCheckedTest, SitePathsMayNotOverlap) {
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
    std::string expected;
  };
  const std::string alpha_conflict =
      "Path for the Quarnix Sentrel new conflict with Quarnix Sentrel alpha, please supply a "
      "different path";
  // The cases run in order against the same file, so the gamma write and alpha's move stay for the
  // later cases and the checks below.
  const Case cases[] = {
      {"folder inside a site's folder", "Path", "new", "/srv/sites/alpha/sub", alpha_conflict},
      {"folder holding a site's folder", "Path", "new", "/srv/sites", alpha_conflict},
      {"sibling sharing the name's start", "Path", "new", "/srv/sites/alpha2", alpha_conflict},
      {"same folder in other case", "Path", "new", "/SRV/Sites/ALPHA", alpha_conflict},
      {"section name in lower case", "path", "new", "/srv/sites/alpha/x", alpha_conflict},
      {"second site, its stored blanks trimmed", "Path", "new", "/srv/sites/beta/x",
       "Path for the Quarnix Sentrel new conflict with Quarnix Sentrel beta, please supply a "
       "different path"},
      {"empty value is a prefix of every path", "Path", "gamma", "",
       "Path for the Quarnix Sentrel gamma conflict with Quarnix Sentrel alpha, please supply "
       "a different path"},
      {"separate folder", "Path", "gamma", "/srv/sites/gamma", ""},
      {"a site moves its own folder", "Path", "ALPHA", "/srv/sites/alpha/v2", ""},
      {"other sections are not compared", "Security", "new", "/srv/sites/alpha", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteChecked(file_, c.section, c.key, c.value, 0, kAdmin), c.expected) << c.name;
  }
  EXPECT_EQ(Value("Path", "gamma"), "/srv/sites/gamma");
  EXPECT_EQ(Value("Path", "alpha"), "/srv/sites/alpha/v2");
  // Every write for "new" was refused, so no such key exists.
  EXPECT_EQ(Value("Path", "new"), "");
}

// Reads give keys and values back trimmed: blanks around them neither hide a taken name nor
// an overlapping folder, and never let a second line for a site in.
TEST_F(WriteCheckedTest, BlanksAroundKeyAndValueHideNothing) {
  struct Case {
    const char* name;
    const char* key;
    const char* value;
    std::int16_t refuse_existing;
    std::string expected;
  };
  const Case cases[] = {
      {"folder inside a site's folder behind a blank", "new", " /srv/sites/alpha/sub", 0,
       "Path for the Quarnix Sentrel new conflict with Quarnix Sentrel alpha, please supply a "
       "different path"},
      {"value of blanks only reads as empty", "new", "   ", 0,
       "Path for the Quarnix Sentrel new conflict with Quarnix Sentrel alpha, please supply a "
       "different path"},
      {"taken name behind blanks", " alpha ", "/srv/sites/gamma", 1,
       "Quarnix Sentrel with name  alpha  already exist, please supply another name"},
      {"key with blanks is not the site's own line", " beta", "/srv/sites/beta2", 0,
       "Path for the Quarnix Sentrel  beta conflict with Quarnix Sentrel beta, please supply a "
       "different path"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteChecked(file_, "Path", c.key, c.value, c.refuse_existing, kAdmin), c.expected)
        << c.name;
  }
  EXPECT_EQ(Value("Path", "alpha"), "/srv/sites/alpha");
  EXPECT_EQ(Value("Path", "new"), "");
  // The section holds exactly the two starting lines, so no refused write added one.
  EXPECT_EQ(IniStore::GetSectionLines(file_, "Path"),
            (TextList{"alpha=/srv/sites/alpha", "beta = /srv/sites/beta"}));
}

TEST_F(WriteCheckedTest, InstallerWording) {
  EXPECT_EQ(WriteChecked(file_, "Path", "alpha", "/x", 1, kInstaller),
            "Quarnix Sentrel with name alpha already exist. Please supply another name");
  EXPECT_EQ(WriteChecked(file_, "Path", "new", "/srv/sites/alpha/x", 0, kInstaller),
            "Path for the Quarnix Sentrel new conflict with Quarnix Sentrel alpha. Please supply "
            "a different path");
}

TEST_F(WriteCheckedTest, TakenNamesAreRefusedOnlyWhenAsked) {
  // Any nonzero refuse_existing refuses, including -1, and the taken-name check matches ALPHA to
  // alpha.
  EXPECT_EQ(WriteChecked(file_, "Security", "ALPHA", "QelZIP", 1, kAdmin),
            "Quarnix Sentrel with name ALPHA already exist, please supply another name");
  EXPECT_EQ(WriteChecked(file_, "Security", "alpha", "QelSMTP", -1, kAdmin),
            "Quarnix Sentrel with name alpha already exist, please supply another name");
  EXPECT_EQ(Value("Security", "alpha"), "QelZIP");
  EXPECT_EQ(WriteChecked(file_, "Security", "alpha", "QelSMTP", 0, kAdmin), "");
  EXPECT_EQ(Value("Security", "alpha"), "QelSMTP");
  // beta exists only in Path, so the refusal does not apply in Security.
  EXPECT_EQ(WriteChecked(file_, "Security", "beta", "QelZIP", 1, kAdmin), "");
}

TEST_F(WriteCheckedTest, ExistingEmptySitePathConflictsWithEverySite) {
  // This overwrites the file that file_ names; "nowhere" has an empty value, which is a prefix of
  // every folder.
  temp_.WriteFile("WebSite.ini", "[Path]\r\nnowhere=\r\n");
  EXPECT_EQ(WriteChecked(file_, "Path", "shop", "/srv/sites/shop", 0, kAdmin),
            "Path for the Quarnix Sentrel shop conflict with Quarnix Sentrel nowhere, please "
            "supply a different path");
}

TEST_F(WriteCheckedTest, EmptyValueDeletesTheKeyAndAnEmptiedSection) {
  temp_.WriteFile("WebSite.ini",
                  "[Path]\r\nalpha=/srv/sites/alpha\r\n[Security]\r\nalpha=QelZIP\r\n");
  EXPECT_EQ(WriteChecked(file_, "Path", "alpha", "", 0, kAdmin), "");
  // Deleting the only Path entry removes the emptied section too.
  EXPECT_EQ(IniStore::GetSectionNames(file_), TextList{"Security"});
}

TEST_F(WriteCheckedTest, RefusedWriteLeavesTheFileAsItWas) {
  const std::string before = temp_.ReadFile("WebSite.ini");
  // One path refusal and one name refusal, neither of which may change a byte.
  EXPECT_NE(WriteChecked(file_, "Path", "new", "/srv/sites/alpha/x", 0, kAdmin), "");
  EXPECT_NE(WriteChecked(file_, "Path", "alpha", "/x", 1, kAdmin), "");
  EXPECT_EQ(temp_.ReadFile("WebSite.ini"), before);
}

TEST_F(WriteCheckedTest, CreatesTheSectionItWritesInto) {
  const std::string admin = temp_.Join("Admin.ini");  // no such file yet
  // The file does not exist yet; section creation makes it before the write.
  EXPECT_EQ(WriteChecked(admin, "Settings", "Installed", "QelZIP,QelSMTP", 0, kInstaller), "");
  EXPECT_EQ(IniStore::GetValue(admin, "Settings", "Installed"), "QelZIP,QelSMTP");
  // The new section "shop" is empty, so refusing taken names still lets the first key in.
  EXPECT_EQ(WriteChecked(file_, "shop", "QelZIP", "All", 1, kAdmin), "");
  EXPECT_EQ(Value("shop", "QelZIP"), "All");
}

TEST_F(WriteCheckedTest, FailedSectionCreationIsReported) {
  // A plain file where the policy file's folder should be: refused even for root.
  temp_.WriteFile("plain", "not a folder");
  // A path below a plain file cannot be created, so section creation fails and its system text is
  // returned before any check runs.
  EXPECT_EQ(WriteChecked(temp_.Join("plain") + "/WebSite.ini", "Path", "shop", "/srv/sites/shop",
                         0, kAdmin),
            "The system cannot find the path specified.\r\n");
}

}  // namespace
}  // namespace quarnix::shared
