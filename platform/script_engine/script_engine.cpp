#include "platform/script_engine/script_engine.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "duktape.h"
#include "platform/script_engine/engine_internals.h"
#include "platform/script_engine/engine_text.h"

// The execution-timeout hook compiled into the engine (see CMakeLists.txt).
bool QuarnixScriptInterrupted(void* heap_udata) {
  return static_cast<quarnix::platform::ScriptEngine*>(heap_udata)->Interrupted();
}

// The same asked inside the built-ins (see CMakeLists.txt).
bool QuarnixScriptInterruptedInBuiltin(void* heap_udata, unsigned long work) {
  return static_cast<quarnix::platform::ScriptEngine*>(heap_udata)->InterruptedInBuiltin(work);
}

namespace quarnix::platform {

namespace {

// Hidden keys (the engine's 0xFF prefix): scripts cannot name them and proxies pass them on
// to their target untrapped.
constexpr char kHostKey[] = "\xFF" "host";
constexpr char kMethodIdKey[] = "\xFF" "method";
constexpr char kMethodOwnerKey[] = "\xFF" "owner";
constexpr char kMethodCachePrefix[] = "\xFF" "m:";
constexpr char kHandlerKey[] = "\xFF" "handler";
constexpr char kTemplateKey[] = "\xFF" "template";
constexpr char kSlotsKey[] = "\xFF" "slots";
constexpr char kMethodsKey[] = "\xFF" "methods";

// Set once the process stops (StopAll), for every engine.
std::atomic<bool> every_engine_stopped = false;

// The built-ins look at the clock once they have done this much work (an index visited is 1,
// a kilobyte compared is 1).
constexpr std::size_t kBuiltinWorkPerCheck = 1024;

// Every block of a heap starts with its size (this header included), so the engine knows the
// bytes the heap holds.
struct alignas(std::max_align_t) BlockHeader {
  std::size_t size;
};

}  // namespace

struct ScriptEngine::Internals {
  static ScriptEngine& Of(duk_context* ctx) {
    duk_memory_functions functions;
    duk_get_memory_functions(ctx, &functions);
    return *static_cast<ScriptEngine*>(functions.udata);
  }

  static void PushText(duk_context* ctx, std::string_view utf8) {
    const std::string text = Utf8ToEngineText(utf8);
    duk_push_lstring(ctx, text.data(), text.size());
  }

  static std::string ReadText(duk_context* ctx, duk_idx_t index) {
    duk_size_t length = 0;
    const char* text = duk_get_lstring(ctx, index, &length);
    return text != nullptr ? EngineTextToUtf8(std::string_view(text, length)) : std::string();
  }

  // The handle (the key of held_) behind a value the script passed, or null.
  static const void* HandleOf(duk_context* ctx, duk_idx_t index) {
    if (!duk_is_object(ctx, index)) return nullptr;
    duk_get_prop_string(ctx, index, kHostKey);
    const void* handle = duk_get_pointer(ctx, -1);
    duk_pop(ctx);
    return handle;
  }

  static ScriptValue ToValue(duk_context* ctx, duk_idx_t index) {
    index = duk_normalize_index(ctx, index);
    switch (duk_get_type(ctx, index)) {
      case DUK_TYPE_UNDEFINED:
      case DUK_TYPE_NONE:
        return ScriptValue();
      case DUK_TYPE_NULL:
        return ScriptValue::Null();
      case DUK_TYPE_BOOLEAN:
        return ScriptValue(static_cast<bool>(duk_get_boolean(ctx, index)));
      case DUK_TYPE_NUMBER:
        return ScriptValue(static_cast<double>(duk_get_number(ctx, index)));
      case DUK_TYPE_STRING:
        if (!duk_is_symbol(ctx, index)) return ScriptValue(ReadText(ctx, index));
        break;
      default:
        break;
    }
    if (const void* handle = HandleOf(ctx, index)) {
      ScriptEngine& engine = Of(ctx);
      const auto found = engine.held_.find(handle);
      if (found != engine.held_.end() && found->second.object) {
        return ScriptValue(found->second.object);
      }
    }
    // String(value), which may run the script's own toString.
    duk_dup(ctx, index);
    if (!duk_is_symbol(ctx, -1)) duk_to_string(ctx, -1);
    const std::string text = ReadText(ctx, -1);
    duk_pop(ctx);
    return ScriptValue::ScriptObject(text);
  }

  static void PushValue(duk_context* ctx, const ScriptValue& value) {
    switch (value.kind()) {
      case ScriptValue::Kind::kNull:
        duk_push_null(ctx);
        return;
      case ScriptValue::Kind::kBoolean:
        duk_push_boolean(ctx, value.boolean());
        return;
      case ScriptValue::Kind::kNumber:
        duk_push_number(ctx, value.number());
        return;
      case ScriptValue::Kind::kText:
      case ScriptValue::Kind::kScriptObject:
        PushText(ctx, value.text());
        return;
      case ScriptValue::Kind::kHostObject:
        PushHostObject(ctx, value.host_object());
        return;
      default:
        duk_push_undefined(ctx);
        return;
    }
  }

  // A proxy over a target that carries the object's address; the target's finalizer lets go
  // of the object when the script no longer holds it.
  // A global's object (for_page) is held until the page ends, without a finalizer: a
  // finalizer's run is costly, and most pages keep their globals to the end.
  static void PushHostObject(duk_context* ctx, const std::shared_ptr<HostObject>& object,
                             bool for_page = false) {
    duk_push_c_function(ctx, Uncallable, DUK_VARARGS);
    duk_push_pointer(ctx, object.get());
    duk_put_prop_string(ctx, -2, kHostKey);
    Held& held = Of(ctx).held_[object.get()];
    held.object = object;
    if (for_page) {
      held.for_page = true;
    } else {
      duk_push_c_function(ctx, Finalize, 2);
      duk_set_finalizer(ctx, -2);
      ++held.references;
    }
    PushProxy(ctx);
  }

  // [target] -> [proxy over it]
  static void PushProxy(duk_context* ctx) {
    duk_push_heap_stash(ctx);
    duk_get_prop_string(ctx, -1, kHandlerKey);
    duk_remove(ctx, -2);
    duk_push_proxy(ctx, 0);
  }

  // The slot for a global of this name and method set not yet bound in this page, made when
  // there is none. A slot is made once per heap for each name and method set, so a page's
  // intrinsic objects cost no new script objects, and the methods their pages asked for stay
  // cached on them.
  static GlobalSlot& SlotFor(duk_context* ctx, std::string_view name, const void* method_set) {
    ScriptEngine& engine = Of(ctx);
    for (const auto& slot : engine.slots_) {
      if (!slot->held->object && slot->method_set == method_set && slot->name == name) {
        return *slot;
      }
    }
    const auto index = static_cast<duk_uarridx_t>(engine.slots_.size());
    GlobalSlot& slot = *engine.slots_.emplace_back(std::make_unique<GlobalSlot>());
    slot.name = name;
    slot.method_set = method_set;
    slot.held = &engine.held_[&slot];
    // The stash keeps the slot's proxy and its name's string for as long as the heap lives.
    duk_push_heap_stash(ctx);
    duk_get_prop_string(ctx, -1, kSlotsKey);
    duk_push_c_function(ctx, Uncallable, DUK_VARARGS);
    duk_push_pointer(ctx, &slot);
    duk_put_prop_string(ctx, -2, kHostKey);
    // The slot's object serves every page; what a script does to it beyond the traps
    // (defining a property, extensibility, a prototype) would reach the next page, so the
    // proxy and its target are frozen, and its methods kept in a store of their own.
    duk_push_bare_object(ctx);
    duk_put_prop_string(ctx, -2, kMethodsKey);
    duk_freeze(ctx, -1);
    PushProxy(ctx);
    duk_freeze(ctx, -1);
    slot.proxy = duk_get_heapptr(ctx, -1);
    duk_put_prop_index(ctx, -2, 2 * index);
    PushText(ctx, name);
    slot.key = duk_get_heapptr(ctx, -1);
    duk_put_prop_index(ctx, -2, 2 * index + 1);
    duk_pop_2(ctx);
    return slot;
  }

  static duk_ret_t Uncallable(duk_context* ctx) { return duk_type_error(ctx, "not callable"); }

  static duk_ret_t Finalize(duk_context* ctx) {
    duk_get_prop_string(ctx, 0, kHostKey);
    const void* handle = duk_get_pointer(ctx, -1);
    ScriptEngine& engine = Of(ctx);
    const auto found = engine.held_.find(handle);
    if (found != engine.held_.end() && --found->second.references == 0 &&
        !found->second.for_page) {
      engine.held_.erase(found);
    }
    return 0;
  }

  // Runs a host member for the script: nothing runs once the program must stop, and a
  // ScriptError (or any other failure of the host) becomes an Error the script can catch.
  template <class Body>
  static duk_ret_t Guarded(duk_context* ctx, Body body) {
    ScriptEngine& engine = Of(ctx);
    if (engine.Interrupted()) return ThrowInterrupted(ctx);
    std::string message;
    std::optional<std::int32_t> number;
    try {
      const duk_ret_t result = body();
      if (engine.Interrupted()) return ThrowInterrupted(ctx);
      return result;
    } catch (const ScriptError& error) {
      message = error.what();
      number = error.number();
    } catch (const std::bad_alloc&) {
      message = "Out of memory";
    } catch (const std::exception& error) {
      message = error.what();
    }
    duk_push_error_object_raw(ctx, DUK_ERR_ERROR, nullptr, 0, "%s",
                              Utf8ToEngineText(message).c_str());
    if (number) {
      duk_push_int(ctx, *number);
      duk_put_prop_string(ctx, -2, "number");
      PushText(ctx, message);
      duk_put_prop_string(ctx, -2, "description");
    }
    return duk_throw(ctx);
  }

  static duk_ret_t ThrowInterrupted(duk_context* ctx) {
    return duk_range_error(ctx, "execution stopped");
  }

  static std::shared_ptr<HostObject> TargetHost(duk_context* ctx, duk_idx_t target,
                                                const void** handle = nullptr) {
    const void* key = HandleOf(ctx, target);
    if (handle != nullptr) *handle = key;
    ScriptEngine& engine = Of(ctx);
    const auto found = engine.held_.find(key);
    if (key == nullptr || found == engine.held_.end()) return nullptr;
    return found->second.object;
  }

  static std::vector<ScriptValue> ArrayValues(duk_context* ctx, duk_idx_t array) {
    std::vector<ScriptValue> values;
    const duk_size_t length = duk_get_length(ctx, array);
    values.reserve(length);
    for (duk_size_t i = 0; i < length; ++i) {
      duk_get_prop_index(ctx, array, static_cast<duk_uarridx_t>(i));
      values.push_back(ToValue(ctx, -1));
      duk_pop(ctx);
    }
    return values;
  }

  // get(target, key, receiver)
  static duk_ret_t GetTrap(duk_context* ctx) {
    if (duk_is_symbol(ctx, 1)) return 0;
    return Guarded(ctx, [&] {
      duk_size_t key_length = 0;
      const char* key = duk_get_lstring(ctx, 1, &key_length);
      std::string cache_key = kMethodCachePrefix;
      cache_key.append(key, key_length);
      // The methods asked for are kept on the object itself, or a slot's in its store, where
      // they are frozen: each is handed to every page the slot serves.
      duk_idx_t methods = 0;
      const bool slot = duk_get_prop_string(ctx, 0, kMethodsKey);
      if (slot) {
        methods = duk_get_top_index(ctx);
      } else {
        duk_pop(ctx);
      }
      if (duk_get_prop_lstring(ctx, methods, cache_key.data(), cache_key.size())) return 1;
      duk_pop(ctx);
      const void* handle = nullptr;
      const std::shared_ptr<HostObject> host = TargetHost(ctx, 0, &handle);
      if (!host) return 0;
      const ScriptValue value = host->Get(ReadText(ctx, 1));
      if (value.kind() != ScriptValue::Kind::kMethod) {
        PushValue(ctx, value);
        return 1;
      }
      duk_push_c_function(ctx, MethodCall, DUK_VARARGS);
      duk_push_int(ctx, value.method());
      duk_put_prop_string(ctx, -2, kMethodIdKey);
      duk_push_pointer(ctx, const_cast<void*>(handle));
      duk_put_prop_string(ctx, -2, kMethodOwnerKey);
      if (slot) duk_freeze(ctx, -1);
      duk_dup_top(ctx);
      duk_put_prop_lstring(ctx, methods, cache_key.data(), cache_key.size());
      return 1;
    });
  }

  // set(target, key, value, receiver)
  static duk_ret_t SetTrap(duk_context* ctx) {
    if (duk_is_symbol(ctx, 1)) {
      duk_push_false(ctx);
      return 1;
    }
    return Guarded(ctx, [&] {
      if (const std::shared_ptr<HostObject> host = TargetHost(ctx, 0)) {
        host->Put(ReadText(ctx, 1), ToValue(ctx, 2));
      }
      duk_push_true(ctx);
      return 1;
    });
  }

  // apply(target, this, arguments)
  static duk_ret_t ApplyTrap(duk_context* ctx) {
    return Guarded(ctx, [&] {
      const std::shared_ptr<HostObject> host = TargetHost(ctx, 0);
      if (!host) return 0;
      PushValue(ctx, host->Call(ArrayValues(ctx, 2)));
      return 1;
    });
  }

  // construct(target, arguments, newTarget)
  static duk_ret_t ConstructTrap(duk_context* ctx) {
    return Guarded(ctx, [&] {
      const std::shared_ptr<HostObject> host = TargetHost(ctx, 0);
      if (!host) return 0;
      const ScriptValue result = host->Call(ArrayValues(ctx, 1));
      if (result.kind() != ScriptValue::Kind::kHostObject) {
        throw ScriptError("Object doesn't support this action");
      }
      PushValue(ctx, result);
      return 1;
    });
  }

  static duk_ret_t MethodCall(duk_context* ctx) {
    return Guarded(ctx, [&] {
      duk_push_current_function(ctx);
      duk_get_prop_string(ctx, -1, kMethodIdKey);
      const int id = duk_get_int(ctx, -1);
      duk_get_prop_string(ctx, -2, kMethodOwnerKey);
      const void* owner = duk_get_pointer(ctx, -1);
      duk_pop_3(ctx);
      duk_push_this(ctx);
      const void* handle = nullptr;
      const std::shared_ptr<HostObject> host = TargetHost(ctx, -1, &handle);
      duk_pop(ctx);
      if (!host || handle != owner) throw ScriptError("Object expected");
      const duk_idx_t count = duk_get_top(ctx);
      std::vector<ScriptValue> args;
      args.reserve(static_cast<std::size_t>(count));
      for (duk_idx_t i = 0; i < count; ++i) args.push_back(ToValue(ctx, i));
      PushValue(ctx, host->CallMethod(id, args));
      return 1;
    });
  }

  // Duktape.errThrow: notes the line of every throw, for values that carry none.
  static duk_ret_t NoteThrow(duk_context* ctx) {
    for (duk_int_t level = -2; level >= -8; --level) {
      duk_inspect_callstack_entry(ctx, level);
      if (duk_is_undefined(ctx, -1)) {
        duk_pop(ctx);
        break;
      }
      duk_get_prop_string(ctx, -1, "lineNumber");
      const int line = duk_get_int(ctx, -1);
      duk_pop_2(ctx);
      if (line > 0) {
        Of(ctx).last_throw_line_ = line;
        break;
      }
    }
    duk_dup(ctx, 0);
    return 1;
  }

  // [error] -> [error line message], run protected: an error's own getters may throw.
  static duk_ret_t Describe(duk_context* ctx, void*) {
    int line = 0;
    std::string message;
    if (duk_is_error(ctx, -1)) {
      duk_get_prop_string(ctx, -1, "lineNumber");
      line = duk_get_int(ctx, -1);
      duk_pop(ctx);
      duk_get_prop_string(ctx, -1, "number");
      const bool has_number = duk_is_number(ctx, -1);
      const auto number = static_cast<std::uint32_t>(duk_get_int(ctx, -1));
      duk_pop(ctx);
      duk_get_prop_string(ctx, -1, "message");
      duk_safe_to_string(ctx, -1);
      message = ReadText(ctx, -1);
      duk_pop(ctx);
      if (has_number) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08x", number);
        message += std::string(" (") + hex + ")";
      } else {
        duk_get_prop_string(ctx, -1, "name");
        duk_safe_to_string(ctx, -1);
        message = ReadText(ctx, -1) + ": " + message;
        duk_pop(ctx);
        // The compiler adds the line to its message; the host reports it its own way.
        const std::size_t at = message.rfind(" (line ");
        if (at != std::string::npos && message.back() == ')') message.erase(at);
      }
    } else {
      duk_dup_top(ctx);
      duk_safe_to_string(ctx, -1);
      message = "uncaught exception: " + ReadText(ctx, -1);
      duk_pop(ctx);
    }
    duk_push_int(ctx, line);
    PushText(ctx, message);
    return 2;
  }

  // [global] -> []: deletes its globalThis, when the page left it deletable.
  static duk_ret_t ForgetGlobalThis(duk_context* ctx, void*) {
    duk_del_prop_string(ctx, -1, "globalThis");
    return 0;
  }

  // The heap's allocation functions: the heap's bytes are counted, and none past its limit
  // are given. Refused, the engine collects garbage and asks again; refused again, the page
  // ends (heap_exhausted_).
  static void* Allocate(void* udata, duk_size_t size) {
    return Reallocate(udata, nullptr, size);
  }

  static void* Reallocate(void* udata, void* pointer, duk_size_t size) {
    ScriptEngine& engine = *static_cast<ScriptEngine*>(udata);
    BlockHeader* block = pointer != nullptr ? static_cast<BlockHeader*>(pointer) - 1 : nullptr;
    const std::size_t old_size = block != nullptr ? block->size : 0;
    if (size == 0) {
      Free(udata, pointer);
      return nullptr;
    }
    if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
    const std::size_t new_size = sizeof(BlockHeader) + size;
    if (new_size > old_size && !engine.AdmitGrowth(old_size, new_size)) return nullptr;
    auto* moved = static_cast<BlockHeader*>(std::realloc(block, new_size));
    if (moved == nullptr) return nullptr;
    moved->size = new_size;
    engine.heap_bytes_ = engine.heap_bytes_ - old_size + new_size;
    return moved + 1;
  }

  static void Free(void* udata, void* pointer) {
    if (pointer == nullptr) return;
    BlockHeader* block = static_cast<BlockHeader*>(pointer) - 1;
    static_cast<ScriptEngine*>(udata)->heap_bytes_ -= block->size;
    std::free(block);
  }

  static void Fatal(void*, const char* message) {
    std::fprintf(stderr, "script engine: fatal error: %s\n", message != nullptr ? message : "");
    std::abort();
  }
};

namespace {
using Internals = ScriptEngine::Internals;

duk_context* Context(void* heap) { return static_cast<duk_context*>(heap); }

}  // namespace

ScriptEngine::ScriptEngine(std::chrono::duration<double> time_limit) : time_limit_(time_limit) {
  CreateHeap();
}

ScriptEngine::~ScriptEngine() { DestroyHeap(); }

void ScriptEngine::CreateHeap() {
  duk_context* ctx = duk_create_heap(&Internals::Allocate, &Internals::Reallocate,
                                     &Internals::Free, this, &Internals::Fatal);
  if (ctx == nullptr) throw std::bad_alloc();
  heap_ = ctx;
  ++heaps_made_;
  duk_push_heap_stash(ctx);
  duk_push_object(ctx);
  const duk_function_list_entry traps[] = {{"get", &Internals::GetTrap, 3},
                                           {"set", &Internals::SetTrap, 4},
                                           {"apply", &Internals::ApplyTrap, 3},
                                           {"construct", &Internals::ConstructTrap, 3},
                                           {nullptr, nullptr, 0}};
  duk_put_function_list(ctx, -1, traps);
  duk_put_prop_string(ctx, -2, kHandlerKey);
  duk_pop(ctx);
  duk_get_global_string(ctx, "Duktape");
  duk_push_c_function(ctx, &Internals::NoteThrow, 1);
  duk_put_prop_string(ctx, -2, "errThrow");
  duk_pop(ctx);

  // The heap's own global object stays in the stash: every page's inherits from it.
  duk_push_heap_stash(ctx);
  duk_push_global_object(ctx);
  heap_global_ = duk_get_heapptr(ctx, -1);
  duk_put_prop_string(ctx, -2, kTemplateKey);
  duk_push_array(ctx);
  duk_put_prop_string(ctx, -2, kSlotsKey);
  duk_pop(ctx);

  builtins_ = std::make_unique<engine_internals::BuiltinSnapshot>(ctx);
  InstallPageGlobal();
}

void ScriptEngine::DestroyHeap() {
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

void ScriptEngine::InstallPageGlobal() {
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

void ScriptEngine::Reset() {
  duk_context* ctx = Context(heap_);
  // Finalizers the page's objects run now are still the page's, under its time limit.
  running_ = true;
  // globalThis makes the page's global object a cycle of its own; broken, the object and what
  // only it holds go as soon as it is let go, without a collection of the whole heap.
  duk_push_global_object(ctx);
  duk_safe_call(ctx, &Internals::ForgetGlobalThis, nullptr, 1, 0);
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

void ScriptEngine::SetGlobal(std::string_view name, const ScriptValue& value) {
  duk_context* ctx = Context(heap_);
  if (value.kind() == ScriptValue::Kind::kHostObject && value.host_object()->MethodSet()) {
    GlobalSlot& slot = Internals::SlotFor(ctx, name, value.host_object()->MethodSet());
    slot.held->object = value.host_object();
    duk_push_global_object(ctx);
    duk_push_heapptr(ctx, slot.key);
    duk_push_heapptr(ctx, slot.proxy);
    duk_put_prop(ctx, -3);
    duk_pop(ctx);
    return;
  }
  if (value.kind() == ScriptValue::Kind::kHostObject) {
    Internals::PushHostObject(ctx, value.host_object(), true);
  } else {
    Internals::PushValue(ctx, value);
  }
  const std::string key = Utf8ToEngineText(name);
  duk_put_global_lstring(ctx, key.data(), key.size());
}

void ScriptEngine::Stop() {
  stopped_ = true;
  engine_internals::InterruptSoon(Context(heap_));
}

void ScriptEngine::Fail(std::string message) {
  if (!failure_) failure_ = std::move(message);
  engine_internals::InterruptSoon(Context(heap_));
}

void ScriptEngine::StopAll() { every_engine_stopped = true; }

void ScriptEngine::SetTimeLimit(std::chrono::duration<double> time_limit) {
  time_limit_ = std::min(time_limit, time_ceiling_);
}

void ScriptEngine::SetTimeCeiling(std::chrono::duration<double> ceiling) {
  time_ceiling_ = ceiling;
  time_limit_ = std::min(time_limit_, ceiling);
}

bool ScriptEngine::AdmitGrowth(std::size_t old_size, std::size_t new_size) {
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

bool ScriptEngine::Interrupted() {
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

bool ScriptEngine::InterruptedInBuiltin(std::size_t work) {
  if (!running_) return false;
  builtin_work_ += work;
  if (builtin_work_ < kBuiltinWorkPerCheck) return false;
  builtin_work_ = 0;
  return Interrupted();
}

int ScriptEngine::PushProgram(std::string_view program) {
  duk_context* ctx = Context(heap_);
  const auto cached = compiled_.find(program);
  if (cached != compiled_.end()) {
    duk_push_external_buffer(ctx);
    duk_config_buffer(ctx, -1, cached->second.data(), cached->second.size());
    duk_load_function(ctx);
    return 0;
  }
  Internals::PushText(ctx, program);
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

ScriptOutcome ScriptEngine::Run(std::string_view program) {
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
    if (duk_safe_call(ctx, &Internals::Describe, nullptr, 1, 2) == 0) {
      outcome.line = duk_get_int(ctx, -2);
      outcome.message = Internals::ReadText(ctx, -1);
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
