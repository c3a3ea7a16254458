/*
 * Implements the work behind a component library's DllGetClassObject, DllRegisterServer and
 * DllUnregisterServer exports from one ServerInfo table. GetClassObject finds the class by CLSID
 * and hands out a ClassFactory for its create function. RegisterServer resolves the library's
 * absolute path from an address inside it, then writes the type library keys and each class's
 * ProgID and CLSID keys through a KeyWriter that stops at the first failing write.
 * UnregisterServer deletes the same keys, children before parents, keeps going past failures and
 * reports the first one; keys already gone count as success.
 */
#include "platform/automation/component_server.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/errors/error_codes.h"
#include "platform/registry/registry.h"

namespace quarnix::automation {
namespace {

using platform::RegistryRoot;

constexpr RegistryRoot kClasses = RegistryRoot::kClassesRoot;

// Stops a registration at its first failing registry write.
class KeyWriter {
 public:
  void SetDefault(const std::string& key, std::string_view text) {
    SetValue(key, "", text);
  }
  void SetValue(const std::string& key, std::string_view name, std::string_view text) {
    // Once one write has failed, every later call does nothing, so Result reports the code of that
    // first failure.
    if (code_ != 0) return;
    code_ = platform::RegistrySetValue(kClasses, key, name, platform::kRegSz,
                                       platform::StringData(text));
  }
  void CreateKey(const std::string& key) {
    if (code_ == 0) code_ = platform::RegistryCreateKey(kClasses, key);
  }
  void DeleteTree(const std::string& key) {
    if (code_ != 0) return;
    const int code = platform::RegistryDeleteTree(kClasses, key);
    // A tree that is already gone is no failure; any other code, including 0, is stored.
    if (code != platform::kErrorFileNotFound) code_ = code;
  }
  // The HRESULT of the first failing registry code, or of 0 when every step succeeded.
  HRESULT Result() const { return HresultFromWin32(code_); }

 private:
  int code_ = 0;
};

// For example, prog_id "QelZIP.ZIP" with version 1 gives "QelZIP.ZIP.1".
std::string VersionedProgId(const ClassInfo& info) {
  return std::string(info.prog_id) + "." + std::to_string(info.version);
}

std::string ClassKey(const ClassInfo& info) { return "CLSID\\" + GuidToString(info.clsid); }

std::string TypeLibKey(const TypeLibInfo& info) {
  return "TypeLib\\" + GuidToString(info.libid);
}

std::string TypeLibVersionKey(const TypeLibInfo& info) {
  // Major 1 and minor 0 give "TypeLib\{libid}\1.0", the key that holds this version only.
  return TypeLibKey(info) + "\\" + std::to_string(info.major) + "." + std::to_string(info.minor);
}

std::string LcidText(std::uint32_t lcid) {
  char text[16];
  // Lowercase hex with no prefix: lcid 1033 becomes "409", the subkey the tests expect.
  std::snprintf(text, sizeof text, "%x", lcid);
  return text;
}

// The absolute path of the shared object that holds `address`; "" when there is none.
std::string LibraryPath(const void* address) {
  Dl_info info{};
  // dladdr returns 0 for an address outside every loaded object.
  if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) return "";
  std::error_code ignored;
  // Resolved against the current directory; on error the path comes back empty, which
  // RegisterServer treats as no library.
  return std::filesystem::absolute(info.dli_fname, ignored).lexically_normal().string();
}

// Deletes a key we wrote unless someone else keeps subkeys below it; a key already gone is fine.
int DeleteOwnKey(const std::string& key) {
  const int code = platform::RegistryDeleteKey(kClasses, key);
  // Access denied counts as success, so a ProgID key that someone gave a subkey of its own stays
  // without failing the unregistration.
  if (code == platform::kErrorFileNotFound || code == platform::kErrorAccessDenied) return 0;
  return code;
}

int DeleteOwnTree(const std::string& key) {
  const int code = platform::RegistryDeleteTree(kClasses, key);
  return code == platform::kErrorFileNotFound ? 0 : code;
}

}  // namespace

HRESULT GetClassObject(const ServerInfo& server, const Guid& clsid, const Guid& iid, void** out) {
  // Cleared first so the caller sees null on every failure; with duplicate CLSIDs the first entry
  // in the table wins.
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  for (const ClassInfo& info : server.classes) {
    if (info.clsid == clsid) return ClassFactory::Create(info.create, iid, out);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT RegisterServer(const ServerInfo& server, const void* address_in_library) {
  const std::string path = LibraryPath(address_in_library);
  // Fails before any registry write when the library cannot be located.
  if (path.empty()) return HresultFromWin32(platform::kErrorModNotFound);

  KeyWriter writer;
  const TypeLibInfo& library = server.type_library;
  const std::string version_key = TypeLibVersionKey(library);
  // The type library keys come first, so a failure here leaves every class key unwritten.
  writer.SetDefault(version_key, library.help);
  writer.SetDefault(version_key + "\\" + LcidText(library.lcid) + "\\linux64", path);
  writer.SetDefault(version_key + "\\FLAGS", "0");
  writer.SetDefault(version_key + "\\HELPDIR",
                    std::filesystem::path(path).parent_path().string());

  for (const ClassInfo& info : server.classes) {
    const std::string clsid = GuidToString(info.clsid);
    const std::string versioned = VersionedProgId(info);
    const std::string independent(info.prog_id);
    writer.SetDefault(versioned, info.description);
    writer.SetDefault(versioned + "\\CLSID", clsid);
    writer.SetDefault(independent, info.description);
    writer.SetDefault(independent + "\\CLSID", clsid);
    writer.SetDefault(independent + "\\CurVer", versioned);

    const std::string class_key = ClassKey(info);
    // Removes subkeys left by an earlier registration, so a re-registration leaves exactly the
    // keys written below; the ProgID keys are only overwritten, not cleared.
    writer.DeleteTree(class_key);
    writer.SetDefault(class_key, info.description);
    writer.SetDefault(class_key + "\\ProgID", versioned);
    writer.SetDefault(class_key + "\\VersionIndependentProgID", independent);
    // A key with no value; its presence is what counts.
    writer.CreateKey(class_key + "\\Programmable");
    writer.SetDefault(class_key + "\\InprocServer32", path);
    writer.SetValue(class_key + "\\InprocServer32", "ThreadingModel", info.threading_model);
    writer.SetDefault(class_key + "\\TypeLib", GuidToString(library.libid));
  }
  return writer.Result();
}

HRESULT UnregisterServer(const ServerInfo& server) {
  // Keeps the first nonzero code while every later deletion still runs.
  int first_failure = 0;
  auto note = [&first_failure](int code) {
    if (first_failure == 0) first_failure = code;
  };
  for (const ClassInfo& info : server.classes) {
    const std::string versioned = VersionedProgId(info);
    const std::string independent(info.prog_id);
    // DeleteOwnKey removes a single key, so each ProgID's children are deleted before the ProgID
    // key itself; the other way round the parent would stay.
    note(DeleteOwnTree(ClassKey(info)));
    note(DeleteOwnKey(versioned + "\\CLSID"));
    note(DeleteOwnKey(versioned));
    note(DeleteOwnKey(independent + "\\CLSID"));
    note(DeleteOwnKey(independent + "\\CurVer"));
    note(DeleteOwnKey(independent));
  }
  // Only this version's subtree goes; the libid key is then deleted as a single key, so another
  // version's subkey keeps it in place.
  note(DeleteOwnTree(TypeLibVersionKey(server.type_library)));
  note(DeleteOwnKey(TypeLibKey(server.type_library)));
  return HresultFromWin32(first_failure);
}

}  // namespace quarnix::automation
