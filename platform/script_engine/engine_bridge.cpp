/*
 * Bridges a Duktape heap and the host. Host objects reach scripts as proxies over an uncallable
 * function target that carries the object's address under a hidden key. Each trap looks that
 * address up in the engine's held_ map, converts script values with ToValue, and returns host
 * results with PushValue. Host code runs inside Guarded, which turns C++ exceptions into script
 * errors. The engine is found through the udata of the heap's memory functions, and the same udata
 * lets Allocate, Reallocate and Free count heap_bytes_ against the engine's limit.
 */
#include "platform/script_engine/engine_bridge.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/script_engine/engine_text.h"

namespace quarnix::platform {
namespace {

// Every block of a heap starts with its size (this header included), so the engine knows the
// bytes the heap holds.
struct alignas(std::max_align_t) BlockHeader {
  // Counts the header's own bytes too, so Free can subtract exactly what Reallocate added.
  std::size_t size;
};

}  // namespace

// Works only for heaps created with these allocation functions and the engine's Impl as their
// udata.
ScriptEngine::Impl& EngineBridge::Of(duk_context* ctx) {
  duk_memory_functions functions;
  duk_get_memory_functions(ctx, &functions);
  return *static_cast<ScriptEngine::Impl*>(functions.udata);
}

void EngineBridge::PushText(duk_context* ctx, std::string_view utf8) {
  const std::string text = Utf8ToEngineText(utf8);
  // The length is passed explicitly so text holding NUL characters is pushed whole.
  duk_push_lstring(ctx, text.data(), text.size());
}

std::string EngineBridge::ReadText(duk_context* ctx, duk_idx_t index) {
  duk_size_t length = 0;
  const char* text = duk_get_lstring(ctx, index, &length);
  // A value that is not a string (or an empty stack slot) gives empty text.
  return text != nullptr ? EngineTextToUtf8(std::string_view(text, length)) : std::string();
}

const void* EngineBridge::HandleOf(duk_context* ctx, duk_idx_t index) {
  // A value with no handle property makes duk_get_pointer return null; the pop keeps the stack
  // balanced either way.
  if (!duk_is_object(ctx, index)) return nullptr;
  duk_get_prop_string(ctx, index, kHostKey);
  const void* handle = duk_get_pointer(ctx, -1);
  duk_pop(ctx);
  return handle;
}

ScriptValue EngineBridge::ToValue(duk_context* ctx, duk_idx_t index) {
  // Made absolute because the pushes below would shift a negative index.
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
      // Symbols also report DUK_TYPE_STRING; they skip this branch and fall through to the last
      // path, which does not convert them.
      if (!duk_is_symbol(ctx, index)) return ScriptValue(ReadText(ctx, index));
      break;
    default:
      break;
  }
  if (const void* handle = HandleOf(ctx, index)) {
    ScriptEngine::Impl& engine = Of(ctx);
    const auto found = engine.held_.find(handle);
    // A handle can still be in held_ with a null object, as a global slot is between pages; such a
    // value is treated like any other script object.
    if (found != engine.held_.end() && found->second.object) {
      return ScriptValue(found->second.object);
    }
  }
  // String(value), which may run the script's own toString.
  duk_dup(ctx, index);
  if (!duk_is_symbol(ctx, -1)) duk_to_string(ctx, -1);
  const std::string text = ReadText(ctx, -1);
  duk_pop(ctx);
  // A plain script object therefore crosses as its string, for example {} as "[object Object]".
  return ScriptValue::ScriptObject(text);
}

void EngineBridge::PushValue(duk_context* ctx, const ScriptValue& value) {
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
      // A script object's value goes back to the script as its string, not as the original object.
      PushText(ctx, value.text());
      return;
    case ScriptValue::Kind::kHostObject:
      PushHostObject(ctx, value.host_object());
      return;
    default:
      // Empty values and any other kind, a method among them, become undefined.
      duk_push_undefined(ctx);
      return;
  }
}

void EngineBridge::PushHostObject(duk_context* ctx, const std::shared_ptr<HostObject>& object,
                                  bool for_page) {
  // The target is a function only so that the proxy is callable and its apply and construct traps
  // can run.
  duk_push_c_function(ctx, Uncallable, DUK_VARARGS);
  duk_push_pointer(ctx, object.get());
  duk_put_prop_string(ctx, -2, kHostKey);
  // Pushing the same object again reuses its entry, and each push adds a reference that its own
  // target's finalizer later takes back.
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

void EngineBridge::PushProxy(duk_context* ctx) {
  duk_push_heap_stash(ctx);
  duk_get_prop_string(ctx, -1, kHandlerKey);
  // Drops the stash so that the stack is [target handler], which duk_push_proxy replaces with the
  // proxy.
  duk_remove(ctx, -2);
  duk_push_proxy(ctx, 0);
}

EngineBridge::GlobalSlot& EngineBridge::SlotFor(duk_context* ctx, std::string_view name, const void* method_set) {
  ScriptEngine::Impl& engine = Of(ctx);
  for (const auto& slot : engine.slots_) {
    // Reuses only a slot whose object is unbound in this page, so two globals bound at once never
    // share a slot.
    if (!slot->held->object && slot->method_set == method_set && slot->name == name) {
      return *slot;
    }
  }
  const auto index = static_cast<duk_uarridx_t>(engine.slots_.size());
  // Slots are held through unique_ptr, so their addresses, which serve as held_ keys and handles,
  // stay fixed as slots_ grows.
  GlobalSlot& slot = *engine.slots_.emplace_back(std::make_unique<GlobalSlot>());
  slot.name = name;
  slot.method_set = method_set;
  // The held entry is keyed by the slot's own address, the pointer stored under kHostKey below, so
  // TargetHost finds it through the slot.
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
  // Each slot takes two places in the stash array: slot index 2 keeps its proxy at 4 and its name
  // at 5. Being referenced there keeps the heap pointers saved in the slot valid.
  duk_put_prop_index(ctx, -2, 2 * index);
  PushText(ctx, name);
  slot.key = duk_get_heapptr(ctx, -1);
  duk_put_prop_index(ctx, -2, 2 * index + 1);
  duk_pop_2(ctx);
  return slot;
}

duk_ret_t EngineBridge::Uncallable(duk_context* ctx) {
  // Body of every proxy target; it throws a TypeError if ever run.
  return duk_type_error(ctx, "not callable");
}

// Runs when the script drops a target made by PushHostObject, which receives the target at index
// 0.
duk_ret_t EngineBridge::Finalize(duk_context* ctx) {
  duk_get_prop_string(ctx, 0, kHostKey);
  const void* handle = duk_get_pointer(ctx, -1);
  ScriptEngine::Impl& engine = Of(ctx);
  const auto found = engine.held_.find(handle);
  // The entry, and with it the host object, goes only with its last reference, and never while the
  // page still holds it for a global.
  if (found != engine.held_.end() && --found->second.references == 0 &&
      !found->second.for_page) {
    engine.held_.erase(found);
  }
  return 0;
}

template <class Body>
duk_ret_t EngineBridge::Guarded(duk_context* ctx, Body body) {
  ScriptEngine::Impl& engine = Of(ctx);
  // Once the engine must stop, no host code starts, and a stop seen after the body overrides its
  // result.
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
  // Only a ScriptError adds number and description; Describe later appends the number in hex, so
  // number 5 shows as " (0x00000005)".
  if (number) {
    duk_push_int(ctx, *number);
    duk_put_prop_string(ctx, -2, "number");
    PushText(ctx, message);
    duk_put_prop_string(ctx, -2, "description");
  }
  return duk_throw(ctx);
}

duk_ret_t EngineBridge::ThrowInterrupted(duk_context* ctx) {
  // A RangeError with this message is what the script sees when execution is stopped.
  return duk_range_error(ctx, "execution stopped");
}

std::shared_ptr<HostObject> EngineBridge::TargetHost(duk_context* ctx, duk_idx_t target,
                                                     const void** handle) {
  const void* key = HandleOf(ctx, target);
  if (handle != nullptr) *handle = key;
  ScriptEngine::Impl& engine = Of(ctx);
  const auto found = engine.held_.find(key);
  // The handle is reported even when it is unknown; a slot between pages yields a null object.
  if (key == nullptr || found == engine.held_.end()) return nullptr;
  return found->second.object;
}

std::vector<ScriptValue> EngineBridge::ArrayValues(duk_context* ctx, duk_idx_t array) {
  std::vector<ScriptValue> values;
  // Each element is read in index order and converted with ToValue.
  const duk_size_t length = duk_get_length(ctx, array);
  values.reserve(length);
  for (duk_size_t i = 0; i < length; ++i) {
    duk_get_prop_index(ctx, array, static_cast<duk_uarridx_t>(i));
    values.push_back(ToValue(ctx, -1));
    duk_pop(ctx);
  }
  return values;
}

duk_ret_t EngineBridge::GetTrap(duk_context* ctx) {
  // Symbol keys read as undefined without reaching the host.
  if (duk_is_symbol(ctx, 1)) return 0;
  return Guarded(ctx, [&] {
    duk_size_t key_length = 0;
    const char* key = duk_get_lstring(ctx, 1, &key_length);
    std::string cache_key = kMethodCachePrefix;
    cache_key.append(key, key_length);
    // The methods asked for are kept on the object itself, or a slot's in its store, where
    // they are frozen: each is handed to every page the slot serves.
    duk_idx_t methods = 0;
    // For a plain object the failed lookup pushed undefined, which is popped; methods then stays
    // 0, the target itself.
    const bool slot = duk_get_prop_string(ctx, 0, kMethodsKey);
    if (slot) {
      methods = duk_get_top_index(ctx);
    } else {
      duk_pop(ctx);
    }
    // The cache key is the prefix followed by the exact name, so a hit returns the same function
    // each time; names in other letter case are cached apart.
    if (duk_get_prop_lstring(ctx, methods, cache_key.data(), cache_key.size())) return 1;
    duk_pop(ctx);
    const void* handle = nullptr;
    const std::shared_ptr<HostObject> host = TargetHost(ctx, 0, &handle);
    if (!host) return 0;
    const ScriptValue value = host->Get(ReadText(ctx, 1));
    // Values other than methods are not cached: each read asks the host again.
    if (value.kind() != ScriptValue::Kind::kMethod) {
      PushValue(ctx, value);
      return 1;
    }
    duk_push_c_function(ctx, MethodCall, DUK_VARARGS);
    duk_push_int(ctx, value.method());
    duk_put_prop_string(ctx, -2, kMethodIdKey);
    // The owner handle lets MethodCall check that the method is called on the object it came from.
    duk_push_pointer(ctx, const_cast<void*>(handle));
    duk_put_prop_string(ctx, -2, kMethodOwnerKey);
    // A slot's methods are handed to every page the slot serves, so they are frozen before being
    // cached.
    if (slot) duk_freeze(ctx, -1);
    duk_dup_top(ctx);
    duk_put_prop_lstring(ctx, methods, cache_key.data(), cache_key.size());
    return 1;
  });
}

duk_ret_t EngineBridge::SetTrap(duk_context* ctx) {
  if (duk_is_symbol(ctx, 1)) {
    // Refusing the symbol key makes a strict-mode assignment throw a TypeError.
    duk_push_false(ctx);
    return 1;
  }
  return Guarded(ctx, [&] {
    if (const std::shared_ptr<HostObject> host = TargetHost(ctx, 0)) {
      host->Put(ReadText(ctx, 1), ToValue(ctx, 2));
    }
    // Setting on a target with no host object quietly succeeds and drops the value.
    duk_push_true(ctx);
    return 1;
  });
}

duk_ret_t EngineBridge::ApplyTrap(duk_context* ctx) {
  return Guarded(ctx, [&] {
    const std::shared_ptr<HostObject> host = TargetHost(ctx, 0);
    // The this value at index 1 is ignored; with no host object the call yields undefined.
    if (!host) return 0;
    PushValue(ctx, host->Call(ArrayValues(ctx, 2)));
    return 1;
  });
}

duk_ret_t EngineBridge::ConstructTrap(duk_context* ctx) {
  return Guarded(ctx, [&] {
    const std::shared_ptr<HostObject> host = TargetHost(ctx, 0);
    if (!host) return 0;
    const ScriptValue result = host->Call(ArrayValues(ctx, 1));
    if (result.kind() != ScriptValue::Kind::kHostObject) {
      // For example, a host call that returns a number or text cannot serve as new's result.
      throw ScriptError("Object doesn't support this action");
    }
    PushValue(ctx, result);
    return 1;
  });
}

duk_ret_t EngineBridge::MethodCall(duk_context* ctx) {
  return Guarded(ctx, [&] {
    duk_push_current_function(ctx);
    duk_get_prop_string(ctx, -1, kMethodIdKey);
    const int id = duk_get_int(ctx, -1);
    duk_get_prop_string(ctx, -2, kMethodOwnerKey);
    const void* owner = duk_get_pointer(ctx, -1);
    // Stack here: the arguments, then the function, its id and its owner; popping three leaves
    // only the arguments, so the top below is their count.
    duk_pop_3(ctx);
    duk_push_this(ctx);
    const void* handle = nullptr;
    const std::shared_ptr<HostObject> host = TargetHost(ctx, -1, &handle);
    duk_pop(ctx);
    // Fails for a method detached and called with another this, or with none.
    if (!host || handle != owner) throw ScriptError("Object expected");
    const duk_idx_t count = duk_get_top(ctx);
    std::vector<ScriptValue> args;
    args.reserve(static_cast<std::size_t>(count));
    for (duk_idx_t i = 0; i < count; ++i) args.push_back(ToValue(ctx, i));
    PushValue(ctx, host->CallMethod(id, args));
    return 1;
  });
}

duk_ret_t EngineBridge::NoteThrow(duk_context* ctx) {
  // Level -1 is this hook itself, so the search starts at its caller and looks at most seven
  // entries deeper, taking the first with a positive line.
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
  // The thrown value is returned unchanged.
  duk_dup(ctx, 0);
  return 1;
}

duk_ret_t EngineBridge::Describe(duk_context* ctx, void*) {
  int line = 0;
  std::string message;
  if (duk_is_error(ctx, -1)) {
    duk_get_prop_string(ctx, -1, "lineNumber");
    line = duk_get_int(ctx, -1);
    duk_pop(ctx);
    duk_get_prop_string(ctx, -1, "number");
    const bool has_number = duk_is_number(ctx, -1);
    // A negative number shows as its 32-bit pattern: -1 becomes 0xffffffff.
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
    // A thrown non-Error value has no line, so line stays 0.
    message = "uncaught exception: " + ReadText(ctx, -1);
    duk_pop(ctx);
  }
  duk_push_int(ctx, line);
  PushText(ctx, message);
  return 2;
}

duk_ret_t EngineBridge::ForgetGlobalThis(duk_context* ctx, void*) {
  duk_del_prop_string(ctx, -1, "globalThis");
  return 0;
}

void* EngineBridge::Allocate(void* udata, duk_size_t size) {
  // A fresh allocation is a reallocation of nothing.
  return Reallocate(udata, nullptr, size);
}

void* EngineBridge::Reallocate(void* udata, void* pointer, duk_size_t size) {
  ScriptEngine::Impl& engine = *static_cast<ScriptEngine::Impl*>(udata);
  // The caller's pointer is just past the header, so the header sits one BlockHeader before it.
  BlockHeader* block = pointer != nullptr ? static_cast<BlockHeader*>(pointer) - 1 : nullptr;
  const std::size_t old_size = block != nullptr ? block->size : 0;
  if (size == 0) {
    Free(udata, pointer);
    return nullptr;
  }
  // Refuses sizes for which adding the header would wrap around.
  if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  const std::size_t new_size = sizeof(BlockHeader) + size;
  // Only growth is checked against the limit: with a 16-byte header, taking a 100-byte block to
  // 200 asks AdmitGrowth(116, 216) and adds 100 to heap_bytes_, while shrinking is always allowed.
  if (new_size > old_size && !engine.AdmitGrowth(old_size, new_size)) return nullptr;
  auto* moved = static_cast<BlockHeader*>(std::realloc(block, new_size));
  // A failed realloc leaves the old block in place and the count unchanged.
  if (moved == nullptr) return nullptr;
  moved->size = new_size;
  engine.heap_bytes_ = engine.heap_bytes_ - old_size + new_size;
  // BlockHeader's alignment keeps the returned pointer aligned for any type.
  return moved + 1;
}

void EngineBridge::Free(void* udata, void* pointer) {
  if (pointer == nullptr) return;
  BlockHeader* block = static_cast<BlockHeader*>(pointer) - 1;
  static_cast<ScriptEngine::Impl*>(udata)->heap_bytes_ -= block->size;
  std::free(block);
}

void EngineBridge::Fatal(void*, const char* message) {
  std::fprintf(stderr, "script engine: fatal error: %s\n", message != nullptr ? message : "");
  // Duktape's fatal handler must not return, so the process ends here.
  std::abort();
}

}  // namespace quarnix::platform
