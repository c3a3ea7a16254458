/*
 * Tests RunRegsvr32 against a real component library and against one that exports nothing. SetUp
 * points QUARNIX_REGISTRY at a file in a per-test temporary folder, so registrations never touch a
 * shared store. The table's cases run in order against that one store, so each case's expected
 * registration state follows from the cases before it. The last test runs the built program as a
 * separate process and checks what it prints.
 */
#include "tools/regsvr32/regsvr32_command.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "platform/testing/temp_folder.h"

namespace quarnix::tools {
namespace {

constexpr char kProgId[] = "QuarnixTest.Widget";

// The ProgId's key counts as present when RegistryKeyExists returns 0.
bool Registered() {
  return platform::RegistryKeyExists(platform::RegistryRoot::kClassesRoot, kProgId) == 0;
}

class Regsvr32Test : public ::testing::Test {
 protected:
  // The third argument 1 overwrites any value already set, so each test gets a fresh registry
  // file.
  void SetUp() override { setenv("QUARNIX_REGISTRY", folder_.Join("registry.db").c_str(), 1); }
  void TearDown() override { unsetenv("QUARNIX_REGISTRY"); }

  testing::TempFolder folder_;
  const std::string component_ = QUARNIX_TEST_COMPONENT;
  const std::string no_exports_ = QUARNIX_NO_EXPORTS;
};

// The order is part of the test. "unregister again" follows "silent unregister" to show that
// unregistering an absent component still succeeds. The failure cases all leave nothing
// registered.
TEST_F(Regsvr32Test, RegistersUnregistersAndReportsFailures) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err_start;
    bool registered_after;
  };
  const std::string missing = folder_.Join("missing.so");
  const std::string failed_call = "The module \"" + component_ +
                                  "\" was loaded but the call to DllRegisterServer failed";
  const Case kCases[] = {
      {"register", {component_}, 0, "DllRegisterServer in " + component_ + " succeeded.\n", "",
       true},
      {"unregister", {"-u", component_}, 0,
       "DllUnregisterServer in " + component_ + " succeeded.\n", "", false},
      {"silent register, Windows switches", {"/S", component_}, 0, "", "", true},
      {"silent unregister", {"-s", "-u", component_}, 0, "", "", false},
      {"unregister again", {"-u", component_}, 0,
       "DllUnregisterServer in " + component_ + " succeeded.\n", "", false},
      {"missing library", {missing}, 1, "", "The module \"" + missing + "\" failed to load.\n",
       false},
      {"missing library, silent", {"-s", missing}, 1, "", "", false},
      {"no exports", {no_exports_}, 1, "",
       "The module \"" + no_exports_ +
           "\" was loaded but the entry-point DllRegisterServer was not found.\n",
       false},
      {"no exports, unregister", {"-u", no_exports_}, 1, "",
       "The module \"" + no_exports_ +
           "\" was loaded but the entry-point DllUnregisterServer was not found.\n",
       false},
      {"no arguments", {}, 2, "", "regsvr32: no library given\nUsage: regsvr32 [-s] [-u] LIBRARY\n",
       false},
      {"only switches", {"-s", "-u"}, 2, "",
       "regsvr32: no library given\nUsage: regsvr32 [-s] [-u] LIBRARY\n", false},
      {"unknown switch", {"-x", component_}, 2, "",
       "regsvr32: unknown option -x\nUsage: regsvr32 [-s] [-u] LIBRARY\n", false},
      {"two libraries", {component_, component_}, 2, "",
       "regsvr32: only one library can be given: " + component_ + "\nUsage: regsvr32", false},
  };
  for (const Case& c : kCases) {
    std::string out;
    std::string err;
    EXPECT_EQ(RunRegsvr32(c.args, &out, &err), c.status) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
    // Only a prefix of `err` is compared, so trailing usage text and the system's text for an
    // HRESULT need not be spelled out.
    EXPECT_EQ(err.substr(0, c.err_start.size()), c.err_start) << c.name << ": " << err;
    // This ties an empty expected prefix to an empty `err`, which the prefix check alone would not
    // catch.
    EXPECT_EQ(c.err_start.empty(), err.empty()) << c.name << ": " << err;
    EXPECT_EQ(Registered(), c.registered_after) << c.name;
  }
}

// The environment variable is reset at the end by TearDown.
TEST_F(Regsvr32Test, AFailingRegistrationReportsItsStatus) {
  // A registry store that cannot be opened makes DllRegisterServer fail.
  setenv("QUARNIX_REGISTRY", folder_.path().c_str(), 1);
  std::string out;
  std::string err;
  EXPECT_EQ(RunRegsvr32({component_}, &out, &err), 1);
  EXPECT_EQ(out, "");
  // rfind with position 0 tests "starts with". Only the leading hex digits of the code are fixed.
  EXPECT_EQ(err.rfind("The module \"" + component_ +
                          "\" was loaded but the call to DllRegisterServer failed with error "
                          "code 0x8007",
                      0),
            0u)
      << err;
}

TEST_F(Regsvr32Test, TheProgramPrintsTheOutcome) {
  std::string output;
  const auto collect = [&output](std::string_view chunk) { output += chunk; };
  const std::string program = QUARNIX_REGSVR32_PROGRAM;
  // Both paths are quoted so that folders containing spaces survive the command line. `collect`
  // gathers the output chunks.
  ASSERT_EQ(platform::RunProcess("\"" + program + "\" \"" + component_ + "\"", collect).code, 0);
  EXPECT_EQ(output, "DllRegisterServer in " + component_ + " succeeded.\n");
  EXPECT_TRUE(Registered());
  output.clear();
  ASSERT_EQ(platform::RunProcess("\"" + program + "\" -s -u \"" + component_ + "\"", collect).code,
            0);
  EXPECT_EQ(output, "");
  EXPECT_FALSE(Registered());
  output.clear();
  ASSERT_EQ(platform::RunProcess("\"" + program + "\"", collect).code, 0);
  // The output is compared up to the end of the line that holds "Usage:".
  EXPECT_EQ(output.substr(0, output.find('\n', output.find("Usage:"))),
            "regsvr32: no library given\nUsage: regsvr32 [-s] [-u] LIBRARY");
}

}  // namespace
}  // namespace quarnix::tools
