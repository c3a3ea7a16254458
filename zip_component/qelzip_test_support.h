// Test support: a registry in a fresh folder with QelZIP.so registered in it, ZIP objects made
// through CreateObject, calls by name, and archives with hand-made entry names (names the
// component itself would never write).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/automation/interfaces.h"
#include "platform/automation/script_call.h"
#include "platform/testing/temp_folder.h"

namespace quarnix::qelzip::testing {

// The installed QelZIP.so.
std::string LibraryPath();

// Points QUARNIX_REGISTRY at a registry inside `folder` for the life of the object, so that
// tests never touch a real one.
class TestRegistry {
 public:
  explicit TestRegistry(const quarnix::testing::TempFolder& folder);
  ~TestRegistry();
  TestRegistry(const TestRegistry&) = delete;
  TestRegistry& operator=(const TestRegistry&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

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

// What a program run left behind: its exit status and everything it printed.
struct ProgramOutcome {
  int status = -1;
  std::string out;
  std::string err;
};
// Runs the built qelzip with `arguments` (a shell command tail, quoted as needed) in the
// environment of the test; its output is captured in files inside `folder`.
ProgramOutcome RunQelzip(const quarnix::testing::TempFolder& folder, const std::string& arguments);

// Writes a stored (uncompressed) archive whose entries have exactly these names and contents.
void WriteStoredZip(const std::string& path,
                    const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace quarnix::qelzip::testing
