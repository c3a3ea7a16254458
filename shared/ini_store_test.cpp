/*
 * Tests IniStore against a real Admin.ini in a temporary folder. Reads come back trimmed, with
 * section and key matched in any case; writes produce CRLF lines in write order; deleting the last
 * key removes the section; and failing writes return the system's text. Tests without a fixture
 * pin down SplitList, comma-list lookup, ListAdd and ListRemove with tables of inputs and expected
 * outputs.
 */
#include "shared/ini_store.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/temp_folder.h"

namespace quarnix::shared {
namespace {

// Each test gets its own scratch folder; Admin() is the file's path, and Write and Content replace
// and read its whole text.
class IniStoreTest : public ::testing::Test {
 protected:
  std::string Admin() const { return folder_.Join("Admin.ini"); }
  std::string Write(const std::string& content) const {
    return folder_.WriteFile("Admin.ini", content);
  }
  std::string Content() const { return folder_.ReadFile("Admin.ini"); }

  quarnix::testing::TempFolder folder_;
};

TEST_F(IniStoreTest, ReadsTrimmedTexts) {
  // The line without "=" is kept by GetSectionLines but skipped by KeysOf and ValuesOf; section
  // "B" has no lines at all.
  Write("[A]\r\nInstalled =   QelZIP, QelSMTP  \r\nno equals\r\n[B]\r\n");
  // Section "a" and key "INSTALLED" find "A" and "Installed", because lookups ignore letter case;
  // the blanks around the value are gone.
  EXPECT_EQ(IniStore::GetValue(Admin(), "a", "INSTALLED"), "QelZIP, QelSMTP");
  EXPECT_EQ(IniStore::GetSectionNames(Admin()), (TextList{"A", "B"}));
  const TextList lines = IniStore::GetSectionLines(Admin(), "A");
  EXPECT_EQ(lines, (TextList{"Installed =   QelZIP, QelSMTP", "no equals"}));
  EXPECT_EQ(IniStore::KeysOf(lines), TextList{"Installed"});
  EXPECT_EQ(IniStore::ValuesOf(lines), TextList{"QelZIP, QelSMTP"});
  EXPECT_EQ(IniStore::GetSectionLines(Admin(), "B"), TextList{});
  EXPECT_EQ(IniStore::GetValue(folder_.Join("missing.ini"), "A", "Installed"), "");
  EXPECT_EQ(IniStore::GetSectionNames(folder_.Join("missing.ini")), TextList{});
}

TEST_F(IniStoreTest, ReadsASectionFarLongerThanTheFirstBuffer) {
  std::string content = "[Path]\n";
  TextList expected;
  // Fifty lines, each like "site7=/srv/www/site7", must all come back, in file order.
  for (int i = 0; i < 50; ++i) {
    expected.push_back("site" + std::to_string(i) + "=/srv/www/site" + std::to_string(i));
    content += expected.back() + "\n";
  }
  Write(content);
  EXPECT_EQ(IniStore::GetSectionLines(Admin(), "Path"), expected);
}

TEST_F(IniStoreTest, WritesAndDeletes) {
  EXPECT_EQ(IniStore::SetValue(Admin(), "Settings", "Installed", "QelZIP"), "");
  EXPECT_EQ(IniStore::SetValue(Admin(), "Settings", "Applied", "QelZIP"), "");
  EXPECT_EQ(Content(), "[Settings]\r\nInstalled=QelZIP\r\nApplied=QelZIP\r\n");

  // An empty value deletes the key; the last key takes the section header with it.
  EXPECT_EQ(IniStore::SetValue(Admin(), "Settings", "Installed", ""), "");
  EXPECT_EQ(Content(), "[Settings]\r\nApplied=QelZIP\r\n");
  // The section and key, given in another case, still match; removing the last key leaves an empty
  // file.
  EXPECT_EQ(IniStore::SetValue(Admin(), "SETTINGS", "applied", ""), "");
  EXPECT_EQ(Content(), "");

  EXPECT_EQ(IniStore::CreateSection(Admin(), "MySite"), "");
  EXPECT_EQ(IniStore::SetValue(Admin(), "MySite", "QelZIP", "All"), "");
  const std::string before = Content();
  // The second call finds "MySite" whatever the case and returns "" without touching the file.
  EXPECT_EQ(IniStore::CreateSection(Admin(), "MYSITE"), "");
  EXPECT_EQ(Content(), before) << "an existing section is not written again";
  EXPECT_EQ(IniStore::DeleteSection(Admin(), "mysite"), "");
  EXPECT_EQ(IniStore::GetSectionNames(Admin()), TextList{});
}

TEST_F(IniStoreTest, WriteFailuresReturnTheSystemText) {
  // The folder "missing" does not exist, so both the write and the section creation fail with the
  // system's path text.
  const std::string elsewhere = folder_.Join("missing/Admin.ini");
  EXPECT_EQ(IniStore::SetValue(elsewhere, "A", "b", "c"),
            "The system cannot find the path specified.\r\n");
  EXPECT_EQ(IniStore::CreateSection(elsewhere, "A"), "The system cannot find the path specified.\r\n");
  // A name that would smuggle lines into the policy file is refused.
  Write("[Path]\r\nMySite=/srv/mysite\r\n");
  EXPECT_EQ(IniStore::SetValue(Admin(), "Path", "MySite", "/srv/x\r\n[Settings]\r\nApplied="),
            "The parameter is incorrect.\r\n");
  // The refused write leaves the file exactly as it was.
  EXPECT_EQ(Content(), "[Path]\r\nMySite=/srv/mysite\r\n");
}

TEST(IniStoreLists, SplitList) {
  struct Case {
    const char* text;
    TextList items;
  };
  // ",a" keeps its leading empty item while "a," drops the trailing one; "," alone gives a single
  // empty item.
  const Case cases[] = {
      {"", {}},
      {"QelZIP", {"QelZIP"}},
      {" a , b ,c ", {"a", "b", "c"}},
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"a,", {"a"}},
      {",", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(IniStore::SplitList(c.text, ','), c.items) << c.text;
  // A separator byte outside ASCII works the same way as ",".
  EXPECT_EQ(IniStore::SplitList("A\xFA" "B", '\xFA'), (TextList{"A", "B"}));
  EXPECT_EQ(IniStore::TrimText(" \t\v\f\r\nx y\r\n"), "x y");
}

TEST(IniStoreLists, CommaListsCompareWholeItemsWithoutCase) {
  struct Case {
    const char* list;
    const char* name;
    bool contains;
  };
  // {"a,,b", ""} is true because the empty middle item equals the empty name, while {"", ""} is
  // false because "" splits into no items at all.
  const Case cases[] = {
      {"QelSMTP,  qelzip  ,QelPOP3", "QelZIP", true},
      {"QelZIP2", "QelZIP", false},
      {"", "QelZIP", false},
      {"", "", false},
      {"QelZIP", " QelZIP", false},  // the name looked for is not trimmed
      {"a,,b", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IniStore::CommaListContains(c.list, c.name), c.contains) << c.list << " / " << c.name;
  }
  EXPECT_TRUE(IniStore::ListContains({"QelZIP"}, "qelzip"));
  EXPECT_FALSE(IniStore::ListContains({}, ""));
}

TEST(IniStoreLists, ListAddAndListRemove) {
  struct Case {
    const char* list;
    const char* name;
    const char* added;
    const char* removed;
  };
  // Where the name is present, ListAdd returns the input unchanged, while ListRemove rebuilds the
  // rest trimmed and comma-joined; the last case keeps the empty item, giving ",b".
  const Case cases[] = {
      {"QelSMTP", "QelZIP", "QelSMTP,QelZIP", "QelSMTP"},
      {"QelSMTP , qelzip", "QelZIP", "QelSMTP , qelzip", "QelSMTP"},
      {" QelSMTP , QelZIP , QelPOP3 ", "QelZIP", " QelSMTP , QelZIP , QelPOP3 ", "QelSMTP,QelPOP3"},
      {"", "QelZIP", "QelZIP", ""},
      {"QelZIP", "QelZIP", "QelZIP", ""},
      {"QelZIP, qelzip", "QelZIP", "QelZIP, qelzip", ""},
      {"a,,b", "a", "a,,b", ",b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IniStore::ListAdd(c.list, c.name), c.added) << c.list;
    EXPECT_EQ(IniStore::ListRemove(c.list, c.name), c.removed) << c.list;
  }
}

}  // namespace
}  // namespace quarnix::shared
