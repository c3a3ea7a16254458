// CreateObject(ProgID), as a script host does it: ProgID -> CLSID (directly, or through CurVer),
// CLSID -> InprocServer32, load the library, DllGetClassObject for IClassFactory, CreateInstance
// for IDispatch. A library stays loaded until FreeUnusedLibraries finds it unused.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/automation/guid.h"
#include "platform/automation/interfaces.h"

namespace quarnix::automation {

// CLSIDFromProgID: CO_E_CLASSSTRING when the ProgID is not registered.
HRESULT ClsidFromProgId(std::string_view prog_id, Guid* clsid);

// What to run when `prog_id` is not registered: regsvr32 on the library of its component (the
// ProgID up to its first "."), in the installation's DLLs folder.
std::string RegistrationHint(std::string_view prog_id, std::string_view installation_folder);

// On success *object holds an added reference. Failures:
//   CO_E_CLASSSTRING           the ProgID is not registered (`detail` gets RegistrationHint
//                              for the installation the running program belongs to)
//   REGDB_E_CLASSNOTREG        the class has no InprocServer32 library
//   HRESULT_FROM_WIN32(126)    the library cannot be loaded (`detail` gets the loader's text)
//   HRESULT_FROM_WIN32(127)    the library lacks DllGetClassObject
//   any status of DllGetClassObject or CreateInstance (CLASS_E_CLASSNOTAVAILABLE, ...)
HRESULT CreateObject(std::string_view prog_id, IDispatch** object, std::string* detail = nullptr);

// CoFreeUnusedLibraries: unloads each library CreateObject loaded whose DllCanUnloadNow
// answers S_OK (a library without that export stays). A script host calls it when a page ends.
void FreeUnusedLibraries();

// FreeUnusedLibraries again and again until every library CreateObject loaded has gone or
// `bound` has passed, for a program about to end while a component still works on a thread of
// its own (DllCanUnloadNow "not yet"). Whether every library went.
bool FreeAllLibraries(std::chrono::milliseconds bound);

}  // namespace quarnix::automation
