// Test support: the installed administration pages in a scratch installation folder, as the
// pages' own tests (through quarnix-asp or quarnix-web) need them: the installed components
// registered in the folder's own registry, the vendor key pointing at the folder, the Sentrel
// on, and the Admin folder copied in.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/testing/program_run.h"
#include "platform/testing/temp_folder.h"

namespace quarnix::admin::testing {

class InstalledAdminTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The installed program `name`, quoted for a command line.
  static std::string Program(const char* name);
  quarnix::testing::ProgramOutcome Run(const std::string& command_line);
  // The administrator's password, stored as the login keeps it.
  static void StorePassword(std::string password);

  quarnix::testing::TempFolder folder_;
  // The installation folder, resolved through symbolic links.
  std::string root_;
};

}  // namespace quarnix::admin::testing
