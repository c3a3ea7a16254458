// QuarnixBox's service status and update fetch as an administration page meets them: the
// component registered and made through CreateObject, called by name from a page in the Admin
// folder; a real runsvdir supervising the service, a local HTTP server answering the fetch.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/automation/component_server.h"
#include "platform/automation/create_object.h"
#include "platform/automation/library.h"
#include "platform/automation/script_call.h"
#include "platform/request/object_context.h"
#include "platform/testing/http_recorder.h"
#include "platform/testing/scratch_supervisor.h"
#include "platform/testing/temp_folder.h"
#include "shared/ini_store.h"
#include "shared/registry_store.h"
#include "shared/vendor_key.h"

namespace {

using quarnix::automation::CallMethod;
using quarnix::automation::ComPtr;
using quarnix::automation::CreateObject;
using quarnix::automation::GetProperty;
using quarnix::automation::IDispatch;
using quarnix::automation::Variant;
using quarnix::shared::RegistryStore;

void SetValue(std::string_view name, std::string_view text) {
  RegistryStore::WriteString(quarnix::shared::kVendorRoot, quarnix::shared::kVendorKey, name, text);
}

// A registry and an installation in `folder` with QelQuarnixBox.so registered; the page path of
// the Admin folder's index.asp, or "" when the library cannot be registered.
std::string PrepareInstallation(const quarnix::testing::TempFolder& folder) {
  setenv("QUARNIX_REGISTRY", folder.Join("registry.db").c_str(), 1);
  const std::string install = folder.Join("install");
  std::filesystem::create_directories(install + "/Admin");
  SetValue(quarnix::shared::kInstallationPath, install);
  quarnix::automation::Library library(QELQUARNIXBOX_LIBRARY);
  auto* register_server = reinterpret_cast<quarnix::automation::DllRegisterServerFunction>(
      library.Symbol(quarnix::automation::kDllRegisterServerName));
  if (register_server == nullptr || register_server() != quarnix::automation::S_OK) return "";
  return install + "/Admin/index.asp";
}

void BM_GetServiceStatusThroughTheComponent(benchmark::State& state) {
  quarnix::testing::TempFolder folder;
  const std::string page = PrepareInstallation(folder);
  quarnix::testing::ScratchSupervisor supervisor;
  supervisor.AddService("QelSMTP", quarnix::testing::kRunsUntilStopped, true, false);
  supervisor.Start();
  SetValue(quarnix::shared::kServiceDefinitionsFolder, supervisor.definitions());
  SetValue(quarnix::shared::kSupervisedServicesFolder, supervisor.supervised());
  quarnix::platform::PageScope scope(page);
  ComPtr<IDispatch> box;
  if (page.empty() || CreateObject("QelQuarnixBox.QuarnixBox", box.Put()) != quarnix::automation::S_OK) {
    state.SkipWithError("QelQuarnixBox cannot be created");
    return;
  }
  // Past the first second of its process runit's service counts as running.
  std::string word;
  for (int i = 0; i < 100 && word != "Start"; ++i) {
    const Variant result = CallMethod(box.get(), "GetServiceStatus", {Variant("QelSMTP")}).value;
    if (result.dispatch() != nullptr) word = GetProperty(result.dispatch(), "Value").value.bstr().ToUtf8();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (auto _ : state) {
    const Variant result = CallMethod(box.get(), "GetServiceStatus", {Variant("QelSMTP")}).value;
    if (result.dispatch() == nullptr ||
        GetProperty(result.dispatch(), "Value").value.bstr().ToUtf8() != "Start") {
      state.SkipWithError("GetServiceStatus did not answer Start");
      break;
    }
  }
  unsetenv("QUARNIX_REGISTRY");
}
BENCHMARK(BM_GetServiceStatusThroughTheComponent);

// From the Login call to the last Admin.ini write of its worker: the object is released after
// Login, and DllCanUnloadNow answers S_OK once the worker has ended.
void BM_UpdateFetchFromLoginToLastWrite(benchmark::State& state) {
  quarnix::testing::TempFolder folder;
  const std::string page = PrepareInstallation(folder);
  const std::string admin_ini = folder.WriteFile(
      "install/Admin.ini", "[Settings]\r\nInstalled=QelZIP,QelSMTP\r\n[Versions]\r\nQelZIP=1.0\r\nQelSMTP=1.0\r\n");
  quarnix::testing::HttpRecorder server;
  server.AnswerBody("QelZIP=ZIP 1.1&AMP;QelSMTP=SMTP 1.2&AMP;QelMX=new");
  SetValue(quarnix::shared::kUpdateServer, server.server());
  for (const std::string_view name : {quarnix::shared::kUpdateInformation, quarnix::shared::kNewInformation}) {
    RegistryStore::WriteDword(quarnix::shared::kVendorRoot, quarnix::shared::kVendorKey, name, "1");
  }
  quarnix::platform::PageScope scope(page);
  quarnix::automation::Library library(QELQUARNIXBOX_LIBRARY);
  const auto can_unload = reinterpret_cast<quarnix::automation::DllCanUnloadNowFunction>(
      library.Symbol(quarnix::automation::kDllCanUnloadNowName));
  ComPtr<IDispatch> box;
  if (page.empty() || can_unload == nullptr ||
      CreateObject("QelQuarnixBox.QuarnixBox", box.Put()) != quarnix::automation::S_OK) {
    state.SkipWithError("QelQuarnixBox cannot be created");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    quarnix::shared::IniStore::DeleteSection(admin_ini, "NewComponents");
    state.ResumeTiming();
    CallMethod(box.get(), "Login", {Variant("wrong")});
    box.Reset();  // only the worker keeps the library in use now
    while (can_unload() != quarnix::automation::S_OK) {
    }
    state.PauseTiming();
    if (quarnix::shared::IniStore::GetValue(admin_ini, "NewComponents", "QelMX") != "new") {
      state.SkipWithError("the worker filed nothing");
      break;
    }
    CreateObject("QelQuarnixBox.QuarnixBox", box.Put());
    state.ResumeTiming();
  }
  unsetenv("QUARNIX_REGISTRY");
}
BENCHMARK(BM_UpdateFetchFromLoginToLastWrite)->UseRealTime();

}  // namespace
