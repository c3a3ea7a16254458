// Test support: the installed QelZIP.so registered in the test's registry, ZIP objects made
// through CreateObject and called by name as a script does, and the installed qelzip program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/interfaces.h"
#include "platform/automation/script_call.h"
#include "platform/testing/program_run.h"
#include "platform/testing/temp_folder.h"

namespace quarnix::qelzip::testing {

// The installed QelZIP.so.
std::string LibraryPath();

// Calls the library's DllRegisterServer (or DllUnregisterServer) as regsvr32 does.
automation::HRESULT CallServerExport(const char* export_name);

// A ZIP object seen as a script sees it.
class ScriptZip {
 public:
  // CreateObject("QelZIP.ZIP"); fails the test when it cannot.
  ScriptZip();

  automation::IDispatch* get() const { return object_.get(); }
  automation::HRESULT Put(const char* name, automation::Variant value);
  automation::CallResult Call(const char* name, std::vector<automation::Variant> args = {});
  int IsError();
  std::string ErrorReason();

 private:
  automation::ComPtr<automation::IDispatch> object_;
};

// One item's five values, read by name.
struct ItemValues {
  std::string name, type;
  int size = 0;
  std::string saved_name, password_required;
};
ItemValues ReadItem(automation::IDispatch* item);
// Every item of a collection, Item(1) to Item(Count).
std::vector<ItemValues> ReadItems(const automation::Variant& collection);

// Runs the installed qelzip with `arguments` (a shell command tail, test data in it quoted
// with ShellQuote).
quarnix::testing::ProgramOutcome RunQelzip(const quarnix::testing::TempFolder& folder,
                                           std::string_view arguments);

}  // namespace quarnix::qelzip::testing
