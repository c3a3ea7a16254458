// AddToINI for QelZIP, called through setup/Quarnix.so as the installer calls it, on an
// installation whose Admin.ini already lists the twelve components the setup helper knows:
// both examples index pages (already holding the row), the registry key, the lists, the method
// catalogue, the version note of the real QelZIP.so, the withdrawals. Nothing is cached
// between calls.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/automation/library.h"
#include "platform/testing/temp_folder.h"

namespace {

constexpr const char* kComponents[] = {"QelIMAP4", "QelSMTP", "QelDirectory", "QelRegistry",
                                       "QelDSN",   "QelFile", "QelHTTP",      "QelPOP3",
                                       "QelLDAP",  "QelZIP",  "QelGraphGenerator", "QelMX"};

void BM_AddToIniQelZip(benchmark::State& state) {
  quarnix::testing::TempFolder folder;
  setenv("QUARNIX_REGISTRY", folder.Join("registry.db").c_str(), 1);
  std::filesystem::create_directories(folder.Join("DLLs"));
  std::filesystem::copy_file(QELZIP_LIBRARY, folder.Join("DLLs/QelZIP.so"));
  std::filesystem::create_directories(folder.Join("Examples/ASP"));
  std::filesystem::create_directories(folder.Join("Examples/CF"));

  quarnix::automation::Library library(QUARNIX_SETUP_LIBRARY);
  using AddToIni = const char*(const char*, const char*, const char*);
  auto* add = reinterpret_cast<AddToIni*>(library.Symbol("AddToINI"));
  if (add == nullptr) {
    state.SkipWithError("AddToINI not found");
    return;
  }
  for (const char* component : kComponents) add(folder.path().c_str(), component, "");

  for (auto _ : state) {
    const char* result = add(folder.path().c_str(), "QelZIP", "");
    if (*result != '\0') state.SkipWithError(result);
  }
  unsetenv("QUARNIX_REGISTRY");
}
BENCHMARK(BM_AddToIniQelZip)->Unit(benchmark::kMicrosecond);

}  // namespace
