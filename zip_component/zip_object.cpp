/*
 * Implements the ZIP automation object. The Put methods, Add and AddFolder fill state_.settings,
 * and the five operation methods hand the whole state_ to RunOperation. The outcome stays in
 * state_.error_flag and state_.error_reason, which GetIsError and GetErrorReason read back. Apart
 * from null out-pointers, every member returns S_OK. UnZip and List also turn the collected
 * EntryDescriptions into an IUnZip collection, or into Nothing on failure.
 */
#include "zip_component/zip_object.h"

#include <utility>

#include "platform/text/text.h"
#include "zip_component/engine_errors.h"
#include "zip_component/identifiers.h"
#include "zip_component/unzip_entries.h"

namespace quarnix::qelzip {
namespace {

using automation::Bind;
using automation::Bstr;
using automation::HRESULT;
using automation::MemberKind;
using automation::S_OK;
using automation::Variant;

// Written to error_reason without touching error_flag, so a bad write shows only in ErrorReason
// and IsError keeps its previous value.
constexpr char kInvalidValue[] = "Invalid value, or property not set";

// Binds each DISPID to its handler. The kind decides which direction the dispatcher allows, so the
// put-only properties have no getter, and IsError and ErrorReason have no setter.
constexpr automation::MemberInfo kZipMembers[] = {
    {"CreateNew", 1, MemberKind::kPropertyPut, Bind<&ZipObject::PutCreateNew>(),
     "property CreateNew"},
    {"ZipFile", 6, MemberKind::kPropertyPut, Bind<&ZipObject::PutZipFile>(), "property ZipFile"},
    {"Zip", 7, MemberKind::kMethod, Bind<&ZipObject::Zip>(), "method Zip"},
    {"IsError", 8, MemberKind::kPropertyGet, Bind<&ZipObject::GetIsError>(), "property IsError"},
    {"ErrorReason", 9, MemberKind::kPropertyGet, Bind<&ZipObject::GetErrorReason>(),
     "property ErrorReason"},
    {"UsePath", 12, MemberKind::kPropertyPut, Bind<&ZipObject::PutUsePath>(), "property UsePath"},
    {"AddFolder", 13, MemberKind::kMethod, Bind<&ZipObject::AddFolder>(), "method AddFolder"},
    {"UnZip", 14, MemberKind::kMethod, Bind<&ZipObject::UnZip>(), "method UnZip"},
    {"TargetPath", 15, MemberKind::kPropertyPut, Bind<&ZipObject::PutTargetPath>(),
     "property TargetPath"},
    {"List", 16, MemberKind::kMethod, Bind<&ZipObject::List>(), "method List"},
    {"Extract", 17, MemberKind::kMethod, Bind<&ZipObject::Extract>(), "method Extract"},
    {"Delete", 20, MemberKind::kMethod, Bind<&ZipObject::Delete>(), "method Delete"},
    {"Add", 21, MemberKind::kMethod, Bind<&ZipObject::Add>(), "method Add"},
    {"SubFolders", 22, MemberKind::kPropertyPut, Bind<&ZipObject::PutSubFolders>(),
     "property SubFolders"},
    {"NameConflict", 23, MemberKind::kPropertyPut, Bind<&ZipObject::PutNameConflict>(),
     "property NameConflict"},
    {"Password", 24, MemberKind::kPropertyPut, Bind<&ZipObject::PutPassword>(),
     "property Password"},
};

constexpr automation::InterfaceInfo kIZip{"IZIP", kIidIZip, "IZIP Interface", kZipMembers};

}  // namespace

ZipObject::ZipObject() : DispatchObject(kIZip) {}

// A null Bstr keeps the old value, while an empty one replaces it. The operation later rejects an
// empty ZipFile or TargetPath with its own message.
void ZipObject::PutText(const Bstr& value, std::string* field) {
  if (value.IsNull()) {
    state_.error_reason = kInvalidValue;
    return;
  }
  *field = value.ToUtf8();
}

void ZipObject::Append(const Bstr& value, std::vector<std::string>* list) {
  if (value.IsNull()) {
    state_.error_reason = kInvalidValue;
    return;
  }
  // An empty name is dropped silently, so Add("") neither reports anything nor adds a blank entry.
  if (value.Length() == 0) return;
  list->push_back(value.ToUtf8());
}

HRESULT ZipObject::PutCreateNew(std::int32_t value) {
  state_.settings.create_new = value;
  return S_OK;
}

HRESULT ZipObject::PutUsePath(std::int32_t value) {
  state_.settings.use_path = value;
  return S_OK;
}

HRESULT ZipObject::PutSubFolders(std::int32_t value) {
  state_.settings.sub_folders = value;
  return S_OK;
}

HRESULT ZipObject::PutZipFile(const Bstr& value) {
  PutText(value, &state_.settings.zip_file);
  return S_OK;
}

HRESULT ZipObject::PutTargetPath(const Bstr& value) {
  PutText(value, &state_.settings.target_path);
  return S_OK;
}

HRESULT ZipObject::PutPassword(const Bstr& value) {
  PutText(value, &state_.settings.password);
  return S_OK;
}

HRESULT ZipObject::PutNameConflict(const Bstr& value) {
  // Only MAKEUNIQUE, in any letter case, selects unique naming (overwrite 0); empty text, a null
  // string or any other text gives 1. Unlike PutText, a null value is not reported.
  state_.settings.overwrite = platform::EqualsNoCase(value.ToUtf8(), "MAKEUNIQUE") ? 0 : 1;
  return S_OK;
}

HRESULT ZipObject::Add(const Bstr& file) {
  Append(file, &state_.settings.files);
  return S_OK;
}

HRESULT ZipObject::AddFolder(const Bstr& folder) {
  Append(folder, &state_.settings.folders);
  return S_OK;
}

HRESULT ZipObject::GetIsError(std::int16_t* value) {
  if (value == nullptr) return automation::E_POINTER;
  *value = state_.error_flag;
  return S_OK;
}

HRESULT ZipObject::GetErrorReason(Bstr* value) {
  if (value == nullptr) return automation::E_POINTER;
  *value = Bstr::FromUtf8(state_.error_reason);
  return S_OK;
}

// An exception escaping RunOperation becomes error_flag 1 plus the text from DescribeCurrentError,
// so no exception reaches the script host.
bool ZipObject::Run(Operation operation, std::vector<EntryDescription>* items) {
  try {
    return RunOperation(operation, state_, items);
  } catch (...) {
    state_.error_reason = DescribeCurrentError();
    state_.error_flag = 1;
    return false;
  }
}

HRESULT ZipObject::RunCollecting(Operation operation, Variant* result) {
  if (result == nullptr) return automation::E_POINTER;
  std::vector<EntryDescription> items;
  // On success the items are moved into a new collection that holds them independently of this
  // object. On failure the result is Nothing, a null dispatch, and the call still returns S_OK.
  if (Run(operation, &items)) {
    *result = Variant::AttachDispatch(CreateUnZipCollection(std::move(items)));
  } else {
    *result = Variant::Nothing();
  }
  return S_OK;
}

// Run's result is ignored, because failure is already recorded in state_.
HRESULT ZipObject::Zip() {
  Run(Operation::kZip, nullptr);
  return S_OK;
}

HRESULT ZipObject::UnZip(Variant* result) { return RunCollecting(Operation::kUnZip, result); }

HRESULT ZipObject::List(Variant* result) { return RunCollecting(Operation::kList, result); }

HRESULT ZipObject::Extract() {
  Run(Operation::kExtract, nullptr);
  return S_OK;
}

HRESULT ZipObject::Delete() {
  Run(Operation::kDelete, nullptr);
  return S_OK;
}

}  // namespace quarnix::qelzip
