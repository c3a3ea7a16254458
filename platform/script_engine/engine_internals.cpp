// Duktape itself, compiled here together with the code below, which reads its internal object
// layout (Duktape 2.7, as Debian's duktape-dev ships it).
#include "duktape.cpp"

#include <iterator>
#include <utility>
#include <cstring>
#include <unordered_set>

#include "platform/script_engine/engine_internals.h"

namespace quarnix::platform::engine_internals {
// The objects list doubles as the work queue; the seen set adds each object once, so cycles such
// as a prototype's constructor pointing back end the walk.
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
      // A null key marks a deleted entry that holds nothing.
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
    // The walk follows entries, the array part and the prototype; the hash part only indexes keys
    // and adds no objects.
    visit(DUK_HOBJECT_GET_PROTOTYPE(heap, object));
  }
  return objects;
}

namespace {

ObjectHeader HeaderOf(duk_heap* heap, duk_hobject* object) {
  ObjectHeader header;
  header.prototype = DUK_HOBJECT_GET_PROTOTYPE(heap, object);
  header.props = DUK_HOBJECT_GET_PROPS(heap, object);
  // Keeps only the flag bits from DUK_HEAPHDR_FLAGS_USER_START up, the object's own flags, and
  // drops the heap header's lower bits.
  header.flags = DUK_HEAPHDR_GET_FLAGS_RAW(&object->hdr) >> DUK_HEAPHDR_FLAGS_USER_START;
  header.entry_size = DUK_HOBJECT_GET_ESIZE(object);
  header.entries_used = DUK_HOBJECT_GET_ENEXT(object);
  header.array_size = DUK_HOBJECT_GET_ASIZE(object);
  header.hash_size = DUK_HOBJECT_GET_HSIZE(object);
  // Non-array objects leave both array fields at zero.
  if (DUK_HOBJECT_IS_ARRAY(object)) {
    const auto* array = reinterpret_cast<const duk_harray*>(object);
    header.array_length = array->length;
    header.array_length_fixed = array->length_nonwritable;
  }
  return header;
}

// Hands `visit(bytes, size)` the parts of the property table that hold something: the used
// entries (values, keys, flags) and the array part, parts that lie side by side as one. Slots
// past the last entry hold nothing yet, and the hash part only indexes the keys.
template <class Visit>
bool VisitSlots(duk_heap* heap, duk_hobject* object, const ObjectHeader& header, Visit visit) {
  const std::size_t used = header.entries_used;
  const std::pair<const void*, std::size_t> parts[] = {
      {DUK_HOBJECT_E_GET_VALUE_BASE(heap, object), used * sizeof(duk_propvalue)},
      {DUK_HOBJECT_E_GET_KEY_BASE(heap, object), used * sizeof(duk_hstring*)},
      {DUK_HOBJECT_E_GET_FLAGS_BASE(heap, object), used * sizeof(duk_uint8_t)},
      {DUK_HOBJECT_A_GET_BASE(heap, object), header.array_size * sizeof(duk_tval)}};
  const char* start = static_cast<const char*>(parts[0].first);
  std::size_t size = parts[0].second;
  for (std::size_t i = 1; i < std::size(parts); ++i) {
    const auto* bytes = static_cast<const char*>(parts[i].first);
    if (parts[i].second == 0) continue;
    // Parts that adjoin are merged, so with three used entries laid out side by side, values, keys
    // and flags reach visit as one span of their summed size.
    if (start + size == bytes) {
      size += parts[i].second;
      continue;
    }
    // Empty parts are skipped and never handed to visit; the first false from visit stops the
    // walk.
    if (size != 0 && !visit(start, size)) return false;
    start = bytes;
    size = parts[i].second;
  }
  return size == 0 || visit(start, size);
}

}  // namespace

BuiltinSnapshot::BuiltinSnapshot(duk_context* ctx) {
  duk_heap* heap = ctx->heap;
  for (void* pointer : BuiltinObjects(ctx)) {
    auto* object = static_cast<duk_hobject*>(pointer);
    const ObjectHeader header = HeaderOf(heap, object);
    // The offset is taken before this object's bytes are appended; an object with no property
    // table still keeps its header.
    objects_.push_back({object, header, slots_.size()});
    if (header.props == nullptr) continue;
    VisitSlots(heap, object, header, [this](const char* bytes, std::size_t size) {
      slots_.append(bytes, size);
      return true;
    });
  }
}

bool BuiltinSnapshot::Unchanged(duk_context* ctx) const {
  duk_heap* heap = ctx->heap;
  for (const ObjectState& state : objects_) {
    auto* object = static_cast<duk_hobject*>(state.object);
    const ObjectHeader header = HeaderOf(heap, object);
    // The header includes the props pointer and every size, so a table that was reallocated or
    // resized fails here before any bytes are compared.
    if (!(header == state.header)) return false;
    if (header.props == nullptr) continue;
    // Equal headers mean parts of equal sizes where they were read.
    const char* expected = slots_.data() + state.offset;
    const bool same = VisitSlots(heap, object, header, [&expected](const char* bytes,
                                                                   std::size_t size) {
      if (std::memcmp(bytes, expected, size) != 0) return false;
      expected += size;
      return true;
    });
    if (!same) return false;
  }
  return true;
}

void InterruptSoon(duk_context* ctx) {
  duk_hthread* thread = ctx != nullptr ? ctx->heap->curr_thread : nullptr;
  if (thread == nullptr) return;
  // Lowering interrupt_init by the remaining count keeps init minus counter, the instructions
  // already run, as it was, while the zero counter triggers the hook at the next check.
  thread->interrupt_init -= thread->interrupt_counter;
  thread->interrupt_counter = 0;
}

void PushGlobalObject(duk_context* ctx, duk_idx_t prototype) {
  // duk_require_hobject throws unless the value at prototype is an object.
  duk_push_object_helper_proto(ctx,
                               DUK_HOBJECT_FLAG_EXTENSIBLE | DUK_HOBJECT_FLAG_FASTREFS |
                                   DUK_HOBJECT_CLASS_AS_FLAGS(DUK_HOBJECT_CLASS_GLOBAL),
                               duk_require_hobject(ctx, prototype));
  // Room for the host's globals and a small page's own, made at once rather than grown.
  constexpr duk_uint32_t kEntries = 16;
  // Sets the entry part to 16 slots, with no array part and no hash part.
  duk_hobject_realloc_props(ctx, duk_require_hobject(ctx, -1), kEntries, 0, 0, 0);
}

}  // namespace quarnix::platform::engine_internals
