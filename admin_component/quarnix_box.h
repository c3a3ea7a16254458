// QuarnixBox, the object the administration pages create as "QelQuarnixBox.QuarnixBox". Every
// method but IsError and ErrorReason runs the same frame: keep its arguments in the object's
// fields (a null text keeps the field and sets "Invalid value, or property not set"), pass
// AdminPageGate, pass the method's argument check, do the work. A failure at any step sets
// IsError to 1 and ErrorReason to its text, and object results are empty; a success sets
// IsError to 0 and leaves ErrorReason. Every member returns S_OK to the script host.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "admin_component/argument_check.h"
#include "admin_component/box_state.h"
#include "platform/automation/dispatch_object.h"

namespace quarnix::admin {

class QuarnixBox : public automation::DispatchObject {
 public:
  using Bstr = automation::Bstr;
  using HRESULT = automation::HRESULT;
  using IDispatch = automation::IDispatch;
  using Variant = automation::Variant;

  QuarnixBox();

  HRESULT GetIsError(std::int16_t* value);
  HRESULT GetErrorReason(Bstr* value);
  HRESULT Login(const Bstr& login_password);
  HRESULT ChangePassword(const Bstr& old_password, const Bstr& new_password);
  HRESULT GetRegVal(const Bstr& branch, const Bstr& entry, const Bstr& type, IDispatch** result);
  HRESULT ReturnValues(const Bstr& file_name, const Bstr& section, const Bstr& key, Variant* result);
  HRESULT GetAllSectionKeys(const Bstr& file_name, const Bstr& section, Variant* result);
  HRESULT SetRegVal(const Bstr& branch, const Bstr& entry, const Bstr& type, const Bstr& value);
  HRESULT Write(const Bstr& file_name, const Bstr& section, const Bstr& key, const Bstr& value,
                std::int16_t overwrite_flag);
  HRESULT Insert(const Bstr& target_file, const Bstr& source_text, const Bstr& start,
                 const Bstr& end);
  HRESULT ReturnValue(const Bstr& file_name, const Bstr& section, const Bstr& key,
                      IDispatch** result);
  HRESULT CreateRegKey(const Bstr& branch);
  HRESULT Delete(const Bstr& file_name, const Bstr& section, const Bstr& key);
  HRESULT DeleteSection(const Bstr& file_name, const Bstr& section);
  HRESULT DeleteRegKey(const Bstr& branch);
  HRESULT ReturnKey(const Bstr& file_name, const Bstr& section, const Bstr& value,
                    IDispatch** result);
  HRESULT UniqueFileName(const Bstr& file_name, std::int16_t copy, Bstr* unique_name);
  HRESULT SetServiceStatus(const Bstr& service_name, const Bstr& action);
  HRESULT SetServiceStartup(const Bstr& service_name, const Bstr& startup);
  HRESULT GetServiceStatus(const Bstr& service_name, IDispatch** result);
  HRESULT GetServiceStartup(const Bstr& service_name, IDispatch** result);
  HRESULT ChangePasswordEx(const Bstr& new_password);
  HRESULT GetRegValEx(const Bstr& branch, const Bstr& entry, const Bstr& type, IDispatch** result);
  HRESULT SetRegValEx(const Bstr& branch, const Bstr& entry, const Bstr& type, const Bstr& value);
  HRESULT GetSMTP(const Bstr& entry, IDispatch** result);
  HRESULT GetDNS(IDispatch** result);
  HRESULT VerifySMTP(const Bstr& smtp_server);
  HRESULT VerifyDNS(const Bstr& dns_server, std::int32_t dns_timeout);

 private:
  // Step 1 of the frame for one text argument.
  void Keep(const Bstr& argument, std::string* field);
  void KeepPolicyArguments(const Bstr& file_name, const Bstr& section);
  void KeepRegistryValueArguments(const Bstr& branch, const Bstr& entry, const Bstr& type);
  // Steps 2 to 4: the gate, the argument check, then `work`, which returns "" or its failure.
  // True when the call succeeded.
  template <class Work>
  bool Run(ArgumentCheck check, Work work);
  void Fail(std::string reason);
  // GetRegVal and GetRegValEx.
  HRESULT ReadRegistryValue(const Bstr& branch, const Bstr& entry, const Bstr& type, bool decrypt,
                            IDispatch** result);

  BoxState state_;
};

// IQuarnixBox's table, for the tests that read it as a type browser does.
extern const automation::InterfaceInfo kIQuarnixBox;

}  // namespace quarnix::admin
