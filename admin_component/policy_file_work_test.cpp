// The seven INI methods on the installation's files and the two methods that write any file,
// through the automation layer.
#include "admin_component/policy_file_work.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "admin_component/testing/admin_fixture.h"
#include "platform/automation/script_call.h"

namespace quarnix::admin {
namespace {

using automation::Variant;
using Texts = std::vector<std::string>;

// Each test starts from a WebSite.ini that holds a Path section, a Security section with an empty
// value, a line without "=", a list with empty pieces and a comment, so the reads meet each of
// these shapes.
class PolicyFileTest : public testing::AdminFixture {
 protected:
  PolicyFileTest() {
    WriteInstallFile("WebSite.ini",
                     "[Path]\r\nshop = /srv/sites/shop\r\nblog=/srv/sites/blog\r\n"
                     "[Security]\r\nshop=QelZIP, QelFile\r\nblog=\r\nodd line without equals\r\n"
                     "list=one,,two,\r\n; a comment\r\n");
  }
  // Reads the installation's WebSite.ini as raw text, for byte-for-byte comparisons before and
  // after refused edits.
  std::string WebSite() { return temp_.ReadFile("install/WebSite.ini"); }
  // "" on success, the reason otherwise, so each table case compares one field.
  std::string Outcome() { return IsError() == 0 ? "" : ErrorReason(); }
};

TEST_F(PolicyFileTest, ReadsValuesListsSectionsAndKeys) {
  // Section and key names match without regard to case; pieces are trimmed, "one,,two," keeps its
  // empty middle piece and gives nothing after the final comma, and an empty value or a missing
  // section gives an empty list.
  EXPECT_EQ(ItemsOf(Call("ReturnValues", {"WebSite.ini", "Security", "shop"})), (Texts{"QelZIP", "QelFile"}));
  EXPECT_EQ(ItemsOf(Call("ReturnValues", {"WebSite.ini", "security", "LIST"})), (Texts{"one", "", "two"}));
  EXPECT_EQ(ItemsOf(Call("ReturnValues", {"WebSite.ini", "Security", "blog"})), Texts{});
  EXPECT_EQ(ItemsOf(Call("ReturnValues", {"WebSite.ini", "Nothing", "blog"})), Texts{});
  // Section and key arguments are trimmed (" Path ", " Shop "); items come out as key=value with
  // the spaces around "=" removed, and the line without "=" and the comment are skipped.
  EXPECT_EQ(ItemsOf(Call("GetAllSectionKeys", {"WebSite.ini", " Path "})),
            (Texts{"shop=/srv/sites/shop", "blog=/srv/sites/blog"}));
  EXPECT_EQ(ItemsOf(Call("GetAllSectionKeys", {"WebSite.ini", "Security"})),
            (Texts{"shop=QelZIP, QelFile", "blog=", "list=one,,two,"}));
  EXPECT_EQ(ValueOf(Call("ReturnValue", {"WebSite.ini", "Path", " Shop "})), "/srv/sites/shop");
  EXPECT_EQ(ValueOf(Call("ReturnValue", {"WebSite.ini", "Path", "nobody"})), "");
  EXPECT_EQ(IsError(), 0);
}

TEST_F(PolicyFileTest, FindsTheLineWhoseValueBeginsTheGivenText) {
  struct Case {
    const char* section;
    const char* value;
    const char* line;
  };
  // The first matching line in file order wins and is returned whole, spaces included; the
  // comparison ignores case.
  const Case cases[] = {
      {"Path", "/srv/sites/blog/2024/post.asp", "blog=/srv/sites/blog"},
      {"Path", "/SRV/SITES/SHOP/x", "shop = /srv/sites/shop"},
      {"Path", "/srv/sites", ""},  // shorter than every stored value
      {"Security", "anything", "blog="},  // an empty value begins every text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValueOf(Call("ReturnKey", {"WebSite.ini", c.section, c.value})), c.line) << c.value;
  }
}

TEST_F(PolicyFileTest, WritesThroughTheCheckedWrite) {
  // MakeSite creates real folders, because a site's path must be an existing absolute folder.
  const std::string shop = MakeSite("shop");
  const std::string blog = MakeSite("blog");
  WriteInstallFile("WebSite.ini", "[Path]\r\nshop = " + shop + "\r\nblog=" + blog + "\r\n");
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    std::string value;
    std::int16_t overwrite_flag;
    std::string outcome;
  };
  // Cases run in order and build on each other: news is registered before its own section is
  // written, a folder inside shop conflicts with shop, flag 1 refuses the existing key blog while
  // flag 0 lets blog move, and values beginning with All are stored as All.
  const Case cases[] = {
      {"new site", "Path", "news", MakeSite("news"), 0, ""},
      {"inside a site", "Path", "sub", MakeSite("shop/sub"), 0,
       "Path for the Quarnix Sentrel sub conflict with Quarnix Sentrel shop, please supply a "
       "different path"},
      {"name taken", "Path", "blog", MakeSite("other"), 1,
       "Quarnix Sentrel with name blog already exist, please supply another name"},
      {"a site moves", "Path", "blog", MakeSite("blog2") + "/", 0, ""},
      {"ALL word", "news", "QelZIP", "ALLOW", 0, ""},
      {"all list", "news", "QelFile", "all, Zip", 0, ""},
  };
  for (const Case& c : cases) {
    Call("Write", {"WebSite.ini", c.section, c.key, c.value, c.overwrite_flag});
    EXPECT_EQ(Outcome(), c.outcome) << c.name;
  }
  // The trailing slash given with blog2 is stored as given.
  EXPECT_EQ(ValueOf(Call("ReturnValue", {"WebSite.ini", "Path", "blog"})), sites_ + "/blog2/");
  EXPECT_EQ(ValueOf(Call("ReturnValue", {"WebSite.ini", "news", "QelZIP"})), "All");
  EXPECT_EQ(ValueOf(Call("ReturnValue", {"WebSite.ini", "news", "QelFile"})), "All");
  // The refused sub site was never written.
  EXPECT_EQ(ValueOf(Call("ReturnValue", {"WebSite.ini", "Path", "sub"})), "");

  // An empty value deletes the key.
  Call("Write", {"WebSite.ini", "news", "QelFile", "", std::int16_t{0}});
  EXPECT_EQ(Outcome(), "");
  EXPECT_EQ(WebSite().find("QelFile=All"), std::string::npos);
}

// A site named after a section of WebSite.ini would share that section (a site named Path
// turns its method lists into fake sites, and removing it unregisters every site), and a site
// folder must be an absolute folder that exists: all refused, the file untouched.
TEST_F(PolicyFileTest, RefusesReservedSiteNamesAndFoldersThatAreNoAbsoluteExistingFolder) {
  const std::string folder = MakeSite("fresh");
  const std::string reserved = " is reserved by WebSite.ini, please supply another name";
  // Builds the folder-refusal text from a key and the reason that follows it.
  const auto folder_refusal = [](const char* key, const char* reason) {
    return std::string("Path for the Quarnix Sentrel ") + key + reason +
           ", please supply a different path";
  };
  const char* not_absolute = " must be an absolute folder path without \".\" or \"..\" parts";
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    std::string value;
    std::string outcome;
  };
  // Reserved names are matched without case and are refused both as a key under Path and as a
  // section named after one. A folder must be absolute, have no "." or ".." parts even inside an
  // otherwise absolute path, exist, and not be a file.
  const Case cases[] = {
      {"site Path", "Path", "Path", folder, "Quarnix Sentrel with name Path" + reserved},
      {"site path in lower case", "path", "path", folder, "Quarnix Sentrel with name path" + reserved},
      {"site Security", "Path", "SECURITY", folder, "Quarnix Sentrel with name SECURITY" + reserved},
      {"components of site Security", "Security", "Security", "QelZIP",
       "Quarnix Sentrel with name Security" + reserved},
      {"relative folder", "Path", "rel", "relative/path", folder_refusal("rel", not_absolute)},
      {"parent folder", "Path", "up", "../etc", folder_refusal("up", not_absolute)},
      {"parent inside", "Path", "up", sites_ + "/../etc", folder_refusal("up", not_absolute)},
      {"dot inside", "Path", "dot", sites_ + "/./fresh", folder_refusal("dot", not_absolute)},
      {"missing folder", "Path", "gone", sites_ + "/gone",
       folder_refusal("gone", " names no existing folder")},
      {"a file, no folder", "Path", "file", WriteSiteFile("file.txt", "x"),
       folder_refusal("file", " names no existing folder")},
  };
  // Snapshot used to show that each refusal leaves the file unchanged, byte for byte.
  const std::string before = WebSite();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Call("Write", {"WebSite.ini", c.section, c.key, c.value, std::int16_t{1}});
    EXPECT_EQ(Outcome(), c.outcome);
    EXPECT_EQ(WebSite(), before);
  }
  // Neither can WebSite.ini's own sections be removed as if they were a site's.
  for (const char* section : {"Path", "security"}) {
    SCOPED_TRACE(section);
    Call("DeleteSection", {"WebSite.ini", section});
    EXPECT_EQ(Outcome(), std::string("Section ") + section +
                             " of WebSite.ini holds every Quarnix Sentrel's entry and is not removed");
    EXPECT_EQ(WebSite(), before);
  }
  // The same names are ordinary in another file, and a site named otherwise is written.
  WriteInstallFile("Other.ini", "");
  // The reserved-name and folder rules apply only to WebSite.ini, so a relative value under Path
  // in Other.ini is written.
  Call("Write", {"Other.ini", "Path", "Path", "relative", std::int16_t{1}});
  EXPECT_EQ(Outcome(), "");
  // A name that only begins with a reserved one is allowed.
  Call("Write", {"WebSite.ini", "Path", "Pathway", folder, std::int16_t{1}});
  EXPECT_EQ(Outcome(), "");
}

TEST_F(PolicyFileTest, DeletesKeysAndSections) {
  Call("Delete", {"WebSite.ini", "Path", "shop"});
  EXPECT_EQ(Outcome(), "");
  Call("Delete", {"WebSite.ini", "Path", "blog"});
  // Deleting a section's last key removes its header too.
  EXPECT_EQ(WebSite().find("[Path]"), std::string::npos);  // no line left, no section
  Call("Write", {"WebSite.ini", "shop", "QelZIP", "List", std::int16_t{0}});
  // DeleteSection matches the section name without case, and deleting a missing section is a
  // success.
  Call("DeleteSection", {"WebSite.ini", "SHOP"});
  EXPECT_EQ(Outcome(), "");
  EXPECT_EQ(WebSite().find("[shop]"), std::string::npos);
  Call("DeleteSection", {"WebSite.ini", "Missing"});
  EXPECT_EQ(Outcome(), "");
}

TEST_F(PolicyFileTest, InsertReplacesTheTextBetweenTheFirstMarkers) {
  struct Case {
    const char* name;
    const char* before;
    const char* source;
    const char* start;
    const char* end;
    const char* after;
  };
  // Only the first start marker and the first end marker after it count, and markers are compared
  // with case. The new text is followed by CRLF, and when no pair is found the file is left as it
  // is.
  const Case cases[] = {
      {"between markers", "head<!--S-->old<!--E-->tail", "new", "<!--S-->", "<!--E-->",
       "head<!--S-->new\r\n<!--E-->tail"},
      {"adjacent markers", "<a><b>", "x", "<a>", "<b>", "<a>x\r\n<b>"},
      {"repeated markers: the first pair", "[s]1[e][s]2[e]", "n", "[s]", "[e]", "[s]n\r\n[e][s]2[e]"},
      {"end only before start", "[e][s]x", "n", "[s]", "[e]", "[e][s]x"},
      {"no start", "abc", "n", "[s]", "[e]", "abc"},
      {"markers compared with case", "[S]x[e]", "n", "[s]", "[e]", "[S]x[e]"},
      {"same marker twice", "|a|b|", "n", "|", "|", "|n\r\n|b|"},
  };
  for (const Case& c : cases) {
    const std::string file = temp_.WriteFile("page.htm", c.before);
    Call("Insert", {file, c.source, c.start, c.end});
    EXPECT_EQ(Outcome(), "") << c.name;
    EXPECT_EQ(temp_.ReadFile("page.htm"), c.after) << c.name;
  }
  // A missing file reads as empty and has no markers: nothing is written.
  Call("Insert", {temp_.Join("missing.htm"), "n", "<", ">"});
  EXPECT_EQ(Outcome(), "");
  EXPECT_FALSE(std::filesystem::exists(temp_.Join("missing.htm")));
}

TEST_F(PolicyFileTest, UniqueFileNameCreatesTheFirstFreeName) {
  const std::string folder = temp_.Join("files/");
  struct Case {
    const char* name;
    std::vector<const char*> existing;
    const char* file;
    const char* created;
  };
  // The counter goes before the first dot, so "name.tar.gz" becomes "name0.tar.gz" and ".profile"
  // becomes "0.profile"; a name with no dot gains a trailing one. Counting starts at 0 and stops
  // at the first free name.
  const Case cases[] = {
      {"free name", {}, "report.txt", "report.txt"},
      {"taken name", {"name.tar.gz"}, "name.tar.gz", "name0.tar.gz"},
      {"taken twice", {"name.tar.gz", "name0.tar.gz"}, "name.tar.gz", "name1.tar.gz"},
      {"no extension", {"readme"}, "readme", "readme0."},
      {"leading dot", {".profile"}, ".profile", "0.profile"},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case, so files from earlier cases don't take names.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const char* name : c.existing) temp_.WriteFile("files/" + std::string(name), "old text");
    const Variant result = Call("UniqueFileName", {folder + c.file, std::int16_t{0}});
    EXPECT_EQ(Outcome(), "") << c.name;
    EXPECT_EQ(result.bstr().ToUtf8(), folder + c.created) << c.name;
    // Without Copy the created file is empty.
    EXPECT_EQ(temp_.ReadFile("files/" + std::string(c.created)), "") << c.name;
    EXPECT_TRUE(std::filesystem::exists(folder + c.created)) << c.name;
  }
  // With Copy the new file holds the old file's text.
  const Variant copy = Call("UniqueFileName", {folder + ".profile", std::int16_t{1}});
  EXPECT_EQ(copy.bstr().ToUtf8(), folder + "1.profile");
  EXPECT_EQ(temp_.ReadFile("files/1.profile"), "old text");
  // A folder that does not exist cannot take the file.
  Call("UniqueFileName", {temp_.Join("nowhere/x.txt"), std::int16_t{0}});
  EXPECT_EQ(IsError(), 1);
  EXPECT_FALSE(ErrorReason().empty());
}

TEST_F(PolicyFileTest, UniqueFileNameWithoutAFolderStaysInTheCurrentFolder) {
  const std::filesystem::path previous = std::filesystem::current_path();
  // Switches the working folder so the bare name resolves there, and restores it before the
  // checks.
  std::filesystem::current_path(temp_.path());
  temp_.WriteFile("plain.txt", "x");
  const Variant result = Call("UniqueFileName", {"plain.txt", std::int16_t{0}});
  std::filesystem::current_path(previous);
  // The result keeps the bare form, with no folder added.
  EXPECT_EQ(result.bstr().ToUtf8(), "plain0.txt");
  EXPECT_TRUE(std::filesystem::exists(temp_.Join("plain0.txt")));
}

}  // namespace
}  // namespace quarnix::admin
