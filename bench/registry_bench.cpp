// The Sentrel gate's registry read: RegistryStore::ReadDword opens the registry, reads one
// DWORD and closes it again at every script call; also the same read when the file has changed
// since the previous call.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/testing/temp_folder.h"
#include "shared/registry_store.h"
#include "shared/vendor_key.h"

namespace {

using quarnix::shared::RegistryStore;

// A registry of realistic size: the vendor key's values and a few hundred other keys.
void FillRegistry() {
  for (int i = 0; i < 300; ++i) {
    RegistryStore::WriteString(quarnix::shared::HKEY_CLASSES_ROOT,
                               "CLSID\\{" + std::to_string(i) + "}\\InprocServer32", "",
                               "/opt/quarnix/DLLs/QelZIP.so");
  }
  RegistryStore::WriteString(quarnix::shared::kVendorRoot, quarnix::shared::kVendorKey,
                             quarnix::shared::kInstallationPath, "/opt/quarnix");
  RegistryStore::WriteDword(quarnix::shared::kVendorRoot, quarnix::shared::kVendorKey,
                            quarnix::shared::kEnableSentrel, "1");
}

// `touch_file` stamps the file with a new modification time before each read, as a write by
// another process does: the read then opens a fresh connection instead of the idle one.
void ReadDwords(benchmark::State& state, bool touch_file) {
  quarnix::testing::TempFolder folder;
  const std::string path = folder.Join("registry.db");
  setenv("QUARNIX_REGISTRY", path.c_str(), 1);
  FillRegistry();
  std::string text;
  for (auto _ : state) {
    if (touch_file) {
      std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now());
    }
    const bool ok = RegistryStore::ReadDword(quarnix::shared::kVendorRoot,
                                             quarnix::shared::kVendorKey,
                                             quarnix::shared::kEnableSentrel, &text);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(text);
  }
  if (text != "1") state.SkipWithError("ReadDword did not read the value written");
  unsetenv("QUARNIX_REGISTRY");
}

void BM_ReadDwordOpenReadClose(benchmark::State& state) { ReadDwords(state, false); }
BENCHMARK(BM_ReadDwordOpenReadClose);

void BM_ReadDwordAfterTheFileChanged(benchmark::State& state) { ReadDwords(state, true); }
BENCHMARK(BM_ReadDwordAfterTheFileChanged);

}  // namespace
