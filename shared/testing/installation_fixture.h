// Test support: a temporary installation, the way setup leaves one: a private registry whose
// vendor key names the installation folder (with its Admin folder), plus a folder for the
// customer sites. Every deliverable's tests that need an installation derive from it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/test_registry.h"
#include "shared/registry_store.h"
#include "shared/vendor_key.h"

namespace quarnix::shared::testing {

class InstallationFixture : public ::testing::Test {
 protected:
  InstallationFixture() {
    root_ = std::filesystem::canonical(temp_.path()).string();
    install_ = root_ + "/install";
    sites_ = root_ + "/sites";
    std::filesystem::create_directories(install_ + "/Admin");
    std::filesystem::create_directories(sites_);
    SetInstallationPath(install_);
  }

  static void SetInstallationPath(std::string_view path) {
    ASSERT_EQ(shared::RegistryStore::WriteString(shared::kVendorRoot, shared::kVendorKey,
                                                 shared::kInstallationPath, path),
              "");
  }
  static void SetEnableSentrel(std::uint32_t value) {
    ASSERT_EQ(shared::RegistryStore::WriteDword(shared::kVendorRoot, shared::kVendorKey,
                                                shared::kEnableSentrel,
                                                std::to_string(value)),
              "");
  }
  static void RemoveValue(std::string_view name) {
    platform::RegistryDeleteValue(shared::kVendorRoot, shared::kVendorKey, name);
  }
  // Writes a file below the installation folder; returns its full path.
  std::string WriteInstallFile(std::string_view name, std::string_view content) {
    return temp_.WriteFile("install/" + std::string(name), content);
  }
  // Writes a file below the sites folder; returns its full path.
  std::string WriteSiteFile(std::string_view name, std::string_view content) {
    return temp_.WriteFile("sites/" + std::string(name), content);
  }
  // Creates a folder below the sites folder; returns its full path.
  std::string MakeSite(std::string_view name) {
    const std::string folder = sites_ + "/" + std::string(name);
    std::filesystem::create_directories(folder);
    return folder;
  }

  quarnix::testing::TempFolder temp_;
  quarnix::testing::TestRegistry registry_{temp_};
  std::string root_;     // the temporary folder, its links resolved
  std::string install_;  // InstallationPath
  std::string sites_;
};

}  // namespace quarnix::shared::testing
