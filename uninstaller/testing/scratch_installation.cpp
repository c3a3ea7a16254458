/*
 * Builds the scratch installation. The constructor lays out files below the temp folder's
 * canonical root, links the installed regsvr32 into bin, writes recorder scripts for the mail
 * service and vdirdel, and fills the vendor key in the private registry; only then does it add
 * each component. AddComponent copies the component's fixture library into DLLs and registers it
 * with that regsvr32. It also gives the component a vendor subkey, entries in the Admin.ini lists
 * and sections, its component files and its example folders. The quiet limit travels through an
 * environment variable, which the destructor clears.
 */
#include "uninstaller/testing/scratch_installation.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/errors/error_codes.h"
#include "platform/registry/registry.h"
#include "platform/testing/installed_suite.h"
#include "shared/ini_store.h"
#include "shared/registry_store.h"
#include "shared/vendor_key.h"
#include "uninstaller/components.h"

namespace quarnix::uninstaller::testing {
namespace {

namespace fs = std::filesystem;

// The vendor key's path, a backslash and the subkey name: the same form is used both to create a
// component's subkey and to look it up.
std::string VendorSubkey(std::string_view subkey) {
  return std::string(shared::kVendorKey) + "\\" + std::string(subkey);
}

// A program that appends its name and arguments to the log.
std::string Recorder(const std::string& log) {
  // The log path is single-quoted so spaces survive the shell. Each call appends one line made of
  // the script's base name and its arguments, e.g. "QelSMTPService -stop".
  return "#!/bin/sh\necho \"$(basename \"$0\") $*\" >>'" + log + "'\n";
}

// The folders come first because ofstream creates none. The temporary stream is closed at the end
// of its statement, so the content is complete before the file is made executable.
void WriteExecutable(const std::string& path, const std::string& content) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << content;
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
}

}  // namespace

// QUARNIX_FIXTURE_LIBRARIES holds one fixture build per component, each named NAME.so.
std::string FixtureLibrary(std::string_view component) {
  return std::string(QUARNIX_FIXTURE_LIBRARIES) + "/" + std::string(component) + ".so";
}

std::string InstalledRegsvr32() { return quarnix::testing::InstalledPath("bin/regsvr32"); }

ScratchInstallation::ScratchInstallation(const std::vector<std::string>& components) {
  // Canonical, so the paths written to InstallationPath already match what link resolution yields
  // when a tree is checked against its boundary.
  root_ = fs::canonical(temp_.path()).string();
  folder_ = root_ + "/install";
  outside_ = root_ + "/outside";
  programs_ = root_ + "/programs";

  temp_.WriteFile("outside/keep.txt", "keep");
  temp_.WriteFile("programs/Quarnix/Uninstall.desktop", "[Desktop Entry]\n");
  temp_.WriteFile("programs/Other/other.desktop", "[Desktop Entry]\n");
  fs::create_directories(Path("bin"));
  // A link to the installed program, so AddComponent registers the libraries with the
  // installation's own bin/regsvr32.
  fs::create_symlink(InstalledRegsvr32(), Path("bin/regsvr32"));
  // The log sits at the root, beside install, so it outlives removal of the installation folder.
  const std::string log = root_ + "/calls.log";
  WriteExecutable(Path("Services/QelSMTPService"), Recorder(log));
  temp_.WriteFile("install/Services/QelSMTP32", "service");
  WriteExecutable(Path("Scripts/vdirdel"), Recorder(log));
  temp_.WriteFile("install/QelSMTP/queue/1.eml", "mail");
  temp_.WriteFile("install/Pellmora/readme.txt", "pellmora");
  temp_.WriteFile("install/Admin/index.asp", "admin");
  temp_.WriteFile("install/WebSite.ini", "[Path]\n");
  // The three lists start empty for AddComponent to fill. QelOther is an entry of a component that
  // is not in `components`.
  temp_.WriteFile("install/Admin.ini",
                  "[Settings]\nInstalled=\nDefault=\nApplied=\nOther=keep\n"
                  "[AllMethods]\nQelOther=All\n[Versions]\nQelOther=1.0\n");

  // Every path the removal steps build starts from this value.
  SetVendorString(shared::kInstallationPath, folder_);
  SetVendorDword(shared::kOxbrin, "1");
  SetVendorDword(shared::kPellmora, "1");
  SetVendorDword(shared::kVirtualDirectory, "1");
  SetVendorString(shared::kAdmin, "QuarnixAdmin");
  SetVendorString(shared::kExamples, "QuarnixExamples");
  SetVendorDword(shared::kEnableSentrel, "1");
  // The store reports success as an empty message, so "" is the expected result.
  EXPECT_EQ(shared::RegistryStore::WriteString(shared::kVendorRoot, shared::kUninstallKey,
                                               "DisplayName", "Quarnix"),
            "");
  EXPECT_EQ(shared::RegistryStore::WriteString(shared::kVendorRoot, shared::kShellFoldersKey,
                                               shared::kCommonPrograms, programs_),
            "");
  // Added last, once Admin.ini and the vendor key exist.
  for (const std::string& name : components) AddComponent(name);
}

// Clears what SetQuietLimit set, so a later test in the same process does not inherit it.
ScratchInstallation::~ScratchInstallation() { unsetenv("QUARNIX_COMMAND_QUIET_SECONDS"); }

void ScratchInstallation::SetQuietLimit(int seconds) const {
  // The final argument 1 overwrites a value set earlier.
  setenv("QUARNIX_COMMAND_QUIET_SECONDS", std::to_string(seconds).c_str(), 1);
}

void ScratchInstallation::AddComponent(const std::string& name) {
  const std::string library = Path("DLLs/" + name + ".so");
  fs::create_directories(Path("DLLs"));
  // With default options copy_file throws if the target exists, so a component name given twice
  // fails here.
  fs::copy_file(FixtureLibrary(name), library);
  // Both paths are single-quoted for the shell; a non-zero status is reported together with the
  // command line.
  const std::string registration = "'" + Path("bin/regsvr32") + "' -s '" + library + "'";
  EXPECT_EQ(std::system(registration.c_str()), 0) << registration;
  EXPECT_EQ(shared::RegistryStore::CreateKey(shared::kVendorRoot, VendorSubkey(name)), "");
  const std::string admin = Admin();
  for (std::string_view list : {"Installed", "Default", "Applied"}) {
    const std::string value = shared::IniStore::GetValue(admin, "Settings", list);
    shared::IniStore::SetValue(admin, "Settings", list, shared::IniStore::ListAdd(value, name));
  }
  for (std::string_view section : {"AllMethods", "DefaultMethods", "Versions", "Updates", "NewComponents"}) {
    shared::IniStore::SetValue(admin, section, name, "x");
  }
  // The table's entries are appended directly to "install", so they begin with a slash, e.g.
  // "/CustomTags/zip.cfm" becomes "install/CustomTags/zip.cfm".
  for (std::string_view file : ComponentFiles(name)) {
    temp_.WriteFile("install" + std::string(file), name);
  }
  for (std::string_view examples : {"ASP", "CF", "C++"}) {
    temp_.WriteFile("install/Examples/" + std::string(examples) + "/" + name + "/index.htm", name);
  }
}

std::string ScratchInstallation::Calls() const { return temp_.ReadFile("calls.log"); }

// The fixture library writes NAME.Fixture when it registers and deletes it when it unregisters, so
// a successful read means it is still registered.
bool ScratchInstallation::Registered(std::string_view component) {
  std::string value;
  return shared::RegistryStore::ReadString(shared::HKEY_CLASSES_ROOT,
                                           std::string(component) + ".Fixture", "", &value);
}

bool ScratchInstallation::VendorSubkeyExists(std::string_view subkey) {
  std::vector<std::string> names;
  // Enumeration succeeds only when the key exists; the names it finds are thrown away.
  return platform::RegistryEnumSubkeys(shared::kVendorRoot, VendorSubkey(subkey), &names) ==
         platform::kErrorSuccess;
}

bool ScratchInstallation::VendorValueExists(std::string_view name) {
  platform::RegistryValue value;
  return platform::RegistryQueryValue(shared::kVendorRoot, shared::kVendorKey, name, &value) ==
         platform::kErrorSuccess;
}

std::string ScratchInstallation::VendorDword(std::string_view name) {
  std::string text;
  // "<missing>" lets a test compare an absent value with EXPECT_EQ in the same way as a present
  // one.
  return shared::RegistryStore::ReadDword(shared::kVendorRoot, shared::kVendorKey, name, &text)
             ? text
             : "<missing>";
}

void ScratchInstallation::SetVendorString(std::string_view name, std::string_view value) const {
  EXPECT_EQ(shared::RegistryStore::WriteString(shared::kVendorRoot, shared::kVendorKey, name, value), "");
}

void ScratchInstallation::SetVendorDword(std::string_view name, std::string_view value) const {
  EXPECT_EQ(shared::RegistryStore::WriteDword(shared::kVendorRoot, shared::kVendorKey, name, value), "");
}

void ScratchInstallation::RemoveVendorValue(std::string_view name) const {
  // The result is ignored, so removing an absent value is not a failure.
  platform::RegistryDeleteValue(shared::kVendorRoot, shared::kVendorKey, name);
}

std::string ScratchInstallation::WriteOutside(std::string_view relative, std::string_view content) const {
  // The path is relative to the scratch root, not to the installation folder.
  return temp_.WriteFile(relative, content);
}

}  // namespace quarnix::uninstaller::testing
