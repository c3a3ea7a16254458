// The few things the engine needs from Duktape that its public API does not offer: which
// objects make up a heap's built-ins, a byte-exact reading of an object's own state, and a
// global object of the same kind as the heap's own. Only script_engine.cpp uses them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "duktape.h"

namespace quarnix::platform::engine_internals {

// Every object reachable from the thread's built-ins (the global object among them) through
// properties, accessors and prototypes, each once. The global environment record is left out:
// it changes with the global object.
std::vector<void*> BuiltinObjects(duk_context* ctx);

// Appends the object's flags, prototype, array length and used property slots to `out`. Two
// equal readings of an object mean no property of it was added, removed, changed or
// redefined, and neither its prototype nor its extensibility changed, in between.
void AppendObjectState(duk_context* ctx, void* object, std::string* out);
// Whether `reading` starts with the object's state as AppendObjectState would append it now;
// if so, that part is taken off it.
bool ObjectStateMatches(duk_context* ctx, void* object, std::string_view* reading);

// Pushes a new, empty object of the global object's class that inherits from the object at
// `prototype`.
void PushGlobalObject(duk_context* ctx, duk_idx_t prototype);

}  // namespace quarnix::platform::engine_internals
