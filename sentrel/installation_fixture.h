// Test support: a private registry and an installation folder with its policy files, the way
// setup leaves them, plus a folder of customer sites. Used by the Sentrel's tests only.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "platform/testing/temp_folder.h"
#include "shared/registry_store.h"
#include "shared/vendor_key.h"

namespace quarnix::sentrel {

class InstallationFixture : public ::testing::Test {
 protected:
  InstallationFixture() {
    setenv("QUARNIX_REGISTRY", temp_.Join("registry.db").c_str(), 1);
    root_ = std::filesystem::canonical(temp_.path()).string();
    install_ = root_ + "/install";
    sites_ = root_ + "/sites";
    std::filesystem::create_directories(install_ + "/Admin");
    std::filesystem::create_directories(sites_);
    SetInstallationPath(install_);
  }
  ~InstallationFixture() override { unsetenv("QUARNIX_REGISTRY"); }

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
  // Creates a folder below the sites folder; returns its full path.
  std::string MakeSite(std::string_view name) {
    const std::string folder = sites_ + "/" + std::string(name);
    std::filesystem::create_directories(folder);
    return folder;
  }

  quarnix::testing::TempFolder temp_;
  std::string root_;     // the temporary folder, its links resolved
  std::string install_;  // InstallationPath
  std::string sites_;
};

}  // namespace quarnix::sentrel
