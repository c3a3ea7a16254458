// Duktape itself, compiled here together with the code below, which reads its internal object
// layout (Duktape 2.7, as Debian's duktape-dev ships it).
#include "duktape.cpp"

#include <cstring>
#include <unordered_set>

#include "platform/script_engine/engine_internals.h"

namespace quarnix::platform::engine_internals {
std::vector<void*> BuiltinObjects(duk_context* ctx) {
  duk_hthread* thr = ctx;
  duk_heap* heap = thr->heap;
  std::vector<void*> objects;
  std::unordered_set<duk_hobject*> seen;
  auto visit = [&](duk_hobject* object) {
    if (object != nullptr && seen.insert(object).second) objects.push_back(object);
  };
  auto visit_value = [&](duk_tval* value) {
    if (DUK_TVAL_IS_OBJECT(value)) visit(DUK_TVAL_GET_OBJECT(value));
  };
  for (int i = 0; i < DUK_NUM_BUILTINS; ++i) {
    if (i != DUK_BIDX_GLOBAL_ENV) visit(thr->builtins[i]);
  }
  for (std::size_t next = 0; next < objects.size(); ++next) {
    auto* object = static_cast<duk_hobject*>(objects[next]);
    for (duk_uint_fast32_t i = 0; i < DUK_HOBJECT_GET_ENEXT(object); ++i) {
      if (DUK_HOBJECT_E_GET_KEY(heap, object, i) == nullptr) continue;
      if (DUK_HOBJECT_E_SLOT_IS_ACCESSOR(heap, object, i)) {
        visit(DUK_HOBJECT_E_GET_VALUE_PTR(heap, object, i)->a.get);
        visit(DUK_HOBJECT_E_GET_VALUE_PTR(heap, object, i)->a.set);
      } else {
        visit_value(&DUK_HOBJECT_E_GET_VALUE_PTR(heap, object, i)->v);
      }
    }
    for (duk_uint_fast32_t i = 0; i < DUK_HOBJECT_GET_ASIZE(object); ++i) {
      visit_value(DUK_HOBJECT_A_GET_VALUE_PTR(heap, object, i));
    }
    visit(DUK_HOBJECT_GET_PROTOTYPE(heap, object));
  }
  return objects;
}

// Hands the parts of an object's state, in order, to `take(bytes, size)`; stops early when it
// returns false.
// What an object's header says of it, in one block.
struct ObjectHeader {
  duk_uint32_t flags;
  duk_uint32_t sizes[4];  // entries allocated, entries used, array part, hash part
  duk_uint32_t length[2];  // an array's length and whether it is writable: beside the table
  const void* prototype;
  const void* props;
};

// Hands the parts of an object's state, in order, to `take(bytes, size)`; stops early when it
// returns false.
template <class Take>
bool ReadObjectState(duk_context* ctx, void* object_pointer, Take take) {
  duk_heap* heap = ctx->heap;
  auto* object = static_cast<duk_hobject*>(object_pointer);
  ObjectHeader header;
  std::memset(&header, 0, sizeof header);  // padding too: headers are compared byte for byte
  header.flags = DUK_HEAPHDR_GET_FLAGS_RAW(&object->hdr) >> DUK_HEAPHDR_FLAGS_USER_START;
  header.sizes[0] = DUK_HOBJECT_GET_ESIZE(object);
  header.sizes[1] = DUK_HOBJECT_GET_ENEXT(object);
  header.sizes[2] = DUK_HOBJECT_GET_ASIZE(object);
  header.sizes[3] = DUK_HOBJECT_GET_HSIZE(object);
  if (DUK_HOBJECT_IS_ARRAY(object)) {
    const auto* array = reinterpret_cast<const duk_harray*>(object);
    header.length[0] = array->length;
    header.length[1] = array->length_nonwritable;
  }
  header.prototype = DUK_HOBJECT_GET_PROTOTYPE(heap, object);
  header.props = DUK_HOBJECT_GET_PROPS(heap, object);
  if (!take(&header, sizeof header)) return false;
  if (header.props == nullptr) return true;
  // The used entries and the array part: slots past the last entry hold nothing yet, and the
  // hash part only indexes the keys.
  const duk_uint32_t used = header.sizes[1];
  return take(DUK_HOBJECT_E_GET_VALUE_BASE(heap, object), used * sizeof(duk_propvalue)) &&
         take(DUK_HOBJECT_E_GET_KEY_BASE(heap, object), used * sizeof(duk_hstring*)) &&
         take(DUK_HOBJECT_E_GET_FLAGS_BASE(heap, object), used * sizeof(duk_uint8_t)) &&
         take(DUK_HOBJECT_A_GET_BASE(heap, object), header.sizes[2] * sizeof(duk_tval));
}

void AppendObjectState(duk_context* ctx, void* object, std::string* out) {
  ReadObjectState(ctx, object, [out](const void* bytes, std::size_t size) {
    out->append(static_cast<const char*>(bytes), size);
    return true;
  });
}

bool ObjectStateMatches(duk_context* ctx, void* object, std::string_view* reading) {
  return ReadObjectState(ctx, object, [reading](const void* bytes, std::size_t size) {
    if (reading->size() < size || std::memcmp(reading->data(), bytes, size) != 0) return false;
    reading->remove_prefix(size);
    return true;
  });
}

void PushGlobalObject(duk_context* ctx, duk_idx_t prototype) {
  duk_push_object_helper_proto(ctx,
                               DUK_HOBJECT_FLAG_EXTENSIBLE | DUK_HOBJECT_FLAG_FASTREFS |
                                   DUK_HOBJECT_CLASS_AS_FLAGS(DUK_HOBJECT_CLASS_GLOBAL),
                               duk_require_hobject(ctx, prototype));
}

}  // namespace quarnix::platform::engine_internals
