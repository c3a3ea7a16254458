/*
 * Checks that component names compare without regard to case and that both packages contain
 * QelSMTP. The second test pins each file list by its size and first entry, and the SMTP list by
 * its last entry as well. The cases include every component without files, which must give an
 * empty span.
 */
#include "uninstaller/components.h"

#include <gtest/gtest.h>

namespace quarnix::uninstaller {
namespace {

TEST(Components, NamesCompareWithoutCaseAndPackagesShareQelSmtp) {
  // QelZIP sits at index 8 of kComponents.
  EXPECT_EQ(ComponentIndex("qelzip"), 8);
  EXPECT_EQ(ComponentIndex("QELIMAP4"), 0);
  // A name with extra characters is not a match; only whole names compare equal.
  EXPECT_EQ(ComponentIndex("QelZIP2"), -1);
  EXPECT_EQ(ComponentIndex(""), -1);
  for (const char* name : {"QelPOP3", "qelsmtp", "QelFile", "QelDSN", "QelHTTP", "QelDirectory",
                           "QelRegistry"}) {
    EXPECT_TRUE(InPackage(Package::kOxbrin, name)) << name;
  }
  EXPECT_FALSE(InPackage(Package::kOxbrin, "QelIMAP4"));
  EXPECT_TRUE(InPackage(Package::kPellmora, "QelIMAP4"));
  EXPECT_TRUE(InPackage(Package::kPellmora, "QelSMTP"));
  EXPECT_FALSE(InPackage(Package::kPellmora, "QelZIP"));
}

TEST(Components, FileTable) {
  struct Case {
    const char* component;
    size_t count;
    const char* first;
  };
  const Case cases[] = {
      {"QelSMTP", 9, "/Admin/act_qelsmtp.asp"},     {"QelRegistry", 4, "/Admin/act_qelregistry.asp"},
      {"qelimap4", 2, "/Admin/act_qelimap4.asp"},   {"QelPOP3", 1, "/CustomTags/pop.cfm"},
      {"QelHTTP", 2, "/CustomTags/http.cfm"},       {"QelZIP", 2, "/CustomTags/zip.cfm"},
      {"QelGraphGenerator", 2, "/CustomTags/graph.cfm"}, {"QelMX", 0, nullptr},
      {"QelFile", 0, nullptr}, {"QelLDAP", 0, nullptr}, {"QelDSN", 0, nullptr},
      {"QelDirectory", 0, nullptr},
  };
  for (const Case& c : cases) {
    const auto files = ComponentFiles(c.component);
    ASSERT_EQ(files.size(), c.count) << c.component;
    // Components without files have no first entry to check.
    if (c.first != nullptr) EXPECT_EQ(files[0], c.first) << c.component;
  }
  // Together with the size of 9, this fixes both ends of the QelSMTP list.
  EXPECT_EQ(ComponentFiles("QelSMTP").back(), "/CustomTags/mailparam.cfm");
}

}  // namespace
}  // namespace quarnix::uninstaller
