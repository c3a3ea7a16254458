// Test support: an installation with its registry (shared's InstallationFixture), the built
// QelQuarnixBox.so registered in that registry, and a QuarnixBox made through CreateObject and
// called by name from an administration page, as a script calls it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/interfaces.h"
#include "platform/automation/script_call.h"
#include "platform/request/object_context.h"
#include "shared/testing/installation_fixture.h"

namespace quarnix::admin::testing {

using automation::Variant;

// The built QelQuarnixBox.so, from the build system.
const char* LibraryPath();
// Calls the library's DllRegisterServer (or DllUnregisterServer) as regsvr32 does.
automation::HRESULT CallServerExport(const char* export_name);

class AdminFixture : public shared::testing::InstallationFixture {
 protected:
  AdminFixture();

  // Runs the following calls as the page `path` (the Admin folder's index.asp at first), asked
  // for by the client at `remote_addr` ("": run from the command line).
  void UsePage(std::string_view path, std::string remote_addr = "");
  // box.Name(args); fails the test when the automation call itself fails.
  Variant Call(std::string_view name, std::vector<Variant> args = {});
  int IsError();
  std::string ErrorReason();
  // The Value of a QBGet result; fails the test for an empty result.
  static std::string ValueOf(const Variant& result);
  // Item(1) to Item(Count) of a QBGetAll result: each QBGet's Value, or each entry's
  // "Key=Value".
  static std::vector<std::string> ItemsOf(const Variant& result);

  // The vendor key's values.
  static void SetString(std::string_view name, std::string_view text);
  static std::string ReadBinaryValue(std::string_view name);

  std::string admin_page_;
  automation::ComPtr<automation::IDispatch> box_;

 private:
  std::unique_ptr<platform::PageScope> page_;
};

}  // namespace quarnix::admin::testing
