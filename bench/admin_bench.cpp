// QelQuarnixBox's calls as an administration page makes them, through the automation layer
// (CreateObject, then calls by name), on an installation whose WebSite.ini holds 1,000 sites:
// GetRegVal (gate, argument check, registry read), Write of one site's folder (WriteChecked's
// name and overlap tests against every other site) and Login (read, decrypt, compare).
// Nothing is cached between calls, as nothing is between page requests.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/automation/component_server.h"
#include "platform/automation/create_object.h"
#include "platform/automation/library.h"
#include "platform/automation/script_call.h"
#include "platform/request/object_context.h"
#include "platform/testing/temp_folder.h"
#include "shared/registry_store.h"
#include "shared/vendor_key.h"

namespace {

namespace automation = quarnix::automation;
namespace shared = quarnix::shared;
using automation::Variant;

constexpr int kSites = 1000;

// "site0042": names of one length, so that no site's folder is a prefix of another's.
std::string SiteName(int number) {
  std::string digits = std::to_string(number);
  return "site" + std::string(4 - digits.size(), '0') + digits;
}

// An installation with its registry, QelQuarnixBox.so registered, a WebSite.ini of 1,000 sites,
// and a QuarnixBox called from the Admin folder's index page.
class Installation {
 public:
  Installation() {
    setenv("QUARNIX_REGISTRY", folder_.Join("registry.db").c_str(), 1);
    root_ = std::filesystem::canonical(folder_.path()).string();
    shared::RegistryStore::WriteString(shared::kVendorRoot, shared::kVendorKey,
                                       shared::kInstallationPath, root_);
    std::string paths = "[Path]\r\n";
    std::string security = "[Security]\r\n";
    std::string sections;
    for (int i = 0; i < kSites; ++i) {
      const std::string site = SiteName(i);
      paths += site + "=" + root_ + "/sites/" + site + "\r\n";
      security += site + "=QelSMTP,QelZIP\r\n";
      sections += "[" + site + "]\r\nQelZIP=List,Extract\r\nQelSMTP=All\r\n";
    }
    folder_.WriteFile("WebSite.ini", paths + security + sections);
    folder_.WriteFile("Admin.ini", "[Settings]\r\nInstalled=QelZIP\r\n");
    std::filesystem::create_directories(root_ + "/Admin");
    page_ = std::make_unique<quarnix::platform::PageScope>(root_ + "/Admin/index.asp");
    automation::Library library(QELQUARNIXBOX_LIBRARY);
    auto* register_server = reinterpret_cast<automation::DllRegisterServerFunction>(
        library.Symbol(automation::kDllRegisterServerName));
    if (register_server == nullptr || register_server() != automation::S_OK ||
        automation::CreateObject("QelQuarnixBox.QuarnixBox", box_.Put()) != automation::S_OK) {
      std::abort();
    }
  }
  ~Installation() { unsetenv("QUARNIX_REGISTRY"); }

  // box.Name(args); false when the call reports an error.
  bool Call(const char* name, std::vector<Variant> args) {
    automation::CallMethod(box_.get(), name, std::move(args));
    return automation::GetProperty(box_.get(), "IsError").value.i2() == 0;
  }
  std::string ErrorReason() {
    return automation::GetProperty(box_.get(), "ErrorReason").value.bstr().ToUtf8();
  }
  const std::string& root() const { return root_; }

 private:
  quarnix::testing::TempFolder folder_;
  std::string root_;
  std::unique_ptr<quarnix::platform::PageScope> page_;
  automation::ComPtr<automation::IDispatch> box_;
};

void Run(benchmark::State& state, Installation& installation, const char* name,
         const std::vector<std::vector<Variant>>& args_in_turn) {
  std::size_t turn = 0;
  for (auto _ : state) {
    if (!installation.Call(name, args_in_turn[turn++ % args_in_turn.size()])) {
      state.SkipWithError((std::string(name) + " failed: " + installation.ErrorReason()).c_str());
      break;
    }
  }
}

void BM_GetRegVal(benchmark::State& state) {
  Installation installation;
  Run(state, installation, "GetRegVal", {{"", "InstallationPath", "String"}});
}
BENCHMARK(BM_GetRegVal)->Unit(benchmark::kMicrosecond);

// One site's folder moves back and forth, so that every call really rewrites the file.
void BM_WriteSitePath(benchmark::State& state) {
  Installation installation;
  const std::string site = SiteName(kSites / 2);
  const std::string folder = installation.root() + "/sites/" + site;
  Run(state, installation, "Write",
      {{"WebSite.ini", "Path", site.c_str(), (folder + "-moved").c_str(), std::int16_t{0}},
       {"WebSite.ini", "Path", site.c_str(), folder.c_str(), std::int16_t{0}}});
}
BENCHMARK(BM_WriteSitePath)->Unit(benchmark::kMicrosecond);

void BM_Login(benchmark::State& state) {
  Installation installation;
  installation.Call("ChangePasswordEx", {"administrator's secret"});
  Run(state, installation, "Login", {{"administrator's secret"}});
}
BENCHMARK(BM_Login)->Unit(benchmark::kMicrosecond);

}  // namespace
