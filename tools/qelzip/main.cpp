// qelzip: runs one operation of the QelZIP.ZIP object as a script would, reaching the object
// only through CreateObject and IDispatch by name.
// Exit status: 0 when IsError is 0 after the call; 1 when it is 1 (ErrorReason on standard
// error), when unzip or extract left an entry unextracted (each named on standard error, as
// unzip does), when the object cannot be created or a member call fails; 2 for a usage error.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/create_object.h"
#include "platform/automation/script_call.h"
#include "platform/command_line/command_line.h"
#include "platform/request/object_context.h"
#include "tools/qelzip/command_line.h"

namespace quarnix::tools {
namespace {

using automation::CallResult;
using automation::ComPtr;
using automation::IDispatch;
using automation::Variant;

int Fail(const std::string& message) {
  std::cerr << "qelzip: " << message << "\n";
  return platform::kExitFailure;
}

std::string StatusText(automation::HRESULT hr) {
  std::string text = automation::HresultText(hr);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text + " (" + automation::HresultHex(hr) + ")";
}

// Name, Type, Size, SavedName, PasswordRequired of each item, Item(1) to Item(Count). An item
// without a SavedName after an extraction was not extracted: "NAME: why" goes to *failures.
std::string PrintCollection(IDispatch* collection, bool extraction,
                            std::vector<std::string>* failures) {
  const CallResult count = automation::GetProperty(collection, "Count");
  if (automation::Failed(count.hr)) return "Count failed: " + StatusText(count.hr);
  static constexpr const char* kFields[] = {"Name", "Type", "Size", "SavedName",
                                            "PasswordRequired"};
  for (int index = 1; index <= count.value.i4(); ++index) {
    const CallResult item = automation::GetProperty(collection, "Item", {Variant(index)});
    if (automation::Failed(item.hr) || item.value.dispatch() == nullptr) {
      return "Item(" + std::to_string(index) + ") failed: " + StatusText(item.hr);
    }
    std::string line;
    std::vector<std::string> values;
    for (const char* field : kFields) {
      const CallResult value = automation::GetProperty(item.value.dispatch(), field);
      if (automation::Failed(value.hr)) return std::string(field) + " failed: " + StatusText(value.hr);
      values.push_back(value.value.ToDisplayText());
      if (!line.empty()) line += '\t';
      line += values.back();
    }
    std::cout << line << "\n";
    if (extraction && values[3].empty()) {
      failures->push_back(values[0] + ": " +
                          (values[4] == "Yes" ? "not extracted: encrypted, and the password is "
                                                "missing or wrong"
                                              : "not extracted: it could not be written to the "
                                                "target folder"));
    }
  }
  return "";
}

int Run(const QelzipCommand& command) {
  // Without --page the call runs outside any page, as a stand-alone script host would.
  std::unique_ptr<platform::PageScope> page;
  if (command.has_page) page = std::make_unique<platform::PageScope>(command.page);
  ComPtr<IDispatch> zip;
  std::string detail;
  const automation::HRESULT created = automation::CreateObject("QelZIP.ZIP", zip.Put(), &detail);
  if (automation::Failed(created)) {
    return Fail("cannot create QelZIP.ZIP: " + StatusText(created) +
                (detail.empty() ? "" : ": " + detail));
  }
  for (const MemberSetting& setting : command.settings) {
    const Variant value = setting.is_number ? Variant(static_cast<std::int32_t>(setting.number))
                                            : Variant(setting.text);
    const automation::HRESULT hr =
        setting.is_method ? automation::CallMethod(zip.get(), setting.member, {value}).hr
                          : automation::PutProperty(zip.get(), setting.member, value);
    if (automation::Failed(hr)) return Fail(setting.member + " failed: " + StatusText(hr));
  }
  const CallResult result = automation::CallMethod(zip.get(), command.operation);
  if (automation::Failed(result.hr)) return Fail(command.operation + " failed: " + StatusText(result.hr));
  const bool extraction = command.operation == "UnZip" || command.operation == "Extract";
  std::vector<std::string> failed_entries;
  if (result.value.type() == automation::VT_DISPATCH && result.value.dispatch() != nullptr) {
    const std::string failure =
        PrintCollection(result.value.dispatch(), extraction, &failed_entries);
    if (!failure.empty()) return Fail(failure);
  }
  std::cout.flush();

  const CallResult is_error = automation::GetProperty(zip.get(), "IsError");
  if (automation::Failed(is_error.hr)) return Fail("IsError failed: " + StatusText(is_error.hr));
  if (is_error.value.i2() == 0) {
    for (const std::string& entry : failed_entries) std::cerr << "qelzip: " << entry << "\n";
    return failed_entries.empty() ? platform::kExitSuccess : platform::kExitFailure;
  }
  const CallResult reason = automation::GetProperty(zip.get(), "ErrorReason");
  std::string text = reason.value.bstr().ToUtf8();
  if (text.empty() || text.back() != '\n') text += '\n';
  std::cerr << text;
  return 1;
}

}  // namespace
}  // namespace quarnix::tools

int main(int argc, char** argv) {
  using namespace quarnix;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const platform::ProgramUsage program{"qelzip", tools::kQelzipUsage};
  if (const auto answered = platform::AnswerHelpOrVersion(program, arguments, std::cout)) {
    return *answered;
  }
  tools::QelzipCommand command;
  const std::string usage_error = tools::ParseQelzipCommand(arguments, &command);
  if (!usage_error.empty()) return platform::ReportUsageError(program, usage_error, std::cerr);
  return tools::Run(command);
}
