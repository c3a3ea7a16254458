/*
 * Tests PathConfinement against a real temporary tree with symbolic links: links that stay inside,
 * lead out, dangle, climb relatively, reach a neighbouring site, or loop. Paths are built from the
 * canonical root, so only the planted links, not the temporary folder's own location, decide the
 * results.
 */
#include "sentrel/path_confinement.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/temp_folder.h"
#include "sentrel/refusal_messages.h"

namespace quarnix::sentrel {
namespace {

namespace fs = std::filesystem;

// root/sites/shop is the site; root/sites/shop2 and root/outside belong to others.
class PathConfinementTest : public ::testing::Test {
 protected:
  // root/sites/shop/sub/a.zip exists, so "sub" and its file are real. shop2 and outside hold the
  // neighbour's archive and a secret file.
  void SetUp() override {
    folder_.WriteFile("sites/shop/sub/a.zip", "x");
    folder_.WriteFile("sites/shop2/a.zip", "x");
    folder_.WriteFile("outside/secret.txt", "x");
    root_ = fs::canonical(folder_.path()).string();
    shop_ = root_ + "/sites/shop";
    fs::create_directory_symlink(root_ + "/outside", shop_ + "/out");
    // The target does not exist, so only the link itself shows that the name leads outside.
    fs::create_symlink(root_ + "/outside/planted.zip", shop_ + "/dangling.zip");
    // A relative link resolves against the folder holding it, so "in" means shop/sub.
    fs::create_directory_symlink("sub", shop_ + "/in");
    // An alias of the site folder placed outside it: paths through it really lead inside.
    fs::create_directory_symlink(shop_, root_ + "/alias");
    // From shop, "../../outside" climbs past sites to root/outside.
    fs::create_directory_symlink("../../outside", shop_ + "/up");
    fs::create_directory_symlink("../shop2", shop_ + "/neighbour");
    // A pair of links naming each other; a path through them is expected to be refused.
    fs::create_symlink("loop2", shop_ + "/loop1");
    fs::create_symlink("loop1", shop_ + "/loop2");
  }

  // An empty site means the shop folder. The component name is fixed at "QelZIP", so expected
  // messages are built with the same name.
  std::string Confine(std::string_view method, const MethodPaths& paths,
                      std::string_view site = {}) {
    return PathConfinement(site.empty() ? std::string_view(shop_) : site, "QelZIP", method,
                           paths);
  }

  quarnix::testing::TempFolder folder_;
  std::string root_;
  std::string shop_;
};

TEST_F(PathConfinementTest, JudgesWhereAPathReallyLeads) {
  struct Case {
    const char* name;
    std::string path;
    bool passes;
    bool invalid;  // refused with "Invalid path specified" rather than the path message
  };
  // A 5000-character name under the site folder. The cases expect it refused with the path message
  // even though it names a place inside.
  const std::string long_inside = shop_ + "/" + std::string(5000, 'a');
  const Case cases[] = {
      {"file inside", shop_ + "/sub/a.zip", true, false},
      {"new file inside", shop_ + "/new/b.zip", true, false},
      {"the site folder itself", shop_, true, false},
      {"trailing slash", shop_ + "/sub/", true, false},
      {"doubled slashes", shop_ + "//sub//a.zip", true, false},
      {"dot components", shop_ + "/./sub/./a.zip", true, false},
      {"link that stays inside", shop_ + "/in/a.zip", true, false},
      {"through an alias of the site folder", root_ + "/alias/sub/a.zip", true, false},
      {"sibling folder sharing the name's start", root_ + "/sites/shop2/a.zip", false, false},
      {"letter case differs", root_ + "/sites/SHOP/sub/a.zip", false, false},
      {"outside altogether", root_ + "/outside/secret.txt", false, false},
      {"link to outside", shop_ + "/out/secret.txt", false, false},
      {"dangling link to outside", shop_ + "/dangling.zip", false, false},
      {"relative link climbing out", shop_ + "/up/secret.txt", false, false},
      {"link into the neighbouring site", shop_ + "/neighbour/a.zip", false, false},
      {"link loop", shop_ + "/loop1/a.zip", false, false},
      {"relative path", "sub/a.zip", false, false},
      {"relative path climbing", "../outside/secret.txt", false, false},
      {"empty path", "", false, false},
      {"climbs though it ends inside", shop_ + "/sub/../sub/a.zip", false, true},
      {"climbs out", shop_ + "/../shop2/a.zip", false, true},
      {"ends climbing", shop_ + "/sub/..", false, true},
      {"very long name", long_inside, false, false},
      {"very long text outside", root_ + "/outside/" + std::string(100000, 'b'), false, false},
      {"zero byte hides the tail", shop_ + std::string(1, '\0') + "x", false, false},
  };
  for (const Case& c : cases) {
    // "List" examines archive_path alone, so each case's path goes there and the target and lists
    // stay empty.
    const std::string result = Confine("List", {c.path, "", nullptr, nullptr});
    if (c.passes) {
      EXPECT_EQ(result, "") << c.name;
    } else if (c.invalid) {
      EXPECT_EQ(result, kInvalidPathMessage) << c.name;
    } else {
      // The message names the path as the case gave it, not its resolved form.
      EXPECT_EQ(result, PathRefusal("List", "QelZIP", c.path)) << c.name;
    }
  }
}

TEST_F(PathConfinementTest, SiteFolderIsResolvedAndMayEndInASlash) {
  const std::string inside = shop_ + "/sub/a.zip";
  // The alias resolves to the shop folder, so a site named through it holds the same paths.
  EXPECT_EQ(Confine("List", {inside, "", nullptr, nullptr}, root_ + "/alias"), "");
  EXPECT_EQ(Confine("List", {inside, "", nullptr, nullptr}, shop_ + "/"), "");
  // The trailing "/" does not widen the folder to shop2, which shares the name's start.
  EXPECT_EQ(Confine("List", {root_ + "/sites/shop2/a.zip", "", nullptr, nullptr}, shop_ + "/"),
            PathRefusal("List", "QelZIP", root_ + "/sites/shop2/a.zip"));
  // A site folder that is not absolute holds no path at all.
  EXPECT_EQ(Confine("List", {"sub/a.zip", "", nullptr, nullptr}, "sub"),
            PathRefusal("List", "QelZIP", "sub/a.zip"));
}

// Checks which paths each method examines and in which order. The archive always comes first; Zip
// then takes files and then folders, while UnZip and Extract take the target.
TEST_F(PathConfinementTest, ExaminesEachMethodsRowInOrder) {
  const std::string good = shop_ + "/sub/a.zip";
  const std::string bad1 = root_ + "/outside/one";
  const std::string bad2 = root_ + "/outside/two";
  // good comes first, so the refusal must name bad1, the first failing file, and never bad2 behind
  // it.
  const std::vector<std::string> files_bad_second = {good, bad1, bad2};
  const std::vector<std::string> good_list = {good};
  const std::vector<std::string> bad_folders = {bad2};
  // Climbs with "..", so as a folder it is refused with "Invalid path specified" if reached.
  const std::vector<std::string> climbing = {shop_ + "/sub/../x"};

  struct Case {
    const char* name;
    const char* method;
    MethodPaths paths;
    std::string expected;
  };
  const Case cases[] = {
      {"Zip names the first failing file and looks no further", "Zip",
       {good, bad2, &files_bad_second, &bad_folders}, PathRefusal("Zip", "QelZIP", bad1)},
      {"Zip stops at the first failing file even before a climbing folder", "Zip",
       {good, "", &files_bad_second, &climbing}, PathRefusal("Zip", "QelZIP", bad1)},
      {"Zip examines folders after files", "Zip", {good, bad2, &good_list, &bad_folders},
       PathRefusal("Zip", "QelZIP", bad2)},
      {"Zip refuses a climbing folder", "Zip", {good, "", &good_list, &climbing},
       std::string(kInvalidPathMessage)},
      {"Zip checks the archive first", "Zip", {bad2, "", &files_bad_second, nullptr},
       PathRefusal("Zip", "QelZIP", bad2)},
      {"Zip ignores the target", "Zip", {good, bad1, &good_list, &good_list}, ""},
      {"UnZip examines the target", "UnZip", {good, bad1, nullptr, nullptr},
       PathRefusal("UnZip", "QelZIP", bad1)},
      {"Extract examines the target", "Extract", {good, bad1, nullptr, nullptr},
       PathRefusal("Extract", "QelZIP", bad1)},
      {"Extract ignores the entry names", "Extract", {good, shop_, &files_bad_second, nullptr},
       ""},
      {"UnZip archive before target", "UnZip", {bad2, bad1, nullptr, nullptr},
       PathRefusal("UnZip", "QelZIP", bad2)},
      {"List examines the archive alone", "List", {good, bad1, &files_bad_second, &bad_folders},
       ""},
      {"Delete examines the archive alone", "Delete", {good, bad1, &files_bad_second, nullptr},
       ""},
      {"Delete refuses an archive outside", "Delete", {bad1, "", nullptr, nullptr},
       PathRefusal("Delete", "QelZIP", bad1)},
  };
  // Every case runs against the shop folder; an empty expectation means every examined path
  // passed.
  for (const Case& c : cases) {
    EXPECT_EQ(Confine(c.method, c.paths), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace quarnix::sentrel
