/*
 * Checks key path parsing against a table of paths: the code returned for each, and for accepted
 * paths the names as written and the folded path; then the folded prefix for every count of names.
 */
#include "platform/registry/registry_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors/error_codes.h"

namespace quarnix::platform {
namespace {

TEST(RegistryKeyPathTest, ParsesNamesAndRefusesMalformedPaths) {
  struct Case {
    const char* name;
    std::string subkey;
    int code;
    std::vector<std::string> names;
    std::string folded;
  };
  // The 256-byte name follows "A\", so the limit is checked on a later name and not only the
  // first.
  const Case cases[] = {
      {"root itself", "", kErrorSuccess, {}, ""},
      {"one name", "Software", kErrorSuccess, {"Software"}, "software"},
      {"three names",
       "SOFTWARE\\Halvorn\\Quarnix",
       kErrorSuccess,
       {"SOFTWARE", "Halvorn", "Quarnix"},
       "software\\halvorn\\quarnix"},
      {"trailing backslashes ignored", "A\\B\\\\", kErrorSuccess, {"A", "B"}, "a\\b"},
      {"only backslashes is the root", "\\\\", kErrorSuccess, {}, ""},
      {"leading backslash", "\\A", kErrorBadPathName, {}, ""},
      {"empty name inside", "A\\\\B", kErrorBadPathName, {}, ""},
      {"name of 255 bytes",
       std::string(255, 'x'),
       kErrorSuccess,
       {std::string(255, 'x')},
       std::string(255, 'x')},
      {"name of 256 bytes", "A\\" + std::string(256, 'x'), kErrorInvalidParameter, {}, ""},
      {"non-ASCII bytes kept", "Cl\xc3\xa9", kErrorSuccess, {"Cl\xc3\xa9"}, "cl\xc3\xa9"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RegistryKeyPath path;
    ASSERT_EQ(ParseRegistryKeyPath(test.subkey, &path), test.code);
    // For a refused path only the code is compared.
    if (test.code != kErrorSuccess) continue;
    // names are views into test.subkey, copied into strings to compare with the expected list.
    EXPECT_EQ(std::vector<std::string>(path.names.begin(), path.names.end()), test.names);
    EXPECT_EQ(path.folded, test.folded);
  }
}

TEST(RegistryKeyPathTest, FoldedPrefixesEndAtEachName) {
  RegistryKeyPath path;
  ASSERT_EQ(ParseRegistryKeyPath("CLSID\\{AB}\\InprocServer32", &path), kErrorSuccess);
  // Zero names gives the root's empty path without reading ends.
  EXPECT_EQ(path.FoldedPrefix(0), "");
  EXPECT_EQ(path.FoldedPrefix(1), "clsid");
  EXPECT_EQ(path.FoldedPrefix(2), "clsid\\{ab}");
  EXPECT_EQ(path.FoldedPrefix(3), "clsid\\{ab}\\inprocserver32");
}

}  // namespace
}  // namespace quarnix::platform
