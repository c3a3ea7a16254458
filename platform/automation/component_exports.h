// The four exports of a component library, defined once for every component: a component's
// exports file declares its ServerInfo and writes
//
//   QUARNIX_COMPONENT_EXPORTS(quarnix::qelzip::kServer)
//
// at global scope. Only these four are visible from the library (C linkage, default
// visibility); everything else in it stays hidden.
#pragma once

#include "platform/automation/component_server.h"
#include "platform/automation/module.h"

#define QUARNIX_COMPONENT_EXPORT extern "C" __attribute__((visibility("default")))

#define QUARNIX_COMPONENT_EXPORTS(server)                                                      \
  QUARNIX_COMPONENT_EXPORT quarnix::automation::HRESULT DllGetClassObject(                     \
      const quarnix::automation::Guid& clsid, const quarnix::automation::Guid& iid,            \
      void** out) {                                                                            \
    return quarnix::automation::GetClassObject(server, clsid, iid, out);                       \
  }                                                                                            \
  QUARNIX_COMPONENT_EXPORT quarnix::automation::HRESULT DllCanUnloadNow() {                    \
    return quarnix::automation::ModuleCanUnloadNow();                                          \
  }                                                                                            \
  QUARNIX_COMPONENT_EXPORT quarnix::automation::HRESULT DllRegisterServer() {                  \
    return quarnix::automation::RegisterServer(server,                                         \
                                               reinterpret_cast<const void*>(&DllRegisterServer)); \
  }                                                                                            \
  QUARNIX_COMPONENT_EXPORT quarnix::automation::HRESULT DllUnregisterServer() {                \
    return quarnix::automation::UnregisterServer(server);                                      \
  }
