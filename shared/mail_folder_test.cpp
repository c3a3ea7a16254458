#include "shared/mail_folder.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/temp_folder.h"
#include "shared/system_helpers.h"

namespace quarnix::shared {
namespace {

struct FolderCase {
  const char* name;
  const char* path;     // below the scratch folder when it starts with "{}"
  bool made;
  const char* exists;   // a folder (below the scratch folder) that exists afterwards, or ""
  const char* missing;  // one that must not exist afterwards, or ""
};

const FolderCase kFolderCases[] = {
    {"Nested", "{}/a/b/c", true, "a/b/c", ""},
    {"TrailingSlash", "{}/a/b/", true, "a/b", ""},
    {"Existing", "{}", true, "", ""},
    {"DoubledSlash", "{}/a//b", true, "a/b", ""},
    // An empty path names no folder the service could use.
    {"Empty", "", false, "", ""},
    {"FileInTheWay", "{}/file/sub", false, "", "file/sub"},
    {"FileAtTheEnd", "{}/file", false, "", ""},
    // Folders made before the failing one stay.
    {"FailsPartWay", "{}/kept/file/sub", false, "kept", "kept/file/sub"},
    {"TooLongName", "{}/long/{300 x}", false, "long", ""},
    // A relative folder would be made wherever the program runs; nothing is made.
    {"Relative", "relative-mail-folder/spool", false, "", ""},
    {"Dot", ".", false, "", ""},
    // Nothing below a server can be made without a connection to its share.
    {"ServerAlone", "//mailhost", true, "", ""},
    {"ServerWithBackslashes", "\\\\mailhost\\", true, "", ""},
    {"ShareFolder", "//mailhost/share/spool", false, "", ""},
    {"ShareFolderWithBackslashes", "\\\\mailhost\\share\\spool", false, "", ""},
};

class MailFolderReadyTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(MailFolderReadyTest, MakesEveryMissingFolderFromTheTop) {
  const FolderCase& c = GetParam();
  quarnix::testing::TempFolder scratch;
  scratch.WriteFile("file", "in the way");
  scratch.WriteFile("kept/file", "in the way");
  std::string path = c.path;
  if (path.rfind("{}", 0) == 0) path.replace(0, 2, scratch.path());
  if (const std::size_t at = path.find("{300 x}"); at != std::string::npos) {
    path.replace(at, 7, std::string(300, 'x'));  // longer than a name may be
  }
  EXPECT_EQ(MailFolderReady(path), c.made);
  EXPECT_EQ(MailFolderReady(path), c.made);  // made before, or failing the same way again
  if (*c.exists != '\0') {
    EXPECT_TRUE(SystemHelpers::FolderExists(scratch.Join(c.exists)));
  }
  if (*c.missing != '\0') {
    EXPECT_FALSE(SystemHelpers::FileExists(scratch.Join(c.missing)));
  }
  EXPECT_FALSE(SystemHelpers::FolderExists("relative-mail-folder"));
  EXPECT_FALSE(SystemHelpers::FolderExists("/mailhost"));
}

INSTANTIATE_TEST_SUITE_P(Paths, MailFolderReadyTest, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return info.param.name; });

TEST(NetworkPath, ServerNameEndsAtEitherSeparator) {
  EXPECT_TRUE(IsNetworkPath("//mailhost/share"));
  EXPECT_TRUE(IsNetworkPath("\\\\mailhost\\share"));
  EXPECT_FALSE(IsNetworkPath("/srv/mail"));
  EXPECT_FALSE(IsNetworkPath("\\mail"));
  EXPECT_EQ(NetworkServerName("//mailhost/share"), "mailhost");
  EXPECT_EQ(NetworkServerName("\\\\mailhost\\share"), "mailhost");
  EXPECT_EQ(NetworkServerName("//mailhost"), "mailhost");
  EXPECT_EQ(NetworkServerName("//"), "");
}

TEST(NetworkPath, ConnectingToAShareIsNotAvailable) {
  EXPECT_FALSE(ConnectShareServer("mailhost", "user", "secret"));
}

}  // namespace
}  // namespace quarnix::shared
