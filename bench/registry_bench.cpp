// The Sentrel gate's registry read: RegistryStore::ReadDword opens the registry, reads one
// DWORD and closes it again at every script call.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/testing/temp_folder.h"
#include "shared/registry_store.h"
#include "shared/vendor_key.h"

namespace {

using quarnix::shared::RegistryStore;

void BM_ReadDwordOpenReadClose(benchmark::State& state) {
  quarnix::testing::TempFolder folder;
  const std::string path = folder.Join("registry.db");
  setenv("QUARNIX_REGISTRY", path.c_str(), 1);
  // A registry of realistic size: the vendor key's values and a few hundred other keys.
  for (int i = 0; i < 300; ++i) {
    RegistryStore::WriteString(quarnix::shared::HKEY_CLASSES_ROOT,
                               "CLSID\\{" + std::to_string(i) + "}\\InprocServer32", "",
                               "/opt/quarnix/DLLs/QelZIP.so");
  }
  RegistryStore::WriteString(quarnix::shared::kVendorRoot, quarnix::shared::kVendorKey,
                             quarnix::shared::kInstallationPath, "/opt/quarnix");
  RegistryStore::WriteDword(quarnix::shared::kVendorRoot, quarnix::shared::kVendorKey,
                            quarnix::shared::kEnableSentrel, "1");
  std::string text;
  for (auto _ : state) {
    const bool ok = RegistryStore::ReadDword(quarnix::shared::kVendorRoot,
                                             quarnix::shared::kVendorKey,
                                             quarnix::shared::kEnableSentrel, &text);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(text);
  }
  if (text != "1") state.SkipWithError("ReadDword did not read the value written");
  unsetenv("QUARNIX_REGISTRY");
}
BENCHMARK(BM_ReadDwordOpenReadClose);

}  // namespace
