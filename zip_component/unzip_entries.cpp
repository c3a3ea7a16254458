/*
 * Builds the script-visible results of UnZip and List. Each UnZipEntries object wraps one
 * EntryDescription and serves its five values as read-only properties through a member table.
 * CreateUnZipCollection wraps each item in a Variant and hands the list, in the order given, to a
 * generic collection exposed as IUnZip. Entries are moved out of the input vector, not copied.
 */
#include "zip_component/unzip_entries.h"

#include <utility>

#include "platform/automation/variant_collection.h"
#include "zip_component/identifiers.h"

namespace quarnix::qelzip {
namespace {

using automation::Bind;
using automation::Bstr;
using automation::HRESULT;
using automation::MemberKind;

// The names, DISPIDs 1 to 5, kinds and help strings here are what a script host and a type browser
// see. The interfaces test checks every row, so any change shows there.
constexpr automation::MemberInfo kEntryMembers[] = {
    {"Name", 1, MemberKind::kPropertyGet, Bind<&UnZipEntries::GetName>(), "property Name"},
    {"Type", 2, MemberKind::kPropertyGet, Bind<&UnZipEntries::GetType>(), "property Type"},
    {"Size", 3, MemberKind::kPropertyGet, Bind<&UnZipEntries::GetSize>(), "property Size"},
    {"SavedName", 4, MemberKind::kPropertyGet, Bind<&UnZipEntries::GetSavedName>(),
     "property SavedName"},
    {"PasswordRequired", 5, MemberKind::kPropertyGet,
     Bind<&UnZipEntries::GetPasswordRequired>(), "property PasswordRequired"},
};

constexpr automation::InterfaceInfo kIUnZipEntries{"IUnZipEntries", kIidIUnZipEntries,
                                                   "IUnZipEntries Interface", kEntryMembers};
// The collection reuses the shared Count, Item and _NewEnum members; only its interface name and
// IID belong to this component.
constexpr automation::InterfaceInfo kIUnZip{"IUnZip", kIidIUnZip, "IUnZip Interface",
                                            automation::kCollectionMembers};

// Shared by the four text getters: a null out-pointer gives E_POINTER, otherwise the UTF-8 text
// becomes a new Bstr.
HRESULT GetText(const std::string& text, Bstr* value) {
  if (value == nullptr) return automation::E_POINTER;
  *value = Bstr::FromUtf8(text);
  return automation::S_OK;
}

}  // namespace

automation::IDispatch* UnZipEntries::Create(EntryDescription entry) {
  return automation::MakeCounted(new UnZipEntries(std::move(entry)));
}

UnZipEntries::UnZipEntries(EntryDescription entry)
    : DispatchObject(kIUnZipEntries), entry_(std::move(entry)) {}

HRESULT UnZipEntries::GetName(Bstr* value) { return GetText(entry_.name, value); }
HRESULT UnZipEntries::GetType(Bstr* value) { return GetText(entry_.type, value); }
HRESULT UnZipEntries::GetSavedName(Bstr* value) { return GetText(entry_.saved_name, value); }
HRESULT UnZipEntries::GetPasswordRequired(Bstr* value) {
  return GetText(entry_.password_required, value);
}

HRESULT UnZipEntries::GetSize(std::int32_t* value) {
  if (value == nullptr) return automation::E_POINTER;
  *value = entry_.size;
  return automation::S_OK;
}

automation::IDispatch* CreateUnZipCollection(std::vector<EntryDescription> entries) {
  std::vector<automation::Variant> items;
  items.reserve(entries.size());
  for (EntryDescription& entry : entries) {
    items.push_back(automation::Variant::AttachDispatch(UnZipEntries::Create(std::move(entry))));
  }
  return automation::VariantCollection::Create(kIUnZip, std::move(items));
}

}  // namespace quarnix::qelzip
