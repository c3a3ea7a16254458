/*
 * QuarnixBox is the scriptable object the administration pages call. Each dispatched method first
 * keeps its arguments in state_, then hands its work to Run, which applies the page gate, the
 * method's argument check and the work in that order and records the outcome in IsError and
 * ErrorReason. state_ lasts across calls on one object, so a field a call leaves unset keeps what
 * an earlier call put there. A null argument sets ErrorReason to kInvalidValue instead of changing
 * its field. Results are built as QBGet objects or collections only on success, and every method
 * returns S_OK, so failure shows only through the two properties.
 */
#include "admin_component/quarnix_box.h"

#include <chrono>
#include <new>
#include <utility>
#include <vector>

#include "admin_component/identifiers.h"
#include "admin_component/installation_file_work.h"
#include "admin_component/mail_server_work.h"
#include "admin_component/password_work.h"
#include "admin_component/policy_file_work.h"
#include "admin_component/registry_work.h"
#include "admin_component/result_objects.h"
#include "admin_component/service_actions.h"
#include "platform/errors/error_codes.h"
#include "platform/errors/error_text.h"
#include "platform/text/text.h"
#include "sentrel/admin_page_gate.h"
#include "shared/vendor_key.h"

namespace quarnix::admin {
namespace {

using automation::Bind;
using automation::MemberKind;
using automation::S_OK;
using Box = QuarnixBox;

// The login throttle's clock: the wall clock, which every process serving the pages shares.
std::int64_t SecondsSinceEpoch() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

constexpr MemberKind kMethod = MemberKind::kMethod;
constexpr MemberKind kGet = MemberKind::kPropertyGet;

// Each entry ties a script-visible name and dispatch id to a bound member; ids are given
// explicitly and skip 10 and 17, so they do not follow table order.
constexpr automation::MemberInfo kBoxMembers[] = {
    {"IsError", 1, kGet, Bind<&Box::GetIsError>(), "property IsError"},
    {"ErrorReason", 2, kGet, Bind<&Box::GetErrorReason>(), "property ErrorReason"},
    {"Login", 3, kMethod, Bind<&Box::Login>(), "method Login"},
    {"ChangePassword", 4, kMethod, Bind<&Box::ChangePassword>(), "method ChangePassword"},
    {"GetRegVal", 5, kMethod, Bind<&Box::GetRegVal>(), "method GetRegVal"},
    {"ReturnValues", 6, kMethod, Bind<&Box::ReturnValues>(), "method ReturnValues"},
    {"GetAllSectionKeys", 7, kMethod, Bind<&Box::GetAllSectionKeys>(), "method GetAllSectionKeys"},
    {"SetRegVal", 8, kMethod, Bind<&Box::SetRegVal>(), "method SetRegVal"},
    {"Write", 9, kMethod, Bind<&Box::Write>(), "method Write"},
    {"Insert", 11, kMethod, Bind<&Box::Insert>(), "method Insert"},
    {"ReturnValue", 12, kMethod, Bind<&Box::ReturnValue>(), "method ReturnValue"},
    {"CreateRegKey", 13, kMethod, Bind<&Box::CreateRegKey>(), "method CreateRegKey"},
    {"Delete", 14, kMethod, Bind<&Box::Delete>(), "method Delete"},
    {"DeleteSection", 15, kMethod, Bind<&Box::DeleteSection>(), "method DeleteSection"},
    {"DeleteRegKey", 16, kMethod, Bind<&Box::DeleteRegKey>(), "method DeleteRegKey"},
    {"ReturnKey", 18, kMethod, Bind<&Box::ReturnKey>(), "method ReturnKey"},
    {"UniqueFileName", 19, kMethod, Bind<&Box::UniqueFileName>(), "method UniqueFileName"},
    {"SetServiceStatus", 20, kMethod, Bind<&Box::SetServiceStatus>(), "method SetServiceStatus"},
    {"SetServiceStartup", 21, kMethod, Bind<&Box::SetServiceStartup>(), "method SetServiceStartup"},
    {"GetServiceStatus", 22, kMethod, Bind<&Box::GetServiceStatus>(), "method GetServiceStatus"},
    {"GetServiceStartup", 23, kMethod, Bind<&Box::GetServiceStartup>(), "method GetServiceStartup"},
    {"ChangePasswordEx", 24, kMethod, Bind<&Box::ChangePasswordEx>(), "method ChangePasswordEx"},
    {"GetRegValEx", 25, kMethod, Bind<&Box::GetRegValEx>(), "method GetRegValEx"},
    {"SetRegValEx", 26, kMethod, Bind<&Box::SetRegValEx>(), "method SetRegValEx"},
    {"GetSMTP", 27, kMethod, Bind<&Box::GetSMTP>(), "method GetSMTP"},
    {"GetDNS", 28, kMethod, Bind<&Box::GetDNS>(), "method GetDNS"},
    {"VerifySMTP", 29, kMethod, Bind<&Box::VerifySMTP>(), "method VerifySMTP"},
    {"VerifyDNS", 30, kMethod, Bind<&Box::VerifyDNS>(), "method VerifyDNS"},
};

// The service words of SetServiceStatus (1 to 4) and SetServiceStartup (5 to 7); any other
// word, the empty one included, is no action.
int ParseServiceAction(std::string_view word, bool startup) {
  static constexpr std::string_view kStatusWords[] = {"Start", "Stop", "Pause", "Continue"};
  static constexpr std::string_view kStartupWords[] = {"Automatic", "Manual", "Disabled"};
  // Actions are numbered from where each word list starts, so Stop is 2 and Disabled is 7; words
  // match without regard to case.
  const int first = startup ? 5 : 1;
  int action = first;
  for (std::string_view candidate : startup ? std::span<const std::string_view>(kStartupWords)
                                            : std::span<const std::string_view>(kStatusWords)) {
    if (platform::EqualsNoCase(word, candidate)) return action;
    ++action;
  }
  return kActionInvalid;
}

}  // namespace

using automation::Bstr;
using automation::HRESULT;
using automation::IDispatch;
using automation::Variant;

constinit const automation::InterfaceInfo kIQuarnixBox{"IQuarnixBox", kIidIQuarnixBox,
                                                        "IQuarnixBox Interface", kBoxMembers};

QuarnixBox::QuarnixBox() : DispatchObject(kIQuarnixBox) {}

// A null argument is not converted: ErrorReason becomes kInvalidValue and the field keeps whatever
// an earlier call left in it.
void QuarnixBox::Keep(const Bstr& argument, std::string* field) {
  if (argument.IsNull()) {
    state_.error_reason = kInvalidValue;
    return;
  }
  *field = argument.ToUtf8();
}

void QuarnixBox::KeepPolicyArguments(const Bstr& file_name, const Bstr& section) {
  Keep(file_name, &state_.file_name);
  Keep(section, &state_.section);
}

void QuarnixBox::KeepRegistryValueArguments(const Bstr& branch, const Bstr& entry,
                                            const Bstr& type) {
  // The branch is stored relative to the vendor key, and the type word updates value_kind, which
  // is passed its current kind as well.
  if (branch.IsNull()) {
    state_.error_reason = kInvalidValue;
  } else {
    state_.branch = VendorRelativePath(branch.ToUtf8());
  }
  Keep(entry, &state_.entry);
  if (type.IsNull()) {
    state_.error_reason = kInvalidValue;
  } else {
    state_.value_kind = ParseValueKind(type.ToUtf8(), state_.value_kind);
  }
}

// Fail only records the failure; it neither throws nor changes the method's return value.
void QuarnixBox::Fail(std::string reason) {
  state_.is_error = 1;
  state_.error_reason = std::move(reason);
}

template <class Work>
bool QuarnixBox::Run(ArgumentCheck check, Work work) {
  try {
    std::string failure;
    // The gate runs before the argument check and the work, so its refusal replaces any argument
    // problem.
    if (!sentrel::AdminPageGate(&failure)) {
      Fail(std::move(failure));
      return false;
    }
    // CheckArguments receives the whole state_, including any kInvalidValue that Keep left in
    // ErrorReason; the work runs only when it reports nothing.
    failure = CheckArguments(check, &state_);
    if (failure.empty()) failure = work();
    if (!failure.empty()) {
      Fail(std::move(failure));
      return false;
    }
    // Success clears IsError but leaves ErrorReason as it was, which is what lets VerifySMTP and
    // VerifyDNS put their success text there afterwards.
    state_.is_error = 0;
    return true;
  } catch (const std::bad_alloc&) {
    Fail(platform::ErrorText(platform::kErrorNotEnoughMemory));
    return false;
  }
}

HRESULT QuarnixBox::GetIsError(std::int16_t* value) {
  *value = state_.is_error;
  return S_OK;
}

HRESULT QuarnixBox::GetErrorReason(Bstr* value) {
  *value = Bstr::FromUtf8(state_.error_reason);
  return S_OK;
}

HRESULT QuarnixBox::Login(const Bstr& login_password) {
  Run(ArgumentCheck::kLogin, [&] {
    // The clock and the throttle settings are read on each call, inside Run and after the gate.
    return ClientLoginWork(login_password.ToUtf8(), SecondsSinceEpoch(),
                           LoginThrottleSettingsFromEnvironment());
  });
  return S_OK;
}

HRESULT QuarnixBox::ChangePassword(const Bstr& old_password, const Bstr& new_password) {
  Run(ArgumentCheck::kNone, [&] {
    return ClientChangePasswordWork(old_password.ToUtf8(), new_password.ToUtf8(),
                                    SecondsSinceEpoch(), LoginThrottleSettingsFromEnvironment());
  });
  return S_OK;
}

HRESULT QuarnixBox::ChangePasswordEx(const Bstr& new_password) {
  Run(ArgumentCheck::kNone, [&] { return ChangePasswordExWork(new_password.ToUtf8()); });
  return S_OK;
}

HRESULT QuarnixBox::ReadRegistryValue(const Bstr& branch, const Bstr& entry, const Bstr& type,
                                      bool decrypt, IDispatch** result) {
  // Arguments are kept outside Run, so they update state_ even when the gate refuses the call.
  KeepRegistryValueArguments(branch, entry, type);
  std::string text;
  // *result is set only on success; on failure it is not written.
  if (Run(ArgumentCheck::kRegistryValue, [&] { return GetRegValWork(state_, decrypt, &text); })) {
    *result = QBGet::Create(std::move(text));
  }
  return S_OK;
}

HRESULT QuarnixBox::GetRegVal(const Bstr& branch, const Bstr& entry, const Bstr& type,
                              IDispatch** result) {
  return ReadRegistryValue(branch, entry, type, false, result);
}

HRESULT QuarnixBox::GetRegValEx(const Bstr& branch, const Bstr& entry, const Bstr& type,
                                IDispatch** result) {
  return ReadRegistryValue(branch, entry, type, true, result);
}

HRESULT QuarnixBox::SetRegVal(const Bstr& branch, const Bstr& entry, const Bstr& type,
                              const Bstr& value) {
  KeepRegistryValueArguments(branch, entry, type);
  Keep(value, &state_.registry_value);
  Run(ArgumentCheck::kRegistryValue, [&] { return SetRegValWork(state_); });
  return S_OK;
}

HRESULT QuarnixBox::SetRegValEx(const Bstr& branch, const Bstr& entry, const Bstr& type,
                                const Bstr& value) {
  KeepRegistryValueArguments(branch, entry, type);
  Keep(value, &state_.registry_value);
  // Writes nothing, so it needs neither the gate nor the check.
  if (IsUnchangedPasswordSentinel(state_.entry, state_.registry_value)) {
    state_.is_error = 0;
    return S_OK;
  }
  Run(ArgumentCheck::kRegistryValue, [&] { return SetRegValExWork(state_); });
  return S_OK;
}

HRESULT QuarnixBox::CreateRegKey(const Bstr& branch) {
  // Unlike the value methods, these keep the branch as given, not made relative to the vendor key.
  Keep(branch, &state_.branch);
  Run(ArgumentCheck::kRegistryKey, [&] { return CreateRegKeyWork(state_); });
  return S_OK;
}

HRESULT QuarnixBox::DeleteRegKey(const Bstr& branch) {
  Keep(branch, &state_.branch);
  Run(ArgumentCheck::kRegistryKey, [&] { return DeleteRegKeyWork(state_); });
  return S_OK;
}

HRESULT QuarnixBox::ReturnValues(const Bstr& file_name, const Bstr& section, const Bstr& key,
                                 Variant* result) {
  KeepPolicyArguments(file_name, section);
  Keep(key, &state_.key);
  std::vector<std::string> items;
  // The list work cannot fail, so the lambda reports success and only the gate and the argument
  // check decide.
  if (Run(ArgumentCheck::kPolicyFileKey, [&] {
        items = ReturnValuesWork(state_);
        return std::string();
      })) {
    *result = Variant::AttachDispatch(CreateTextCollection(items));
  } else {
    *result = Variant::Nothing();
  }
  return S_OK;
}

HRESULT QuarnixBox::GetAllSectionKeys(const Bstr& file_name, const Bstr& section,
                                      Variant* result) {
  KeepPolicyArguments(file_name, section);
  std::vector<std::string> keys;
  std::vector<std::string> values;
  if (Run(ArgumentCheck::kPolicyFile, [&] {
        GetAllSectionKeysWork(state_, &keys, &values);
        return std::string();
      })) {
    *result = Variant::AttachDispatch(CreateEntryCollection(keys, values));
  } else {
    *result = Variant::Nothing();
  }
  return S_OK;
}

HRESULT QuarnixBox::ReturnValue(const Bstr& file_name, const Bstr& section, const Bstr& key,
                                IDispatch** result) {
  KeepPolicyArguments(file_name, section);
  Keep(key, &state_.key);
  std::string value;
  if (Run(ArgumentCheck::kPolicyFileKey, [&] {
        value = ReturnValueWork(state_);
        return std::string();
      })) {
    *result = QBGet::Create(std::move(value));
  }
  return S_OK;
}

HRESULT QuarnixBox::ReturnKey(const Bstr& file_name, const Bstr& section, const Bstr& value,
                              IDispatch** result) {
  KeepPolicyArguments(file_name, section);
  Keep(value, &state_.value);
  std::string line;
  if (Run(ArgumentCheck::kPolicyFileValue, [&] {
        line = ReturnKeyWork(state_);
        return std::string();
      })) {
    *result = QBGet::Create(std::move(line));
  }
  return S_OK;
}

HRESULT QuarnixBox::Write(const Bstr& file_name, const Bstr& section, const Bstr& key,
                          const Bstr& value, std::int16_t overwrite_flag) {
  KeepPolicyArguments(file_name, section);
  Keep(key, &state_.key);
  // A non-null value is normalised before the work, so anything beginning with All is written as
  // All; a null one sets kInvalidValue and keeps the previous value.
  if (value.IsNull()) {
    state_.error_reason = kInvalidValue;
  } else {
    state_.value = NormalisedPolicyValue(value.ToUtf8());
  }
  Run(ArgumentCheck::kPolicyFile, [&] { return WriteWork(state_, overwrite_flag); });
  return S_OK;
}

HRESULT QuarnixBox::Delete(const Bstr& file_name, const Bstr& section, const Bstr& key) {
  KeepPolicyArguments(file_name, section);
  Keep(key, &state_.key);
  Run(ArgumentCheck::kPolicyFileKey, [&] { return DeleteWork(state_); });
  return S_OK;
}

HRESULT QuarnixBox::DeleteSection(const Bstr& file_name, const Bstr& section) {
  KeepPolicyArguments(file_name, section);
  Run(ArgumentCheck::kPolicyFile, [&] { return DeleteSectionWork(state_); });
  return S_OK;
}

HRESULT QuarnixBox::Insert(const Bstr& target_file, const Bstr& source_text, const Bstr& start,
                           const Bstr& end) {
  // Insert keeps nothing in state_ and passes its converted arguments straight to the work.
  Run(ArgumentCheck::kNone, [&] {
    return InsertWork(target_file.ToUtf8(), source_text.ToUtf8(), start.ToUtf8(), end.ToUtf8());
  });
  return S_OK;
}

HRESULT QuarnixBox::UniqueFileName(const Bstr& file_name, std::int16_t copy, Bstr* unique_name) {
  // Only the reason is set here; the file name is not kept in state_.
  if (file_name.IsNull()) state_.error_reason = kInvalidValue;
  std::string name;
  if (Run(ArgumentCheck::kNone, [&] { return UniqueFileNameWork(file_name.ToUtf8(), copy, &name); })) {
    *unique_name = Bstr::FromUtf8(name);
  }
  return S_OK;
}

HRESULT QuarnixBox::SetServiceStatus(const Bstr& service_name, const Bstr& action) {
  // Service names are the exception to the null rule: null is the empty name.
  state_.service_name = service_name.ToUtf8();
  // An unknown or empty word becomes kActionInvalid, which is left for the kServiceAction check to
  // judge.
  state_.service_action = ParseServiceAction(action.ToUtf8(), false);
  Run(ArgumentCheck::kServiceAction, [&] {
    // Service settings are read inside the work, so only after the gate and the check have passed.
    return SetServiceStatusWork(ReadServiceSettings(), state_.service_name, state_.service_action);
  });
  return S_OK;
}

HRESULT QuarnixBox::SetServiceStartup(const Bstr& service_name, const Bstr& startup) {
  state_.service_name = service_name.ToUtf8();
  state_.service_action = ParseServiceAction(startup.ToUtf8(), true);
  Run(ArgumentCheck::kServiceAction, [&] {
    return SetServiceStartupWork(ReadServiceSettings(), state_.service_name, state_.service_action);
  });
  return S_OK;
}

HRESULT QuarnixBox::GetServiceStatus(const Bstr& service_name, IDispatch** result) {
  state_.service_name = service_name.ToUtf8();
  std::string word;
  if (Run(ArgumentCheck::kService, [&] {
        return GetServiceStatusWork(ReadServiceSettings(), state_.service_name, &word);
      })) {
    *result = QBGet::Create(std::move(word));
  }
  return S_OK;
}

HRESULT QuarnixBox::GetServiceStartup(const Bstr& service_name, IDispatch** result) {
  state_.service_name = service_name.ToUtf8();
  std::string word;
  if (Run(ArgumentCheck::kService, [&] {
        return GetServiceStartupWork(ReadServiceSettings(), state_.service_name, &word);
      })) {
    *result = QBGet::Create(std::move(word));
  }
  return S_OK;
}

HRESULT QuarnixBox::GetSMTP(const Bstr& entry, IDispatch** result) {
  if (entry.IsNull()) {
    state_.error_reason = kInvalidValue;
  } else {
    // The selector word is parsed against the current kind, so an empty word keeps the previous
    // selector and a refused word replaces it.
    state_.value_kind = ParseServerSelector(entry.ToUtf8(), state_.value_kind);
  }
  // Branch and entry point at the mail-server value, so a later GetRegVal with null branch and
  // entry reads the same value.
  state_.branch = shared::kVendorKeyPath;
  state_.entry = shared::kMailServersInfo;
  std::string part;
  if (Run(ArgumentCheck::kSmtpEntry, [&] { return GetSmtpWork(state_.value_kind, &part); })) {
    *result = QBGet::Create(std::move(part));
  }
  return S_OK;
}

HRESULT QuarnixBox::GetDNS(IDispatch** result) {
  // The same for the DNS value, which a later GetRegVal with null branch and entry then reads.
  state_.branch = shared::kVendorKeyPath;
  state_.entry = shared::kDnsServer;
  std::string server;
  if (Run(ArgumentCheck::kNone, [&] { return GetDnsWork(&server); })) {
    *result = QBGet::Create(std::move(server));
  }
  return S_OK;
}

// The two verifications also report their success in ErrorReason.
HRESULT QuarnixBox::VerifySMTP(const Bstr& smtp_server) {
  std::string outcome;
  if (Run(ArgumentCheck::kNone, [&] {
        // A failed verification returns its outcome as the failure; a passed one returns "" so Run
        // succeeds, and its success text is then put in ErrorReason.
        return VerifySmtpWork(smtp_server.ToUtf8(), &outcome) ? std::string() : outcome;
      })) {
    state_.error_reason = std::move(outcome);
  }
  return S_OK;
}

// The second parameter is unnamed and never read.
HRESULT QuarnixBox::VerifyDNS(const Bstr& dns_server, std::int32_t) {
  std::string outcome;
  if (Run(ArgumentCheck::kNone, [&] {
        return VerifyDnsWork(dns_server.ToUtf8(), &outcome) ? std::string() : outcome;
      })) {
    state_.error_reason = std::move(outcome);
  }
  return S_OK;
}

}  // namespace quarnix::admin
