// The QelZIP frame's own cost per call: a script's whole road for List of a one-entry archive,
// CreateObject("QelZIP.ZIP") through the registry, ZipFile put by name, List called by name,
// Count and IsError read back. The archive is tiny, so the engine's share is small.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/automation/component_server.h"
#include "platform/automation/create_object.h"
#include "platform/automation/library.h"
#include "platform/automation/script_call.h"
#include "platform/testing/temp_folder.h"

namespace {

using quarnix::automation::CallMethod;
using quarnix::automation::ComPtr;
using quarnix::automation::CreateObject;
using quarnix::automation::GetProperty;
using quarnix::automation::IDispatch;
using quarnix::automation::PutProperty;
using quarnix::automation::Variant;

// Registers QelZIP.so into a registry in `folder` and writes a one-entry archive there; ""
// when the library cannot be registered.
std::string PrepareArchive(const quarnix::testing::TempFolder& folder) {
  const std::string registry = folder.Join("registry.db");
  setenv("QUARNIX_REGISTRY", registry.c_str(), 1);
  quarnix::automation::Library library(QELZIP_LIBRARY);
  auto* register_server = reinterpret_cast<quarnix::automation::DllRegisterServerFunction>(
      library.Symbol(quarnix::automation::kDllRegisterServerName));
  if (register_server == nullptr || register_server() != quarnix::automation::S_OK) return "";
  const std::string archive = folder.Join("one.zip");
  ComPtr<IDispatch> zip;
  CreateObject("QelZIP.ZIP", zip.Put());
  PutProperty(zip.get(), "ZipFile", Variant(archive));
  CallMethod(zip.get(), "Add", {Variant(folder.WriteFile("a.txt", "one entry"))});
  CallMethod(zip.get(), "Zip");
  return archive;
}

void BM_ListOneEntryThroughCreateObject(benchmark::State& state) {
  quarnix::testing::TempFolder folder;
  const std::string archive = PrepareArchive(folder);
  if (archive.empty()) {
    state.SkipWithError("QelZIP.so cannot be registered");
    return;
  }
  for (auto _ : state) {
    ComPtr<IDispatch> zip;
    CreateObject("QelZIP.ZIP", zip.Put());
    PutProperty(zip.get(), "ZipFile", Variant(archive));
    const Variant list = CallMethod(zip.get(), "List").value;
    const int count = GetProperty(list.dispatch(), "Count").value.i4();
    const int is_error = GetProperty(zip.get(), "IsError").value.i2();
    if (count != 1 || is_error != 0) {
      state.SkipWithError("List did not describe the one entry");
      break;
    }
    benchmark::DoNotOptimize(count);
  }
  unsetenv("QUARNIX_REGISTRY");
}
BENCHMARK(BM_ListOneEntryThroughCreateObject)->Repetitions(10)->ReportAggregatesOnly(true);

// The same List on one object kept across calls: what remains without CreateObject.
void BM_ListOneEntryOnOneObject(benchmark::State& state) {
  quarnix::testing::TempFolder folder;
  const std::string archive = PrepareArchive(folder);
  ComPtr<IDispatch> zip;
  if (archive.empty() || CreateObject("QelZIP.ZIP", zip.Put()) != quarnix::automation::S_OK) {
    state.SkipWithError("QelZIP.ZIP cannot be created");
    return;
  }
  PutProperty(zip.get(), "ZipFile", Variant(archive));
  for (auto _ : state) {
    const Variant list = CallMethod(zip.get(), "List").value;
    benchmark::DoNotOptimize(GetProperty(list.dispatch(), "Count").value.i4());
  }
  unsetenv("QUARNIX_REGISTRY");
}
BENCHMARK(BM_ListOneEntryOnOneObject)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace
