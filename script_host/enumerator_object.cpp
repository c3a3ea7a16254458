/*
 * Implements JScript's Enumerator on top of a PageObject's ItemCursor. The enumerator always reads
 * one item ahead and keeps it in item_ and at_end_, so item() and atEnd() answer without touching
 * the cursor. Get maps member names to small method ids, and CallMethod dispatches on them,
 * passing any other id to the primitive methods.
 */
#include "script_host/enumerator_object.h"

#include "platform/text/text.h"

namespace quarnix::script_host {
namespace {

// JScript's own number for "Object is not a collection" (800A01C3).
constexpr std::int32_t kNotACollection = static_cast<std::int32_t>(0x800A01C3u);
constexpr std::int32_t kUnknownMember = static_cast<std::int32_t>(0x800A01B6u);

// CallMethod switches on these ids and passes every other id to CallPrimitiveMethod.
enum Method { kAtEnd, kItem, kMoveNext, kMoveFirst };

class EnumeratorObject : public PageObject {
 public:
  explicit EnumeratorObject(std::unique_ptr<ItemCursor> cursor) : cursor_(std::move(cursor)) {
    // Reads the first item at once, so atEnd() on a fresh enumerator over an empty collection is
    // already true.
    MoveNext();
  }

  ScriptValue Get(std::string_view name) override {
    static constexpr struct {
      const char* name;
      Method method;
    } kMembers[] = {{"atEnd", kAtEnd}, {"item", kItem}, {"moveNext", kMoveNext},
                    {"moveFirst", kMoveFirst}};
    for (const auto& member : kMembers) {
      // Names match without case, so `e.AtEnd()` and `e.atend()` reach the same method.
      if (platform::EqualsNoCase(member.name, name)) return ScriptValue::Method(member.method);
    }
    if (const std::optional<ScriptValue> primitive = PrimitiveMethod(name)) return *primitive;
    throw ScriptError("Enumerator." + std::string(name) +
                          ": Object doesn't support this property or method",
                      kUnknownMember);
  }

  ScriptValue CallMethod(int id, std::span<const ScriptValue>) override {
    switch (id) {
      case kAtEnd:
        return ScriptValue(at_end_);
      case kItem:
        // Past the end, item() gives undefined rather than the last item read.
        return at_end_ ? ScriptValue() : item_;
      case kMoveNext:
        MoveNext();
        return ScriptValue();
      case kMoveFirst:
        // The empty enumerator has no cursor to reset, and the MoveNext that follows leaves it at
        // the end.
        if (cursor_) cursor_->Reset();
        MoveNext();
        return ScriptValue();
      default:
        return CallPrimitiveMethod(*this, id);
    }
  }

  std::optional<ScriptValue> DefaultValue() override { return ScriptValue("[object Enumerator]"); }

 private:
  void MoveNext() {
    // item_ is cleared first so a failed Next leaves no stale item behind. A null cursor counts as
    // the end.
    item_ = ScriptValue();
    at_end_ = !cursor_ || !cursor_->Next(&item_);
  }

  std::unique_ptr<ItemCursor> cursor_;
  ScriptValue item_;
  bool at_end_ = true;
};

}  // namespace

ScriptValue EnumeratorConstructor::Get(std::string_view) { return ScriptValue(); }

ScriptValue EnumeratorConstructor::Call(std::span<const ScriptValue> args) {
  // A missing or undefined argument makes an empty enumerator that is at its end from the start.
  if (args.empty() || args[0].IsUndefined()) {
    return ScriptValue(std::make_shared<EnumeratorObject>(nullptr));
  }
  PageObject* collection = PageObjectOf(args[0]);
  std::unique_ptr<ItemCursor> cursor = collection ? collection->NewCursor() : nullptr;
  // A non-object and an object whose NewCursor returns null are both refused with the same error.
  if (!cursor) throw ScriptError("Object is not a collection", kNotACollection);
  return ScriptValue(std::make_shared<EnumeratorObject>(std::move(cursor)));
}

}  // namespace quarnix::script_host
