// The few things the engine needs from Duktape that its public API does not offer: which
// objects make up a heap's built-ins, a byte-exact reading of their own state, and a
// global object of the same kind as the heap's own. Only the engine itself uses them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "duktape.h"

namespace quarnix::platform::engine_internals {

// Every object reachable from the thread's built-ins (the global object among them) through
// properties, accessors and prototypes, each once. The global environment record is left out:
// it changes with the global object.
std::vector<void*> BuiltinObjects(duk_context* ctx);

// What an object's header says of it: equal headers mean the same prototype, extensibility
// and other flags, array length, and property table with as many slots in use.
struct ObjectHeader {
  const void* prototype = nullptr;
  const void* props = nullptr;
  std::uint32_t flags = 0;
  std::uint32_t entry_size = 0, entries_used = 0, array_size = 0, hash_size = 0;
  std::uint32_t array_length = 0, array_length_fixed = 0;
  bool operator==(const ObjectHeader&) const = default;
};

// The state of a heap's built-in objects (BuiltinObjects) when it was taken: their headers and
// the bytes of their used property slots. Unchanged then means no property of any of them was
// added, removed, changed or redefined, and none's prototype or extensibility changed.
class BuiltinSnapshot {
 public:
  explicit BuiltinSnapshot(duk_context* ctx);
  bool Unchanged(duk_context* ctx) const;

 private:
  struct ObjectState {
    void* object;
    ObjectHeader header;
    std::size_t offset;  // of its slots in slots_
  };
  std::vector<ObjectState> objects_;
  std::string slots_;
};

// Makes the running script ask the execution-timeout hook before its next instruction, rather
// than after the thousands it would run first. Nothing for a heap not made yet (null).
void InterruptSoon(duk_context* ctx);

// Pushes a new, empty object of the global object's class that inherits from the object at
// `prototype`.
void PushGlobalObject(duk_context* ctx, duk_idx_t prototype);

}  // namespace quarnix::platform::engine_internals
