// The bridge's cost per call inside one page: a property get (QelZIP's IsError) read in a
// script loop through the bridge, beside the same loop reading a plain script object's
// property, so that the difference is what the bridge adds to each get.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/automation/component_server.h"
#include "platform/automation/create_object.h"
#include "platform/automation/library.h"
#include "platform/script_engine/script_engine.h"
#include "platform/testing/temp_folder.h"
#include "script_host/bridged_object.h"

namespace {

using quarnix::automation::ComPtr;
using quarnix::automation::IDispatch;
using quarnix::automation::IUnknown;
using quarnix::platform::ScriptEngine;
using quarnix::platform::ScriptOutcome;
using quarnix::platform::ScriptValue;

constexpr int kGetsPerRun = 10000;

// A QelZIP.ZIP object, created through a registry in `folder`; null when it cannot be.
ComPtr<IDispatch> CreateZip(const quarnix::testing::TempFolder& folder) {
  setenv("QUARNIX_REGISTRY", folder.Join("registry.db").c_str(), 1);
  quarnix::automation::Library library(QELZIP_LIBRARY);
  auto* register_server = reinterpret_cast<quarnix::automation::DllRegisterServerFunction>(
      library.Symbol(quarnix::automation::kDllRegisterServerName));
  ComPtr<IDispatch> zip;
  if (register_server != nullptr && register_server() == quarnix::automation::S_OK) {
    quarnix::automation::CreateObject("QelZIP.ZIP", zip.Put());
  }
  return zip;
}

void RunLoop(benchmark::State& state, const std::string& setup, const char* read) {
  quarnix::testing::TempFolder folder;
  const ComPtr<IDispatch> zip = CreateZip(folder);
  if (!zip) {
    state.SkipWithError("QelZIP.so cannot be created");
    return;
  }
  ScriptEngine engine(std::chrono::seconds(30));
  engine.SetGlobal("zip", ScriptValue(std::make_shared<quarnix::script_host::BridgedObject>(
                              ComPtr<IUnknown>(zip.get()))));
  const std::string program = setup + "var x; for (var i = 0; i < " +
                              std::to_string(kGetsPerRun) + "; i++) x = " + read + ";";
  for (auto _ : state) {
    if (engine.Run(program).status != ScriptOutcome::Status::kCompleted) {
      state.SkipWithError("the loop failed");
      break;
    }
  }
  state.counters["per_get"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kGetsPerRun,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PropertyGetThroughTheBridge(benchmark::State& state) {
  RunLoop(state, "", "zip.IsError");
}
BENCHMARK(BM_PropertyGetThroughTheBridge)->Unit(benchmark::kMillisecond);

void BM_PropertyGetOfAScriptObject(benchmark::State& state) {
  RunLoop(state, "var plain = {IsError: 0};", "plain.IsError");
}
BENCHMARK(BM_PropertyGetOfAScriptObject)->Unit(benchmark::kMillisecond);

}  // namespace
