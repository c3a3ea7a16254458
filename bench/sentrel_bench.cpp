// The Sentrel gate's full check for one script call: the EnableSentrel switch from the
// registry, Installed and Applied from Admin.ini, the owning site among the Path lines of a
// WebSite.ini of 1,000 sites, its Security entry and method list, and the confinement of an
// archive and a target path, each resolved through the file system. Nothing is cached between
// iterations, as nothing is between script calls.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/testing/temp_folder.h"
#include "sentrel/sentrel_gate.h"
#include "shared/registry_store.h"
#include "shared/vendor_key.h"

namespace {

namespace shared = quarnix::shared;
namespace sentrel = quarnix::sentrel;

constexpr int kSites = 1000;

void BM_SentrelGateFullCheck(benchmark::State& state) {
  quarnix::testing::TempFolder folder;
  setenv("QUARNIX_REGISTRY", folder.Join("registry.db").c_str(), 1);
  const std::string root = std::filesystem::canonical(folder.path()).string();
  shared::RegistryStore::WriteString(shared::kVendorRoot, shared::kVendorKey,
                                     shared::kInstallationPath, root);
  shared::RegistryStore::WriteDword(shared::kVendorRoot, shared::kVendorKey,
                                    shared::kEnableSentrel, "1");
  const std::string admin_ini = folder.WriteFile(
      "Admin.ini",
      "[Settings]\r\nInstalled=QelSMTP,QelPOP3,QelZIP\r\nDefault=QelSMTP,QelPOP3,QelZIP\r\n"
      "Applied=QelSMTP,QelZIP\r\n[AllMethods]\r\nQelZIP=All, Delete, Extract, List , UnZip, "
      "Zip\r\n[DefaultMethods]\r\nQelZIP=All\r\n");
  // The calling site is the last one in every section: every line before it is passed over.
  std::string paths = "[Path]\r\n";
  std::string security = "[Security]\r\n";
  std::string sections;
  for (int i = 0; i < kSites; ++i) {
    const std::string site = "site" + std::to_string(i);
    paths += site + "=" + root + "/sites/" + site + "\r\n";
    security += site + "=QelSMTP,QelZIP\r\n";
    sections += "[" + site + "]\r\nQelZIP=List,Extract\r\nQelSMTP=All\r\n";
  }
  const std::string website_ini = folder.WriteFile("WebSite.ini", paths + security + sections);
  const std::string site = root + "/sites/site" + std::to_string(kSites - 1);
  folder.WriteFile("sites/site" + std::to_string(kSites - 1) + "/data/a.zip", "PK");
  std::filesystem::create_directories(site + "/out");
  const std::string archive = site + "/data/a.zip";
  const std::string target = site + "/out";
  const std::string page = site + "/tools/page.asp";

  const sentrel::SentrelGateInputs inputs{
      .component = "QelZIP",
      .method = "Extract",
      .paths = {archive, target, nullptr, nullptr},
      .policy_files_present = true,
      .admin_ini = admin_ini,
      .website_ini = website_ini,
  };
  const sentrel::PageSource page_source = [&page](std::string* out) {
    *out = page;
    return true;
  };
  std::string reason;
  for (auto _ : state) {
    const bool passed = sentrel::SentrelGate(inputs, page_source, &reason);
    benchmark::DoNotOptimize(passed);
    if (!passed) {
      state.SkipWithError(("the gate refused: " + reason).c_str());
      break;
    }
  }
  unsetenv("QUARNIX_REGISTRY");
}
BENCHMARK(BM_SentrelGateFullCheck)->Unit(benchmark::kMicrosecond);

}  // namespace
