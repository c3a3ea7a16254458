// The bridge between the script and the host: the traps of the proxies the script sees host
// objects through, the conversion of values both ways, the host members' calls with their
// errors, and the heap's allocator and error callbacks. Private to this folder: the engine
// (script_engine.cpp) hands Duktape these functions and calls the few it needs itself.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "duktape.h"
#include "platform/script_engine/engine_state.h"
#include "platform/script_engine/host_object.h"
#include "platform/script_engine/script_value.h"

namespace quarnix::platform {

struct EngineBridge {
  using Held = ScriptEngine::Impl::Held;
  using GlobalSlot = ScriptEngine::Impl::GlobalSlot;

  // Hidden keys (the engine's 0xFF prefix): scripts cannot name them and proxies pass them on
  // to their target untrapped.
  static constexpr char kHostKey[] = "\xFF" "host";
  static constexpr char kMethodIdKey[] = "\xFF" "method";
  static constexpr char kMethodOwnerKey[] = "\xFF" "owner";
  static constexpr char kMethodCachePrefix[] = "\xFF" "m:";
  static constexpr char kHandlerKey[] = "\xFF" "handler";
  static constexpr char kTemplateKey[] = "\xFF" "template";
  static constexpr char kSlotsKey[] = "\xFF" "slots";
  static constexpr char kMethodsKey[] = "\xFF" "methods";

  // The engine whose heap `ctx` is.
  static ScriptEngine::Impl& Of(duk_context* ctx);
  static void PushText(duk_context* ctx, std::string_view utf8);
  static std::string ReadText(duk_context* ctx, duk_idx_t index);
  // The handle (the key of held_) behind a value the script passed, or null.
  static const void* HandleOf(duk_context* ctx, duk_idx_t index);
  static ScriptValue ToValue(duk_context* ctx, duk_idx_t index);
  static void PushValue(duk_context* ctx, const ScriptValue& value);
  // A proxy over a target that carries the object's address; the target's finalizer lets go
  // of the object when the script no longer holds it.
  // A global's object (for_page) is held until the page ends, without a finalizer: a
  // finalizer's run is costly, and most pages keep their globals to the end.
  static void PushHostObject(duk_context* ctx, const std::shared_ptr<HostObject>& object,
                             bool for_page = false);
  // [target] -> [proxy over it]
  static void PushProxy(duk_context* ctx);
  // The slot for a global of this name and method set not yet bound in this page, made when
  // there is none. A slot is made once per heap for each name and method set, so a page's
  // intrinsic objects cost no new script objects, and the methods their pages asked for stay
  // cached on them.
  static GlobalSlot& SlotFor(duk_context* ctx, std::string_view name, const void* method_set);
  static duk_ret_t Uncallable(duk_context* ctx);
  static duk_ret_t Finalize(duk_context* ctx);
  // Runs a host member for the script: nothing runs once the program must stop, and a
  // ScriptError (or any other failure of the host) becomes an Error the script can catch.
  template <class Body>
  static duk_ret_t Guarded(duk_context* ctx, Body body);
  static duk_ret_t ThrowInterrupted(duk_context* ctx);
  static std::shared_ptr<HostObject> TargetHost(duk_context* ctx, duk_idx_t target,
                                                const void** handle = nullptr);
  static std::vector<ScriptValue> ArrayValues(duk_context* ctx, duk_idx_t array);
  // get(target, key, receiver)
  static duk_ret_t GetTrap(duk_context* ctx);
  // set(target, key, value, receiver)
  static duk_ret_t SetTrap(duk_context* ctx);
  // apply(target, this, arguments)
  static duk_ret_t ApplyTrap(duk_context* ctx);
  // construct(target, arguments, newTarget)
  static duk_ret_t ConstructTrap(duk_context* ctx);
  static duk_ret_t MethodCall(duk_context* ctx);
  // Duktape.errThrow: notes the line of every throw, for values that carry none.
  static duk_ret_t NoteThrow(duk_context* ctx);
  // [error] -> [error line message], run protected: an error's own getters may throw.
  static duk_ret_t Describe(duk_context* ctx, void*);
  // [global] -> []: deletes its globalThis, when the page left it deletable.
  static duk_ret_t ForgetGlobalThis(duk_context* ctx, void*);
  // The heap's allocation functions: the heap's bytes are counted, and none past its limit
  // are given. Refused, the engine collects garbage and asks again; refused again, the page
  // ends (heap_exhausted_).
  static void* Allocate(void* udata, duk_size_t size);
  static void* Reallocate(void* udata, void* pointer, duk_size_t size);
  static void Free(void* udata, void* pointer);
  static void Fatal(void*, const char* message);
};

}  // namespace quarnix::platform
