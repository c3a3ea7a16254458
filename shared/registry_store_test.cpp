/*
 * Tests RegistryStore against a registry that TestRegistry builds in a temporary folder. Values of
 * any type and size are planted with the platform's raw setter, then read back through the typed
 * readers, which must give the value text or the exact failure message. Further tests cover how
 * WriteDword turns text into a number, writes that create parent keys and replace types, creating
 * and deleting keys, the seven root names, path splitting in ReadByPath, and an unusable registry
 * file, which must fail every call and stay untouched.
 */
#include "shared/registry_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/testing/temp_folder.h"
#include "platform/testing/test_registry.h"
#include "shared/vendor_key.h"

namespace quarnix::shared {
namespace {

// These are the system texts the registry layer gives on failure, each ending in CRLF. The cases
// compare the whole text, so the line end is part of each expectation.
constexpr const char* kNotFound = "The system cannot find the file specified.\r\n";
constexpr const char* kInvalidHandle = "The handle is invalid.\r\n";
constexpr const char* kAccessDenied = "Access is denied.\r\n";
constexpr const char* kCorrupt = "The configuration registry database is corrupt.\r\n";

class RegistryStoreTest : public ::testing::Test {
 protected:
  // Stores raw bytes of any type, as another writer of the registry could.
  static void Put(std::string_view name, std::uint32_t type, std::string_view data) {
    // Goes through platform::RegistrySetValue rather than RegistryStore, so a test can plant
    // values the store never writes itself: a REG_SZ without a terminator, an 8-byte REG_DWORD or
    // a zero-length REG_BINARY.
    ASSERT_EQ(platform::RegistrySetValue(HKEY_LOCAL_MACHINE, kVendorKey, name, type, data), 0);
  }

  // Declared before registry_, so by C++ member order the folder exists when the registry is built
  // from it and is destroyed after it.
  quarnix::testing::TempFolder temp_;
  quarnix::testing::TestRegistry registry_{temp_};
};

enum class Read { kString, kDword, kBinary };

// Lets one case table drive all three readers. The final return false is reached only for a value
// outside the three enumerators.
bool ReadWith(Read read, RegistryRoot root, std::string_view subkey, std::string_view name,
              std::string* text) {
  switch (read) {
    case Read::kString:
      return RegistryStore::ReadString(root, subkey, name, text);
    case Read::kDword:
      return RegistryStore::ReadDword(root, subkey, name, text);
    case Read::kBinary:
      return RegistryStore::ReadBinary(root, subkey, name, text);
  }
  return false;
}

TEST_F(RegistryStoreTest, ReadsGiveTheValueOrTheMessage) {
  using platform::DwordData;
  using platform::StringData;
  Put("InstallationPath", platform::kRegSz, StringData("/opt/quarnix"));
  Put("Empty", platform::kRegSz, StringData(""));
  // Raw bytes without StringData, so this REG_SZ has no terminator; the read still gives "abc".
  Put("Unterminated", platform::kRegSz, "abc");
  // 255 characters and the terminator fill the 256-byte read buffer exactly. One more character,
  // as in TooLong, exceeds it and gives kStringTooLargeMessage.
  Put("Longest", platform::kRegSz, StringData(std::string(255, 's')));
  Put("TooLong", platform::kRegSz, StringData(std::string(256, 's')));
  Put("Expand", platform::kRegExpandSz, StringData("%TEMP%"));
  Put("Multi", platform::kRegMultiSz, std::string("a\0b\0\0", 5));
  Put("EnableSentrel", platform::kRegDword, DwordData(1));
  Put("AllOnes", platform::kRegDword, DwordData(4294967295u));
  Put("Zero", platform::kRegDword, DwordData(0));
  // Eight bytes under REG_DWORD make ReadDword fail with the system's "More data is available."
  // text, not the type mismatch message.
  Put("WideDword", platform::kRegDword, std::string(8, '\x01'));
  Put("LoginPassword", platform::kRegBinary, std::string("\x41\x42\x00\x43", 4));
  // A REG_BINARY of zero bytes is reported with kTypeMismatchMessage rather than read as empty.
  Put("NoBytes", platform::kRegBinary, "");
  // 255 bytes is the largest REG_BINARY that can be read; 256 bytes give kBinaryTooLargeMessage.
  Put("BinaryLongest", platform::kRegBinary, std::string(255, '\x00'));
  Put("BinaryTooLong", platform::kRegBinary, std::string(256, '\x07'));
  Put("", platform::kRegSz, StringData("default"));

  struct Case {
    const char* name;
    Read read;
    RegistryRoot root;
    const char* subkey;
    const char* value;
    bool ok;
    std::string text;
  };
  const std::string key(kVendorKey);
  // Value names and key paths match regardless of case, so "installationpath" and a key spelled in
  // another case both find the value. The same key under HKEY_CURRENT_USER gives the not-found
  // text, and the null root gives the invalid-handle text.
  const Case cases[] = {
      {"string", Read::kString, HKEY_LOCAL_MACHINE, key.c_str(), "installationpath", true,
       "/opt/quarnix"},
      {"key in other case", Read::kString, HKEY_LOCAL_MACHINE, "software\\HALVORN\\quarnix",
       "InstallationPath", true, "/opt/quarnix"},
      {"empty string", Read::kString, HKEY_LOCAL_MACHINE, key.c_str(), "Empty", true, ""},
      {"string without terminator", Read::kString, HKEY_LOCAL_MACHINE, key.c_str(), "Unterminated",
       true, "abc"},
      {"default value", Read::kString, HKEY_LOCAL_MACHINE, key.c_str(), "", true, "default"},
      {"string filling the buffer", Read::kString, HKEY_LOCAL_MACHINE, key.c_str(), "Longest", true,
       std::string(255, 's')},
      {"string over the buffer", Read::kString, HKEY_LOCAL_MACHINE, key.c_str(), "TooLong", false,
       kStringTooLargeMessage},
      {"expand string as string", Read::kString, HKEY_LOCAL_MACHINE, key.c_str(), "Expand", false,
       kTypeMismatchMessage},
      {"multi string as string", Read::kString, HKEY_LOCAL_MACHINE, key.c_str(), "Multi", false,
       kTypeMismatchMessage},
      {"dword as string", Read::kString, HKEY_LOCAL_MACHINE, key.c_str(), "EnableSentrel", false,
       kTypeMismatchMessage},
      {"dword", Read::kDword, HKEY_LOCAL_MACHINE, key.c_str(), "EnableSentrel", true, "1"},
      {"largest dword", Read::kDword, HKEY_LOCAL_MACHINE, key.c_str(), "AllOnes", true,
       "4294967295"},
      {"zero dword", Read::kDword, HKEY_LOCAL_MACHINE, key.c_str(), "Zero", true, "0"},
      {"dword over 4 bytes", Read::kDword, HKEY_LOCAL_MACHINE, key.c_str(), "WideDword", false,
       "More data is available.\r\n"},
      {"string as dword", Read::kDword, HKEY_LOCAL_MACHINE, key.c_str(), "InstallationPath", false,
       kTypeMismatchMessage},
      {"binary with a zero byte", Read::kBinary, HKEY_LOCAL_MACHINE, key.c_str(), "LoginPassword",
       true, std::string("\x41\x42\x00\x43", 4)},
      {"binary of length 0", Read::kBinary, HKEY_LOCAL_MACHINE, key.c_str(), "NoBytes", false,
       kTypeMismatchMessage},
      {"binary of 255 bytes", Read::kBinary, HKEY_LOCAL_MACHINE, key.c_str(), "BinaryLongest", true,
       std::string(255, '\x00')},
      {"binary over 255 bytes", Read::kBinary, HKEY_LOCAL_MACHINE, key.c_str(), "BinaryTooLong",
       false, kBinaryTooLargeMessage},
      {"string as binary", Read::kBinary, HKEY_LOCAL_MACHINE, key.c_str(), "InstallationPath",
       false, kTypeMismatchMessage},
      {"missing value", Read::kString, HKEY_LOCAL_MACHINE, key.c_str(), "MailPath", false,
       kNotFound},
      {"missing key", Read::kDword, HKEY_LOCAL_MACHINE, "SOFTWARE\\Nobody", "EnableSentrel", false,
       kNotFound},
      {"other root", Read::kString, HKEY_CURRENT_USER, key.c_str(), "InstallationPath", false,
       kNotFound},
      {"null root", Read::kBinary, RegistryRoot::kNone, key.c_str(), "LoginPassword", false,
       kInvalidHandle},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Seeded so that a reader leaving the text alone would be caught. Every case expects it
    // replaced, by the value on success or by the message on failure.
    std::string text = "unchanged";
    EXPECT_EQ(ReadWith(test.read, test.root, test.subkey, test.value, &text), test.ok);
    EXPECT_EQ(text, test.text);
  }
}

// WriteDword behaves like a 32-bit base-10 strtoul. "-5" wraps to 4294967296 - 5 = 4294967291, and
// any magnitude over 4294967295 saturates to 4294967295 whatever its sign. "0x10" stops at the x
// and gives 0, and "- 5" gives 0 because no digit follows the sign.
TEST_F(RegistryStoreTest, WriteDwordReadsDecimalTextAsStrtoulDoes) {
  struct Case {
    const char* decimal;
    const char* stored;
  };
  const Case cases[] = {
      {"12abc", "12"},
      {"", "0"},
      {"abc", "0"},
      {"-1", "4294967295"},
      {"-5", "4294967291"},
      {"99999999999", "4294967295"},
      {"-99999999999", "4294967295"},
      {"4294967295", "4294967295"},
      {"4294967296", "4294967295"},
      {" \t\n+42", "42"},
      {"0x10", "0"},
      {"- 5", "0"},
      {"007", "7"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string("decimal \"") + test.decimal + "\"");
    // Every case rewrites the same value, so each read sees only the write just made. The ASSERT
    // ends the test at the first write that fails.
    ASSERT_EQ(RegistryStore::WriteDword(HKEY_LOCAL_MACHINE, kVendorKey, kMailTimer, test.decimal),
              "");
    std::string text;
    ASSERT_TRUE(RegistryStore::ReadDword(HKEY_LOCAL_MACHINE, kVendorKey, kMailTimer, &text));
    EXPECT_EQ(text, test.stored);
  }
}

TEST_F(RegistryStoreTest, WritesCreateMissingParentsAndStoreTheirOwnType) {
  // Two levels below the vendor key that do not exist yet, so the first write must create both of
  // them.
  const std::string key = std::string(kVendorKey) + "\\QelZIP\\Deep";
  EXPECT_EQ(RegistryStore::WriteString(HKEY_LOCAL_MACHINE, key, "Name", "text"), "");
  EXPECT_EQ(
      RegistryStore::WriteBinary(HKEY_LOCAL_MACHINE, key, "Secret", std::string("\x00\x01\x00", 3)),
      "");
  std::string text;
  EXPECT_TRUE(RegistryStore::ReadString(HKEY_LOCAL_MACHINE, key, "NAME", &text));
  EXPECT_EQ(text, "text");
  EXPECT_TRUE(RegistryStore::ReadBinary(HKEY_LOCAL_MACHINE, key, "secret", &text));
  EXPECT_EQ(text, std::string("\x00\x01\x00", 3));
  // Replacing a value replaces its type as well.
  EXPECT_EQ(RegistryStore::WriteDword(HKEY_LOCAL_MACHINE, key, "Name", "3"), "");
  // The failed read still overwrites text, here with the mismatch message.
  EXPECT_FALSE(RegistryStore::ReadString(HKEY_LOCAL_MACHINE, key, "Name", &text));
  EXPECT_EQ(text, kTypeMismatchMessage);
  // A REG_SZ written empty is its terminator alone, and reads back as the empty text.
  EXPECT_EQ(RegistryStore::WriteString(HKEY_LOCAL_MACHINE, key, "Blank", ""), "");
  EXPECT_TRUE(RegistryStore::ReadString(HKEY_LOCAL_MACHINE, key, "Blank", &text));
  EXPECT_EQ(text, "");

  // The null root gives the invalid-handle text, and a subkey starting with a backslash gives the
  // invalid-path text.
  EXPECT_EQ(RegistryStore::WriteString(RegistryRoot::kNone, key, "Name", "x"), kInvalidHandle);
  EXPECT_EQ(RegistryStore::WriteDword(HKEY_LOCAL_MACHINE, "\\Leading", "Name", "1"),
            "The specified path is invalid.\r\n");
}

TEST_F(RegistryStoreTest, CreateAndDeleteKeys) {
  const std::string component = std::string(kVendorKey) + "\\QelZIP";
  EXPECT_EQ(RegistryStore::CreateKey(HKEY_LOCAL_MACHINE, component), "");
  // Creating an existing key succeeds, and key names match regardless of case, so this second
  // CreateKey names the same key.
  EXPECT_EQ(RegistryStore::CreateKey(HKEY_LOCAL_MACHINE, "software\\halvorn\\quarnix\\QELZIP"), "");
  // RegistryKeyExists gives 0 for a present key and 2 once the key is gone, as the checks after
  // the deletion show.
  EXPECT_EQ(platform::RegistryKeyExists(HKEY_LOCAL_MACHINE, component), 0);

  // The vendor key has the QelZIP subkey, so deleting it is refused with the access-denied text
  // and the subkey stays.
  EXPECT_EQ(RegistryStore::DeleteKey(HKEY_LOCAL_MACHINE, kVendorKey), kAccessDenied);
  EXPECT_EQ(platform::RegistryKeyExists(HKEY_LOCAL_MACHINE, component), 0);
  EXPECT_EQ(RegistryStore::DeleteKey(HKEY_LOCAL_MACHINE, component), "");
  EXPECT_EQ(platform::RegistryKeyExists(HKEY_LOCAL_MACHINE, component), 2);
  // This second delete, and the delete of kUninstallKey, which this test never created, both
  // return "": a missing key counts as deleted.
  EXPECT_EQ(RegistryStore::DeleteKey(HKEY_LOCAL_MACHINE, component), "");
  EXPECT_EQ(RegistryStore::DeleteKey(HKEY_LOCAL_MACHINE, kUninstallKey), "");

  EXPECT_EQ(RegistryStore::CreateKey(RegistryRoot::kNone, component), kInvalidHandle);
  EXPECT_EQ(RegistryStore::DeleteKey(RegistryRoot::kNone, component), kInvalidHandle);
}

// A plain TEST without the fixture, since no registry value is touched. Only the seven full names
// match, in any case; an abbreviation, a trailing space or the empty name gives kNone.
TEST(RegistryStoreRootTest, RootFromNameKnowsTheSevenFullNamesOnly) {
  struct Case {
    const char* name;
    RegistryRoot root;
  };
  const Case cases[] = {
      {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
      {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
      {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
      {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
      {"hkey_local_machine", HKEY_LOCAL_MACHINE},
      {"HKEY_USERS", HKEY_USERS},
      {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
      {"HKEY_DYN_DATA", HKEY_DYN_DATA},
      {"HKLM", RegistryRoot::kNone},
      {"HKEY_LOCAL_MACHINE ", RegistryRoot::kNone},
      {"", RegistryRoot::kNone},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(RegistryStore::RootFromName(test.name), test.root) << '"' << test.name << '"';
  }
}

TEST_F(RegistryStoreTest, ReadByPathSplitsAtTheFirstBackslash) {
  ASSERT_EQ(RegistryStore::WriteDword(HKEY_LOCAL_MACHINE, kVendorKey, kEnableSentrel, "1"), "");
  ASSERT_EQ(RegistryStore::WriteString(HKEY_LOCAL_MACHINE, kVendorKey, "", "default"), "");
  // The empty subkey writes a value directly under HKEY_LOCAL_MACHINE. The "value of the root"
  // case reads it through the root name followed by a single backslash.
  ASSERT_EQ(RegistryStore::WriteString(HKEY_LOCAL_MACHINE, "", "AtRoot", "root value"), "");
  struct Case {
    const char* name;
    const char* path;
    const char* value;
    int selector;
    bool ok;
    const char* text;
  };
  // Trailing backslashes are accepted, but an empty key name in the middle of the path is not.
  // Without a backslash the root is kNone even when its name is spelled in full. Selectors 2 and
  // -1 succeed and leave the text untouched, even with paths that would otherwise fail.
  const Case cases[] = {
      {"gate read", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvorn\\Quarnix", "EnableSentrel", 1, true,
       "1"},
      {"root name in lower case", "hkey_local_machine\\software\\halvorn\\quarnix", "EnableSentrel",
       1, true, "1"},
      {"trailing backslashes", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvorn\\Quarnix\\\\",
       "EnableSentrel", 1, true, "1"},
      {"default value", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvorn\\Quarnix", "", 0, true, "default"},
      {"value of the root", "HKEY_LOCAL_MACHINE\\", "AtRoot", 0, true, "root value"},
      {"wrong type for selector", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvorn\\Quarnix", "EnableSentrel",
       0, false, kTypeMismatchMessage},
      {"short root name", "HKLM\\SOFTWARE\\Halvorn\\Quarnix", "EnableSentrel", 1, false,
       kInvalidHandle},
      {"no backslash", "HKEY_LOCAL_MACHINE", "AtRoot", 0, false, kInvalidHandle},
      {"empty key name", "HKEY_LOCAL_MACHINE\\SOFTWARE\\\\Halvorn\\Quarnix", "EnableSentrel", 1,
       false, "The specified path is invalid.\r\n"},
      {"empty path", "", "EnableSentrel", 1, false, kInvalidHandle},
      {"missing key", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Nobody", "EnableSentrel", 1, false, kNotFound},
      {"selector 2", "HKLM", "EnableSentrel", 2, true, "caller's text"},
      {"selector -1", "", "", -1, true, "caller's text"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::string text = "caller's text";
    EXPECT_EQ(RegistryStore::ReadByPath(test.path, test.value, test.selector, &text), test.ok);
    EXPECT_EQ(text, test.text);
  }
}

TEST_F(RegistryStoreTest, ADamagedOrUnopenableRegistryFailsEveryOperationAndIsNotOverwritten) {
  // Three unusable registries: a file of garbage, a folder where the file should be, and a path
  // below a plain file, which can be neither opened nor created.
  const std::string garbage = "this is not a registry\n" + std::string(4096, '\xee');
  temp_.WriteFile("garbage.db", garbage);
  std::filesystem::create_directories(temp_.Join("folder.db"));
  temp_.WriteFile("plain", "a file, not a folder");
  for (const char* registry : {"garbage.db", "folder.db", "plain/registry.db"}) {
    SCOPED_TRACE(registry);
    // QUARNIX_REGISTRY names the registry file the calls use, and each pass points it at the next
    // unusable one.
    setenv("QUARNIX_REGISTRY", temp_.Join(registry).c_str(), 1);
    std::string text;
    EXPECT_FALSE(RegistryStore::ReadString(HKEY_LOCAL_MACHINE, kVendorKey, kMailPath, &text));
    EXPECT_EQ(text, kCorrupt);
    EXPECT_FALSE(RegistryStore::ReadDword(HKEY_LOCAL_MACHINE, kVendorKey, kEnableSentrel, &text));
    EXPECT_EQ(text, kCorrupt);
    EXPECT_FALSE(RegistryStore::ReadBinary(HKEY_LOCAL_MACHINE, kVendorKey, kLoginPassword, &text));
    EXPECT_EQ(text, kCorrupt);
    EXPECT_FALSE(RegistryStore::ReadByPath("HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvorn\\Quarnix",
                                           kEnableSentrel, 1, &text));
    EXPECT_EQ(text, kCorrupt);
    EXPECT_EQ(RegistryStore::WriteString(HKEY_LOCAL_MACHINE, kVendorKey, kMailPath, "/x"),
              kCorrupt);
    EXPECT_EQ(RegistryStore::WriteDword(HKEY_LOCAL_MACHINE, kVendorKey, kOxbrin, "0"), kCorrupt);
    EXPECT_EQ(RegistryStore::WriteBinary(HKEY_LOCAL_MACHINE, kVendorKey, kPassword, "x"),
              kCorrupt);
    EXPECT_EQ(RegistryStore::CreateKey(HKEY_LOCAL_MACHINE, kVendorKey), kCorrupt);
    // Not "deleted": nothing could be looked at.
    EXPECT_EQ(RegistryStore::DeleteKey(HKEY_LOCAL_MACHINE, kUninstallKey), kCorrupt);
  }
  // Afterwards all three are exactly as they were made: the garbage is unchanged, the folder is
  // still empty and the plain file still holds its text, so no call wrote to or replaced any of
  // them.
  EXPECT_EQ(temp_.ReadFile("garbage.db"), garbage);
  EXPECT_TRUE(std::filesystem::is_empty(temp_.Join("folder.db")));
  EXPECT_EQ(temp_.ReadFile("plain"), "a file, not a folder");
}

}  // namespace
}  // namespace quarnix::shared
