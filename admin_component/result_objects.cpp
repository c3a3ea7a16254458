/*
 * Builds the automation objects the administration methods hand back: QBGet holds one text,
 * QBGetAllEntries holds a key and its value, and the QBGetAll collections hold items of either
 * kind. Each object receives its interface table when it is constructed, and each table lists its
 * properties by name and dispatch id. Every property getter goes through CopyOut, which turns the
 * stored UTF-8 text into a Bstr. The Create functions wrap each new object with MakeCounted, and
 * the collection builders attach every item's dispatch pointer to a Variant before giving the
 * vector to VariantCollection.
 */
#include "admin_component/result_objects.h"

#include <utility>

#include "admin_component/identifiers.h"
#include "platform/automation/variant_collection.h"

namespace quarnix::admin {
namespace {

using automation::Bind;
using automation::Bstr;
using automation::HRESULT;
using automation::MemberKind;
using automation::Variant;

// IQBGet uses dispatch id 1 for Value, while the entry table uses 2 and 3, so Value has a
// different id on each interface.
constexpr automation::MemberInfo kQBGetMembers[] = {
    {"Value", 1, MemberKind::kPropertyGet, Bind<&QBGet::GetValue>(), "property Value"},
};

constexpr automation::MemberInfo kEntryMembers[] = {
    {"Key", 2, MemberKind::kPropertyGet, Bind<&QBGetAllEntries::GetKey>(), "property Key"},
    {"Value", 3, MemberKind::kPropertyGet, Bind<&QBGetAllEntries::GetValue>(), "property Value"},
};

HRESULT CopyOut(const std::string& text, Bstr* value) {
  // A null out slot is refused with E_POINTER, and nothing is converted.
  if (value == nullptr) return automation::E_POINTER;
  *value = Bstr::FromUtf8(text);
  return automation::S_OK;
}

}  // namespace

// Only IQuarnixBox claims error information.
constinit const automation::InterfaceInfo kIQBGet{"IQBGet", kIidIQBGet, "IQBGet Interface",
                                                   kQBGetMembers, false};
constinit const automation::InterfaceInfo kIQBGetAll{"IQBGetAll", kIidIQBGetAll,
                                                      "IQBGetAll Interface",
                                                      automation::kCollectionMembers, false};
constinit const automation::InterfaceInfo kIQBGetAllEntries{
    "IQBGetAllEntries", kIidIQBGetAllEntries, "IQBGetAllEntries Interface", kEntryMembers, false};

QBGet::QBGet() : DispatchObject(kIQBGet) {}

automation::IDispatch* QBGet::Create(std::string value) {
  // The value is assigned after construction because the public constructor, which scripts may
  // also call, leaves Value empty.
  auto* object = automation::MakeCounted(new QBGet());
  object->value_ = std::move(value);
  return object;
}

HRESULT QBGet::GetValue(Bstr* value) { return CopyOut(value_, value); }

QBGetAllEntries::QBGetAllEntries(std::string key, std::string value)
    : DispatchObject(kIQBGetAllEntries), key_(std::move(key)), value_(std::move(value)) {}

automation::IDispatch* QBGetAllEntries::Create(std::string key, std::string value) {
  return automation::MakeCounted(new QBGetAllEntries(std::move(key), std::move(value)));
}

HRESULT QBGetAllEntries::GetKey(Bstr* value) { return CopyOut(key_, value); }

HRESULT QBGetAllEntries::GetValue(Bstr* value) { return CopyOut(value_, value); }

automation::IDispatch* CreateTextCollection(const std::vector<std::string>& texts) {
  std::vector<Variant> items;
  items.reserve(texts.size());
  // AttachDispatch gives the reference that Create returned to the Variant.
  for (const std::string& text : texts) items.push_back(Variant::AttachDispatch(QBGet::Create(text)));
  return automation::VariantCollection::Create(kIQBGetAll, std::move(items));
}

automation::IDispatch* CreateEntryCollection(const std::vector<std::string>& keys,
                                             const std::vector<std::string>& values) {
  std::vector<Variant> items;
  items.reserve(keys.size());
  // Pairs stop at the shorter vector, so keys {"a","b","c"} with values {"1","2"} give two
  // entries; the reserve above uses keys.size() alone.
  for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i) {
    items.push_back(Variant::AttachDispatch(QBGetAllEntries::Create(keys[i], values[i])));
  }
  // Both builders use kIQBGetAll, so text collections and entry collections share one interface
  // and differ only in the kind of item they hold.
  return automation::VariantCollection::Create(kIQBGetAll, std::move(items));
}

}  // namespace quarnix::admin
