// Read-only files and folders as a hosted site meets them: these cases also run as an
// unprivileged user (the test's `.as_nobody` run), where a write bit taken away cannot be
// ignored the way root ignores it.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file/file_attributes.h"
#include "platform/testing/test_registry.h"
#include "zip_component/testing/script_zip.h"

namespace quarnix::qelzip {
namespace {

using automation::S_OK;
using automation::Variant;
using quarnix::testing::TempFolder;
using testing::ItemValues;
using testing::ScriptZip;

namespace fs = std::filesystem;

constexpr std::time_t kTime = 1000000000;  // even seconds: DOS times keep two-second steps

bool OwnerMayWrite(const std::string& path) {
  return (fs::status(path).permissions() & fs::perms::owner_write) != fs::perms::none;
}

bool AnyoneMayWrite(const std::string& path) {
  return (fs::status(path).permissions() &
          (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) !=
         fs::perms::none;
}

void MakeReadOnly(const std::string& path) {
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

class ReadOnlyTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(testing::CallServerExport("DllRegisterServer"), S_OK); }

  std::string Path(std::string_view relative) const { return folder_.Join(relative); }

  // Zips the files and folders with their paths; the archive must be written.
  void Zip(const std::string& archive, const std::vector<std::string>& files,
           const std::vector<std::string>& folders) {
    ScriptZip zip;
    zip.Put("ZipFile", Path(archive));
    for (const std::string& file : files) zip.Call("Add", {Path(file)});
    for (const std::string& folder : folders) zip.Call("AddFolder", {Path(folder)});
    zip.Call("Zip");
    ASSERT_EQ(zip.IsError(), 0) << zip.ErrorReason();
  }

  std::vector<ItemValues> UnZip(const std::string& archive, const std::string& target) {
    ScriptZip zip;
    zip.Put("ZipFile", Path(archive));
    zip.Put("TargetPath", Path(target));
    const std::vector<ItemValues> items = testing::ReadItems(zip.Call("UnZip").value);
    EXPECT_EQ(zip.IsError(), 0) << zip.ErrorReason();
    return items;
  }

  // Where an entry stored with its path (the folder's own, without the leading "/") lands.
  std::string Extracted(const std::string& target, std::string_view relative) const {
    return Path(target) + Path(relative);
  }

  TempFolder folder_;
  quarnix::testing::TestRegistry registry_{folder_};
};

TEST_F(ReadOnlyTest, ExtractedFilesGetTheEntrysTimeAndReadOnlyState) {
  platform::SetFileTime(folder_.WriteFile("in/plain.txt", "plain"), kTime);
  const std::string locked = folder_.WriteFile("in/locked.txt", "locked");
  platform::SetFileTime(locked, kTime + 86400);
  MakeReadOnly(locked);
  Zip("a.zip", {"in/plain.txt", "in/locked.txt"}, {});
  fs::create_directory(Path("out"));
  ASSERT_EQ(UnZip("a.zip", "out").size(), 2u);

  struct Case {
    const char* name;
    std::time_t time;
    bool read_only;
  };
  const Case cases[] = {{"in/plain.txt", kTime, false}, {"in/locked.txt", kTime + 86400, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Extracted("out", c.name);
    platform::FileStatus status;
    ASSERT_TRUE(platform::GetFileStatus(path, status));
    EXPECT_EQ(status.last_write, c.time);
    EXPECT_EQ((status.attributes & platform::kFileAttributeReadOnly) != 0, c.read_only);
    EXPECT_EQ(AnyoneMayWrite(path), !c.read_only);
  }
}

// A folder entry with the read-only bit comes before its files; the folder must stay open to
// them, or every file inside fails for anyone but root.
TEST_F(ReadOnlyTest, ATreeWithAReadOnlyFolderExtractsCompletely) {
  folder_.WriteFile("tree/ro/a.txt", "a");
  folder_.WriteFile("tree/ro/sub/b.txt", "b");
  folder_.WriteFile("tree/c.txt", "c");
  MakeReadOnly(Path("tree/ro"));
  ASSERT_EQ(platform::GetFileAttributes(Path("tree/ro")) & platform::kFileAttributeReadOnly,
            platform::kFileAttributeReadOnly);
  Zip("tree.zip", {}, {"tree"});
  fs::create_directory(Path("out"));
  const std::vector<ItemValues> items = UnZip("tree.zip", "out");
  ASSERT_EQ(items.size(), 6u);
  for (const ItemValues& item : items) EXPECT_EQ(item.saved_name, item.name);
  EXPECT_TRUE(OwnerMayWrite(Extracted("out", "tree/ro")));
  for (const auto& [file, content] : {std::pair{"tree/ro/a.txt", "a"},
                                       std::pair{"tree/ro/sub/b.txt", "b"},
                                       std::pair{"tree/c.txt", "c"}}) {
    EXPECT_EQ(folder_.ReadFile("out" + Path(file)), content) << file;
  }
}

// "No write bit for anyone" is read-only for root too: nothing the suite opens for writing
// overwrites such a file.
TEST_F(ReadOnlyTest, ReadOnlyOutputFilesAndArchivesAreLeftAsTheyWere) {
  Zip("a.zip", {}, {});
  {
    ScriptZip zip;
    zip.Put("ZipFile", Path("a.zip"));
    zip.Put("UsePath", 0);
    zip.Call("Add", {folder_.WriteFile("report.txt", "new")});
    zip.Call("Zip");
    ASSERT_EQ(zip.IsError(), 0) << zip.ErrorReason();
  }
  MakeReadOnly(folder_.WriteFile("out/report.txt", "old"));
  for (const char* method : {"UnZip", "Extract"}) {
    SCOPED_TRACE(method);
    ScriptZip zip;
    zip.Put("ZipFile", Path("a.zip"));
    zip.Put("TargetPath", Path("out"));
    zip.Call("Add", {Variant("report.txt")});
    const automation::CallResult result = zip.Call(method);
    // UnZip reports the entry as not saved; Extract passes over a failed plain entry.
    if (std::string_view(method) == "UnZip") {
      const std::vector<ItemValues> items = testing::ReadItems(result.value);
      ASSERT_EQ(items.size(), 1u);
      EXPECT_EQ(items[0].saved_name, "");
    }
    EXPECT_EQ(zip.IsError(), 0) << zip.ErrorReason();
    EXPECT_EQ(folder_.ReadFile("out/report.txt"), "old");
  }

  MakeReadOnly(Path("a.zip"));
  const std::string archive = folder_.ReadFile("a.zip");
  struct Case {
    const char* name;
    const char* method;
    int create_new;
  };
  const Case cases[] = {
      {"zip anew", "Zip", 1}, {"zip onto", "Zip", 0}, {"delete", "Delete", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptZip zip;
    zip.Put("ZipFile", Path("a.zip"));
    zip.Put("CreateNew", c.create_new);
    zip.Put("UsePath", 0);
    zip.Call("Add", {Path("report.txt")});
    zip.Call(c.method);
    EXPECT_EQ(zip.IsError(), 1);
    EXPECT_EQ(zip.ErrorReason(),
              "Cannot open file " + Path("a.zip") + ". It does not appear to be a valid zip");
    EXPECT_EQ(folder_.ReadFile("a.zip"), archive);
  }
}

}  // namespace
}  // namespace quarnix::qelzip
