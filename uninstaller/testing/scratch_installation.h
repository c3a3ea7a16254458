// Test support: a complete installation in a fresh folder with a private registry, the way
// setup leaves it: component libraries (fixture libraries registered with the installation's
// own regsvr32), Admin.ini entries, administration pages, custom tags, example folders, the
// mail-service programs, vdirdel, the start-menu folder and the registry values. The mail
// service and vdirdel record every command line they get in calls.log, outside the
// installation. A folder "outside" beside it must never be touched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/temp_folder.h"
#include "platform/testing/test_registry.h"

namespace quarnix::uninstaller::testing {

class ScratchInstallation {
 public:
  // `components` get a library, a vendor subkey, Admin.ini entries and their files.
  explicit ScratchInstallation(const std::vector<std::string>& components);
  ~ScratchInstallation();
  ScratchInstallation(const ScratchInstallation&) = delete;
  ScratchInstallation& operator=(const ScratchInstallation&) = delete;

  const std::string& folder() const { return folder_; }      // InstallationPath
  const std::string& outside() const { return outside_; }    // a folder that must stay
  const std::string& programs() const { return programs_; }  // Common Programs
  std::string Path(std::string_view relative) const { return folder_ + "/" + std::string(relative); }
  std::string Admin() const { return Path("Admin.ini"); }

  // The command lines the fixture programs received, one per line.
  std::string Calls() const;
  // Whether regsvr32 has registered the fixture library of this component (and not removed it).
  static bool Registered(std::string_view component);
  static bool VendorSubkeyExists(std::string_view subkey);
  static bool VendorValueExists(std::string_view name);
  static std::string VendorDword(std::string_view name);

  // How long a command's output may stay silent before the plan goes on (the process's own
  // setting, so the programs a test starts see it too); cleared with the installation.
  void SetQuietLimit(int seconds) const;
  void SetVendorString(std::string_view name, std::string_view value) const;
  void SetVendorDword(std::string_view name, std::string_view value) const;
  void RemoveVendorValue(std::string_view name) const;
  // Writes a file (creating folders) below the scratch root, outside the installation.
  std::string WriteOutside(std::string_view relative, std::string_view content) const;
  const quarnix::testing::TempFolder& temp() const { return temp_; }

 private:
  void AddComponent(const std::string& name);

  quarnix::testing::TempFolder temp_;
  quarnix::testing::TestRegistry registry_{temp_};
  std::string root_;
  std::string folder_;
  std::string outside_;
  std::string programs_;
};

// The fixture library built for a component, and the installed regsvr32 it is registered with.
std::string FixtureLibrary(std::string_view component);
std::string InstalledRegsvr32();

}  // namespace quarnix::uninstaller::testing
