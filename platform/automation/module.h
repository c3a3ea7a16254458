// The component library's count of living objects and server locks. The static library is
// linked into each component, which keeps its own count; DllCanUnloadNow reports S_OK when the
// count is zero. Objects are used by one thread each, but the count is shared by all threads,
// so it changes with interlocked operations.
#pragma once

#include "platform/automation/hresult.h"

namespace quarnix::automation {

void ModuleAddObject();
void ModuleRemoveObject();
void ModuleLock();
void ModuleUnlock();
// Living objects plus locks.
long ModuleCount();
// S_OK when nothing keeps the library in use, else S_FALSE.
HRESULT ModuleCanUnloadNow();

}  // namespace quarnix::automation
