/*
 * Counts living objects and server locks in one shared atomic counter, and reports that the
 * library can unload only when that counter is zero.
 */
#include "platform/automation/module.h"

#include <atomic>

namespace quarnix::automation {
namespace {

std::atomic<long> module_count{0};

}  // namespace

void ModuleAddObject() { module_count.fetch_add(1, std::memory_order_relaxed); }
// The decrement uses acquire-release ordering, which pairs with the acquire load in ModuleCount.
void ModuleRemoveObject() { module_count.fetch_sub(1, std::memory_order_acq_rel); }
void ModuleLock() { ModuleAddObject(); }
void ModuleUnlock() { ModuleRemoveObject(); }
long ModuleCount() { return module_count.load(std::memory_order_acquire); }
HRESULT ModuleCanUnloadNow() { return ModuleCount() == 0 ? S_OK : S_FALSE; }

}  // namespace quarnix::automation
