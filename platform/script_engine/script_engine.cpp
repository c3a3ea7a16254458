#include "platform/script_engine/script_engine.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "duktape.h"
#include "platform/script_engine/engine_bridge.h"
#include "platform/script_engine/engine_internals.h"
#include "platform/script_engine/engine_state.h"
#include "platform/script_engine/engine_text.h"

// The execution-timeout hook compiled into the engine (see CMakeLists.txt).
bool QuarnixScriptInterrupted(void* heap_udata) {
  return static_cast<quarnix::platform::ScriptEngine::Impl*>(heap_udata)->Interrupted();
}

// The same asked inside the built-ins (see CMakeLists.txt).
bool QuarnixScriptInterruptedInBuiltin(void* heap_udata, unsigned long work) {
  return static_cast<quarnix::platform::ScriptEngine::Impl*>(heap_udata)
      ->InterruptedInBuiltin(work);
}

namespace quarnix::platform {

namespace {

// Set once the process stops (StopAll), for every engine.
std::atomic<bool> every_engine_stopped = false;

// The built-ins look at the clock once they have done this much work (an index visited is 1,
// a kilobyte compared is 1).
constexpr std::size_t kBuiltinWorkPerCheck = 1024;

duk_context* Context(void* heap) { return static_cast<duk_context*>(heap); }

}  // namespace

ScriptEngine::ScriptEngine(std::chrono::duration<double> time_limit)
    : impl_(std::make_unique<Impl>(time_limit)) {}

ScriptEngine::~ScriptEngine() = default;

void ScriptEngine::SetGlobal(std::string_view name, const ScriptValue& value) {
  impl_->SetGlobal(name, value);
}
ScriptOutcome ScriptEngine::Run(std::string_view program) { return impl_->Run(program); }
void ScriptEngine::Reset() { impl_->Reset(); }
int ScriptEngine::heaps_made() const { return impl_->heaps_made_; }
void ScriptEngine::Stop() { impl_->Stop(); }
void ScriptEngine::Fail(std::string message) { impl_->Fail(std::move(message)); }
void ScriptEngine::StopAll() { every_engine_stopped = true; }
std::chrono::duration<double> ScriptEngine::time_limit() const { return impl_->time_limit_; }
void ScriptEngine::SetTimeLimit(std::chrono::duration<double> time_limit) {
  impl_->SetTimeLimit(time_limit);
}
void ScriptEngine::SetTimeCeiling(std::chrono::duration<double> ceiling) {
  impl_->SetTimeCeiling(ceiling);
}
std::size_t ScriptEngine::heap_limit() const { return impl_->heap_limit_; }
void ScriptEngine::SetHeapLimit(std::size_t bytes) { impl_->heap_limit_ = bytes; }
std::size_t ScriptEngine::heap_bytes() const { return impl_->heap_bytes_; }
bool ScriptEngine::Interrupted() { return impl_->Interrupted(); }
bool ScriptEngine::InterruptedInBuiltin(std::size_t work) {
  return impl_->InterruptedInBuiltin(work);
}

ScriptEngine::Impl::Impl(std::chrono::duration<double> time_limit) : time_limit_(time_limit) {
  CreateHeap();
}

ScriptEngine::Impl::~Impl() { DestroyHeap(); }

void ScriptEngine::Impl::CreateHeap() {
  duk_context* ctx = duk_create_heap(&EngineBridge::Allocate, &EngineBridge::Reallocate,
                                     &EngineBridge::Free, this, &EngineBridge::Fatal);
  if (ctx == nullptr) throw std::bad_alloc();
  heap_ = ctx;
  ++heaps_made_;
  duk_push_heap_stash(ctx);
  duk_push_object(ctx);
  const duk_function_list_entry traps[] = {{"get", &EngineBridge::GetTrap, 3},
                                           {"set", &EngineBridge::SetTrap, 4},
                                           {"apply", &EngineBridge::ApplyTrap, 3},
                                           {"construct", &EngineBridge::ConstructTrap, 3},
                                           {nullptr, nullptr, 0}};
  duk_put_function_list(ctx, -1, traps);
  duk_put_prop_string(ctx, -2, EngineBridge::kHandlerKey);
  duk_pop(ctx);
  duk_get_global_string(ctx, "Duktape");
  duk_push_c_function(ctx, &EngineBridge::NoteThrow, 1);
  duk_put_prop_string(ctx, -2, "errThrow");
  duk_pop(ctx);

  // The heap's own global object stays in the stash: every page's inherits from it.
  duk_push_heap_stash(ctx);
  duk_push_global_object(ctx);
  heap_global_ = duk_get_heapptr(ctx, -1);
  duk_put_prop_string(ctx, -2, EngineBridge::kTemplateKey);
  duk_push_array(ctx);
  duk_put_prop_string(ctx, -2, EngineBridge::kSlotsKey);
  duk_pop(ctx);

  builtins_ = std::make_unique<engine_internals::BuiltinSnapshot>(ctx);
  InstallPageGlobal();
}

void ScriptEngine::Impl::DestroyHeap() {
  // Finalizers run while the heap goes and let go of what the script held (whatever they
  // could not reach goes with held_); no script code of a page runs any more.
  stopped_ = true;
  running_ = false;
  duk_destroy_heap(Context(heap_));
  heap_ = nullptr;
  held_.clear();
  slots_.clear();
  refused_size_ = 0;
  heap_exhausted_ = false;
}

void ScriptEngine::Impl::InstallPageGlobal() {
  duk_context* ctx = Context(heap_);
  duk_push_heapptr(ctx, heap_global_);
  engine_internals::PushGlobalObject(ctx, -1);
  // globalThis names the page's own global object.
  duk_push_string(ctx, "globalThis");
  duk_dup(ctx, -2);
  duk_def_prop(ctx, -3, DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_CLEAR_ENUMERABLE |
                            DUK_DEFPROP_SET_CONFIGURABLE | DUK_DEFPROP_HAVE_VALUE);
  duk_set_global_object(ctx);
  duk_pop(ctx);
}

void ScriptEngine::Impl::Reset() {
  duk_context* ctx = Context(heap_);
  // Finalizers the page's objects run now are still the page's, under its time limit.
  running_ = true;
  // globalThis makes the page's global object a cycle of its own; broken, the object and what
  // only it holds go as soon as it is let go, without a collection of the whole heap.
  duk_push_global_object(ctx);
  duk_safe_call(ctx, &EngineBridge::ForgetGlobalThis, nullptr, 1, 0);
  duk_push_heapptr(ctx, heap_global_);
  duk_set_global_object(ctx);
  std::erase_if(held_, [](const auto& entry) { return entry.second.for_page; });
  for (const auto& slot : slots_) slot->held->object.reset();
  // Host objects still held now are in other reference cycles (a function declared by the
  // page and the global object that holds it, say). The first collection runs their
  // finalizers; a second one is for those a finalizer brought back.
  for (int pass = 0; pass < 2 && held_.size() > slots_.size(); ++pass) duk_gc(ctx, 0);
  running_ = false;
  duk_set_top(ctx, 0);
  // A heap that ran out of memory may have failed inside the engine's own work: it is not
  // trusted with another page.
  if (!heap_exhausted_ && held_.size() == slots_.size() && builtins_->Unchanged(ctx)) {
    InstallPageGlobal();
  } else {
    DestroyHeap();
    CreateHeap();
  }
  stopped_ = timed_out_ = false;
  failure_.reset();
}

void ScriptEngine::Impl::SetGlobal(std::string_view name, const ScriptValue& value) {
  duk_context* ctx = Context(heap_);
  if (value.kind() == ScriptValue::Kind::kHostObject && value.host_object()->MethodSet()) {
    GlobalSlot& slot = EngineBridge::SlotFor(ctx, name, value.host_object()->MethodSet());
    slot.held->object = value.host_object();
    duk_push_global_object(ctx);
    duk_push_heapptr(ctx, slot.key);
    duk_push_heapptr(ctx, slot.proxy);
    duk_put_prop(ctx, -3);
    duk_pop(ctx);
    return;
  }
  if (value.kind() == ScriptValue::Kind::kHostObject) {
    EngineBridge::PushHostObject(ctx, value.host_object(), true);
  } else {
    EngineBridge::PushValue(ctx, value);
  }
  const std::string key = Utf8ToEngineText(name);
  duk_put_global_lstring(ctx, key.data(), key.size());
}

void ScriptEngine::Impl::Stop() {
  stopped_ = true;
  engine_internals::InterruptSoon(Context(heap_));
}

void ScriptEngine::Impl::Fail(std::string message) {
  if (!failure_) failure_ = std::move(message);
  engine_internals::InterruptSoon(Context(heap_));
}

void ScriptEngine::Impl::SetTimeLimit(std::chrono::duration<double> time_limit) {
  time_limit_ = std::min(time_limit, time_ceiling_);
}

void ScriptEngine::Impl::SetTimeCeiling(std::chrono::duration<double> ceiling) {
  time_ceiling_ = ceiling;
  time_limit_ = std::min(time_limit_, ceiling);
}

bool ScriptEngine::Impl::AdmitGrowth(std::size_t old_size, std::size_t new_size) {
  const std::size_t room = heap_limit_ - std::min(heap_bytes_, heap_limit_);
  if (new_size - old_size <= room) {
    refused_size_ = 0;
    return true;
  }
  // The engine asks again for the same size after a collection: that one did not help.
  if (refused_size_ == new_size && !heap_exhausted_) {
    heap_exhausted_ = true;
    engine_internals::InterruptSoon(Context(heap_));
  }
  refused_size_ = new_size;
  return false;
}

bool ScriptEngine::Impl::Interrupted() {
  if (heap_exhausted_) {
    Fail("Out of memory: the page needs more than its script memory limit of " +
         std::to_string(heap_limit_ >> 20) + " MiB");
  }
  if (every_engine_stopped.load(std::memory_order_relaxed)) {
    Fail("the server is stopping: the page was ended");
  }
  if (stopped_ || timed_out_ || failure_) return true;
  if (running_ && std::chrono::steady_clock::now() - started_ > time_limit_) timed_out_ = true;
  return timed_out_;
}

bool ScriptEngine::Impl::InterruptedInBuiltin(std::size_t work) {
  if (!running_) return false;
  builtin_work_ += work;
  if (builtin_work_ < kBuiltinWorkPerCheck) return false;
  builtin_work_ = 0;
  return Interrupted();
}

int ScriptEngine::Impl::PushProgram(std::string_view program) {
  duk_context* ctx = Context(heap_);
  const auto cached = compiled_.find(program);
  if (cached != compiled_.end()) {
    duk_push_external_buffer(ctx);
    duk_config_buffer(ctx, -1, cached->second.data(), cached->second.size());
    duk_load_function(ctx);
    return 0;
  }
  EngineBridge::PushText(ctx, program);
  duk_push_string(ctx, "page");
  const duk_int_t rc = duk_pcompile(ctx, 0);
  if (rc != 0) return rc;
  duk_dup_top(ctx);
  duk_dump_function(ctx);
  duk_size_t size = 0;
  const auto* bytecode = static_cast<const char*>(duk_get_buffer(ctx, -1, &size));
  const std::size_t cost = program.size() + size;
  if (cost <= kMaxCompiledBytes) {
    if (compiled_bytes_ + cost > kMaxCompiledBytes) {
      compiled_.clear();
      compiled_bytes_ = 0;
    }
    compiled_.emplace(std::string(program), std::string(bytecode, size));
    compiled_bytes_ += cost;
  }
  duk_pop(ctx);
  return rc;
}

ScriptOutcome ScriptEngine::Impl::Run(std::string_view program) {
  duk_context* ctx = Context(heap_);
  ScriptOutcome outcome;
  started_ = std::chrono::steady_clock::now();
  running_ = true;
  stopped_ = timed_out_ = false;
  failure_.reset();
  last_throw_line_ = 0;
  duk_int_t rc = PushProgram(program);
  if (rc == 0) rc = duk_pcall(ctx, 0);
  running_ = false;
  // The stack holds the program's result or error.
  Interrupted();  // notes a failure the program met but did not stop at (caught, or at its end)
  if (failure_) {
    outcome.status = ScriptOutcome::Status::kFailed;
    outcome.line = last_throw_line_;
    outcome.message = *failure_;
  } else if (stopped_) {
    outcome.status = ScriptOutcome::Status::kStopped;
  } else if (rc == 0) {
    outcome.status = ScriptOutcome::Status::kCompleted;
  } else if (timed_out_) {
    outcome.status = ScriptOutcome::Status::kTimedOut;
    outcome.line = last_throw_line_;
  } else {
    outcome.status = ScriptOutcome::Status::kFailed;
    if (duk_safe_call(ctx, &EngineBridge::Describe, nullptr, 1, 2) == 0) {
      outcome.line = duk_get_int(ctx, -2);
      outcome.message = EngineBridge::ReadText(ctx, -1);
    } else {
      outcome.message = "uncaught exception";
    }
    if (outcome.line == 0) outcome.line = last_throw_line_;
    duk_pop_2(ctx);
    return outcome;
  }
  duk_pop(ctx);
  return outcome;
}

}  // namespace quarnix::platform
