// What a component library declares about itself, and the work behind its four exports. A
// component's exports are then a few lines (the four functions come from component_exports.h):
//
//   constexpr ClassInfo kClasses[] = {{kClsidZip, "QelZIP.ZIP", 1, "ZIP Class", "Apartment",
//                                      &CreateInstanceOf<ZipObject>}};
//   constexpr ServerInfo kServer{{kLibid, "QELZIPLib", 1, 0, 1033, "QelZIP 1.0 Type Library"},
//                                kClasses};
//   QUARNIX_COMPONENT_EXPORTS(kServer)
//
// Registration writes, under HKEY_CLASSES_ROOT, for each class (key: default value):
//   ProgID.N: description;  ProgID.N\CLSID: {clsid}
//   ProgID: description;  ProgID\CLSID: {clsid};  ProgID\CurVer: ProgID.N
//   CLSID\{clsid} (removed and rewritten whole): description;  its subkeys ProgID: ProgID.N,
//     VersionIndependentProgID: ProgID, Programmable (no value), InprocServer32: the library's
//     absolute path with the value ThreadingModel, TypeLib: {libid}
// and for the type library:
//   TypeLib\{libid}\M.m: help string;  its subkeys {lcid in hex}\linux64: library path,
//     FLAGS: "0", HELPDIR: the library's folder
// Unregistration removes exactly that, keeping the parent keys CLSID and TypeLib (and a ProgID
// key that someone else has given subkeys of its own).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/automation/class_factory.h"
#include "platform/automation/guid.h"
#include "platform/automation/hresult.h"

namespace quarnix::automation {

struct ClassInfo {
  Guid clsid;
  std::string_view prog_id;  // version-independent: "QelZIP.ZIP"
  int version = 1;           // the versioned ProgID is prog_id + "." + version
  std::string_view description;      // "ZIP Class"
  std::string_view threading_model;  // "Apartment"
  CreateInstanceFunction create = nullptr;
};

struct TypeLibInfo {
  Guid libid;
  std::string_view name;  // "QELZIPLib"
  std::uint16_t major = 1;
  std::uint16_t minor = 0;
  std::uint32_t lcid = 0;
  std::string_view help;  // "QelZIP 1.0 Type Library"
};

struct ServerInfo {
  TypeLibInfo type_library;
  std::span<const ClassInfo> classes;
};

// The exports, with C linkage, that CreateObject and regsvr32 look up.
inline constexpr char kDllGetClassObjectName[] = "DllGetClassObject";
inline constexpr char kDllCanUnloadNowName[] = "DllCanUnloadNow";
inline constexpr char kDllRegisterServerName[] = "DllRegisterServer";
inline constexpr char kDllUnregisterServerName[] = "DllUnregisterServer";
using DllGetClassObjectFunction = HRESULT (*)(const Guid& clsid, const Guid& iid, void** out);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();
using DllUnregisterServerFunction = HRESULT (*)();

// DllGetClassObject: the factory of class `clsid`; CLASS_E_CLASSNOTAVAILABLE for a class the
// library does not have.
HRESULT GetClassObject(const ServerInfo& server, const Guid& clsid, const Guid& iid, void** out);

// DllRegisterServer: writes the keys above; `address_in_library` is any function of the
// component library, whose absolute path becomes InprocServer32. A registry failure stops it
// with HRESULT_FROM_WIN32 of the registry's code.
HRESULT RegisterServer(const ServerInfo& server, const void* address_in_library);

// DllUnregisterServer: removes the keys above; keys already gone are no failure.
HRESULT UnregisterServer(const ServerInfo& server);

}  // namespace quarnix::automation
