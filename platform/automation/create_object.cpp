/*
 * Creates automation objects by ProgID: the name is resolved to a CLSID under HKEY_CLASSES_ROOT,
 * directly or through CurVer, the class's InprocServer32 path is read, and that library is loaded
 * once into a process-wide map keyed by path. Its DllGetClassObject hands back a class factory,
 * which creates the object as IDispatch. FreeUnusedLibraries drops each map entry whose
 * DllCanUnloadNow returns S_OK, and FreeAllLibraries repeats that until the map is empty or a time
 * bound passes; one mutex guards the map in all of them.
 */
#include "platform/automation/create_object.h"

#include <chrono>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include "platform/automation/component_server.h"
#include "platform/automation/library.h"
#include "platform/errors/error_codes.h"
#include "platform/process/program_path.h"
#include "platform/registry/registry.h"

namespace quarnix::automation {
namespace {

// The default value of HKEY_CLASSES_ROOT\key as text, or false.
bool ReadClassesDefault(const std::string& key, std::string* text) {
  platform::RegistryValue value;
  if (platform::RegistryQueryValue(platform::RegistryRoot::kClassesRoot, key, "", &value) != 0 ||
      (value.type != platform::kRegSz && value.type != platform::kRegExpandSz)) {
    return false;
  }
  *text = platform::TextOfStringData(value.data);
  return true;
}

bool ReadProgIdClsid(const std::string& prog_id, Guid* clsid) {
  std::string text;
  if (!ReadClassesDefault(prog_id + "\\CLSID", &text)) return false;
  const auto parsed = ParseGuid(text);
  // An unparseable value counts as no CLSID, so the caller falls back to CurVer and then
  // CO_E_CLASSSTRING.
  if (!parsed) return false;
  *clsid = *parsed;
  return true;
}

// The libraries loaded so far, by path, and the lock that guards them.
struct LoadedLibraries {
  std::mutex mutex;
  std::map<std::string, Library> by_path;
};
LoadedLibraries& Loaded() {
  // Allocated once and never deleted, so the map is never destroyed, even during static
  // destruction.
  static auto& loaded = *new LoadedLibraries();
  return loaded;
}

// The loaded library for `path`; loaded once, until FreeUnusedLibraries finds it unused.
HRESULT LoadedGetClassObject(const std::string& path, DllGetClassObjectFunction* function,
                             std::string* detail) {
  auto& [mutex, libraries] = Loaded();
  // Held across the load and the symbol lookup, so two threads never load the same path twice.
  std::lock_guard lock(mutex);
  auto found = libraries.find(path);
  if (found == libraries.end()) {
    Library library(path);
    if (!library.IsLoaded()) {
      if (detail != nullptr) *detail = library.error();
      return HresultFromWin32(platform::kErrorModNotFound);
    }
    // Only a library that loaded is stored, so a failed path is tried again on the next call.
    found = libraries.emplace(path, std::move(library)).first;
  }
  *function = reinterpret_cast<DllGetClassObjectFunction>(
      found->second.Symbol(kDllGetClassObjectName));
  if (*function == nullptr) {
    if (detail != nullptr) *detail = path + ": " + kDllGetClassObjectName + " not exported";
    return HresultFromWin32(platform::kErrorProcNotFound);
  }
  return S_OK;
}

}  // namespace

HRESULT ClsidFromProgId(std::string_view prog_id, Guid* clsid) {
  if (clsid == nullptr) return E_POINTER;
  if (prog_id.empty()) return CO_E_CLASSSTRING;
  const std::string name(prog_id);
  if (ReadProgIdClsid(name, clsid)) return S_OK;
  std::string current;
  // CurVer is followed one step only, and an empty CurVer value is rejected.
  if (ReadClassesDefault(name + "\\CurVer", &current) && !current.empty() &&
      ReadProgIdClsid(current, clsid)) {
    return S_OK;
  }
  return CO_E_CLASSSTRING;
}

std::string RegistrationHint(std::string_view prog_id, std::string_view installation_folder) {
  // The text before the first dot names the library: "QelZIP.ZIP" with folder /opt/q gives
  // "regsvr32 /opt/q/DLLs/QelZIP.so"; a name without a dot is used whole.
  const std::string_view component = prog_id.substr(0, prog_id.find('.'));
  return "\"" + std::string(prog_id) + "\" is not registered; to register its library, run: regsvr32 " +
         std::string(installation_folder) + "/DLLs/" + std::string(component) + ".so";
}

HRESULT CreateObject(std::string_view prog_id, IDispatch** object, std::string* detail) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  Guid clsid;
  HRESULT hr = ClsidFromProgId(prog_id, &clsid);
  // The hint is written only when the name did not resolve, and never for an empty name.
  if (hr == CO_E_CLASSSTRING && detail != nullptr && !prog_id.empty()) {
    *detail = RegistrationHint(prog_id, platform::InstallationFolderOfProgram());
  }
  if (Failed(hr)) return hr;

  std::string path;
  if (!ReadClassesDefault("CLSID\\" + GuidToString(clsid) + "\\InprocServer32", &path) ||
      path.empty()) {
    // A CLSID with no InprocServer32 path, or an empty one, counts as not registered.
    return REGDB_E_CLASSNOTREG;
  }
  DllGetClassObjectFunction get_class_object = nullptr;
  hr = LoadedGetClassObject(path, &get_class_object, detail);
  if (Failed(hr)) return hr;

  ComPtr<IClassFactory> factory;
  hr = get_class_object(clsid, IClassFactory::kIid, factory.PutVoid());
  if (Failed(hr)) return hr;
  // A success that still hands back no factory is reported as E_UNEXPECTED.
  if (!factory) return E_UNEXPECTED;
  // No outer object is passed, and the new object comes back as IDispatch through the caller's
  // pointer.
  return factory->CreateInstance(nullptr, IDispatch::kIid, reinterpret_cast<void**>(object));
}

void FreeUnusedLibraries() {
  auto& [mutex, libraries] = Loaded();
  std::lock_guard lock(mutex);
  for (auto it = libraries.begin(); it != libraries.end();) {
    const auto can_unload =
        reinterpret_cast<DllCanUnloadNowFunction>(it->second.Symbol(kDllCanUnloadNowName));
    // A library without DllCanUnloadNow is never freed; erase returns the next entry, so the loop
    // does not skip one.
    it = can_unload != nullptr && can_unload() == S_OK ? libraries.erase(it) : std::next(it);
  }
}

bool FreeAllLibraries(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    FreeUnusedLibraries();
    {
      auto& [mutex, libraries] = Loaded();
      std::lock_guard lock(mutex);
      if (libraries.empty()) return true;
    }
    // The deadline is checked only after a pass, so even a zero bound frees what it can once;
    // between passes it sleeps 10 ms.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace quarnix::automation
