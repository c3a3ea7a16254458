// Hot reads of the policy files: the gate reads WebSite.ini at every script call, so a value
// and the whole Path section must come out of a 1,000-site file quickly.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/testing/temp_folder.h"
#include "shared/ini_store.h"

namespace {

using quarnix::shared::IniStore;

// WebSite.ini as the administration pages leave it for 1,000 hosted sites: one Path line and
// one Security line per site, then one section per site with its method lists.
class WebSiteIni {
 public:
  WebSiteIni() {
    std::string paths = "[Path]\r\n";
    std::string security = "[Security]\r\n";
    std::string sites;
    for (int i = 1; i <= kSites; ++i) {
      const std::string site = "site" + std::to_string(10000 + i).substr(1) + ".example.com";
      paths += site + "=/srv/www/customers/" + site + "/htdocs\r\n";
      security += site + "=QelZIP,QelSMTP,QelPOP3\r\n";
      sites += "[" + site + "]\r\nQelZIP=All\r\nQelSMTP=Send,AddRecipient\r\nQelPOP3=All\r\n";
    }
    path_ = folder_.WriteFile("WebSite.ini", paths + security + sites);
  }
  static constexpr int kSites = 1000;
  const std::string& path() const { return path_; }

 private:
  quarnix::testing::TempFolder folder_;
  std::string path_;
};

const WebSiteIni& File() {
  static const WebSiteIni file;
  return file;
}

// The last site is the worst case: every line before it is passed over.
void BM_GetValueLastSiteSection(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(IniStore::GetValue(File().path(), "site1000.example.com", "QelZIP"));
  }
}
BENCHMARK(BM_GetValueLastSiteSection);

void BM_GetValueSecurity(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(IniStore::GetValue(File().path(), "Security", "site1000.example.com"));
  }
}
BENCHMARK(BM_GetValueSecurity);

void BM_GetSectionLinesPath(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(IniStore::GetSectionLines(File().path(), "Path"));
  }
}
BENCHMARK(BM_GetSectionLinesPath);

}  // namespace
