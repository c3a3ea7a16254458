// Zip as a full disk meets it: the file-size limit of the process stands in for the disk, so
// the case runs unprivileged too. A failed Zip leaves no empty or partial archive and an
// archive it was to replace as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <random>

#include "platform/testing/test_registry.h"
#include "zip_component/testing/script_zip.h"

namespace quarnix::qelzip {
namespace {

using automation::S_OK;
using testing::ScriptZip;

namespace fs = std::filesystem;

// Lowers the process's file-size limit while it stands; a write past it fails with EFBIG
// instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &kept_);
    kept_signal_ = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lowered = kept_;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &kept_);
    ::signal(SIGXFSZ, kept_signal_);
  }

 private:
  struct rlimit kept_ {};
  sighandler_t kept_signal_ = nullptr;
};

class ZipOperationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(testing::CallServerExport("DllRegisterServer"), S_OK);
    // Bytes that do not compress: the archive grows as large as its input.
    std::string noise(1 << 20, '\0');
    std::mt19937 random(7);
    for (char& c : noise) c = static_cast<char>(random());
    folder_.WriteFile("in/small.txt", "small");
    folder_.WriteFile("in/large.bin", noise);
  }

  std::string Path(std::string_view relative) const { return folder_.Join(relative); }

  // The names in the archive's folder, the inputs aside.
  std::vector<std::string> ArchiveFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Path("out"))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  ScriptZip ZipCall(const std::string& archive, const std::vector<std::string>& inputs) {
    ScriptZip zip;
    zip.Put("ZipFile", Path(archive));
    zip.Put("CreateNew", 1);
    for (const std::string& input : inputs) zip.Call("Add", {Path(input)});
    zip.Call("Zip");
    return zip;
  }

  quarnix::testing::TempFolder folder_;
  quarnix::testing::TestRegistry registry_{folder_};
};

TEST_F(ZipOperationTest, AFailedZipLeavesNothingBehind) {
  fs::create_directory(Path("out"));
  {
    ScriptZip old = ZipCall("out/old.zip", {"in/small.txt"});
    ASSERT_EQ(old.IsError(), 0) << old.ErrorReason();
  }
  const std::string old_archive = folder_.ReadFile("out/old.zip");
  struct Case {
    const char* name;
    const char* archive;
  };
  const Case cases[] = {{"a new archive", "out/new.zip"}, {"an archive replaced", "out/old.zip"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      const FileSizeLimit full_disk(256 * 1024);
      ScriptZip zip = ZipCall(c.archive, {"in/small.txt", "in/large.bin"});
      EXPECT_EQ(zip.IsError(), 1);
      EXPECT_TRUE(zip.ErrorReason().starts_with("Cannot write zip file " + Path(c.archive)))
          << zip.ErrorReason();
    }
    EXPECT_EQ(ArchiveFolder(), std::vector<std::string>{"old.zip"});
    EXPECT_EQ(folder_.ReadFile("out/old.zip"), old_archive);
  }
  // With room, the same call writes the archive and leaves nothing else.
  ScriptZip zip = ZipCall("out/old.zip", {"in/small.txt", "in/large.bin"});
  EXPECT_EQ(zip.IsError(), 0) << zip.ErrorReason();
  EXPECT_EQ(ArchiveFolder(), std::vector<std::string>{"old.zip"});
  EXPECT_GT(fs::file_size(Path("out/old.zip")), 1u << 20);
}

}  // namespace
}  // namespace quarnix::qelzip
