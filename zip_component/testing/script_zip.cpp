/*
 * Test helpers for the installed QelZIP.so: calling its registration exports, wrapping a ZIP
 * object made by CreateObject for property and method calls by name, reading a returned item
 * collection, and running the installed qelzip through RunProgram. Tests register the library in
 * their own registry before they construct a ScriptZip. ReadItems walks Item(1) to Item(Count) of
 * a collection and collects each item's five values through ReadItem.
 */
#include "zip_component/testing/script_zip.h"

#include <gtest/gtest.h>

#include "platform/automation/component_server.h"
#include "platform/automation/create_object.h"
#include "platform/automation/library.h"
#include "platform/testing/installed_suite.h"

namespace quarnix::qelzip::testing {

using automation::CallResult;
using automation::HRESULT;
using automation::Variant;

std::string LibraryPath() { return quarnix::testing::InstalledPath("DLLs/QelZIP.so"); }

// Load failure and a missing export both give E_FAIL.
HRESULT CallServerExport(const char* export_name) {
  automation::Library library(LibraryPath());
  if (!library.IsLoaded()) return automation::E_FAIL;
  auto* server = reinterpret_cast<automation::DllRegisterServerFunction>(library.Symbol(export_name));
  return server == nullptr ? automation::E_FAIL : server();
}

// The failure is non-fatal, so object_ may stay empty and the test goes on.
ScriptZip::ScriptZip() {
  std::string detail;
  const HRESULT hr = automation::CreateObject("QelZIP.ZIP", object_.Put(), &detail);
  EXPECT_EQ(hr, automation::S_OK) << detail;
}

HRESULT ScriptZip::Put(const char* name, Variant value) {
  return automation::PutProperty(object_.get(), name, std::move(value));
}

CallResult ScriptZip::Call(const char* name, std::vector<Variant> args) {
  return automation::CallMethod(object_.get(), name, std::move(args));
}

int ScriptZip::IsError() { return automation::GetProperty(object_.get(), "IsError").value.i2(); }

std::string ScriptZip::ErrorReason() {
  return automation::GetProperty(object_.get(), "ErrorReason").value.bstr().ToUtf8();
}

ItemValues ReadItem(automation::IDispatch* item) {
  const auto text = [&](const char* name) {
    return automation::GetProperty(item, name).value.bstr().ToUtf8();
  };
  ItemValues values;
  values.name = text("Name");
  values.type = text("Type");
  values.size = automation::GetProperty(item, "Size").value.i4();
  values.saved_name = text("SavedName");
  values.password_required = text("PasswordRequired");
  return values;
}

std::vector<ItemValues> ReadItems(const Variant& collection) {
  std::vector<ItemValues> items;
  // Anything but a non-null dispatch is reported and gives an empty vector.
  if (collection.type() != automation::VT_DISPATCH || collection.dispatch() == nullptr) {
    ADD_FAILURE() << "not a collection";
    return items;
  }
  const int count = automation::GetProperty(collection.dispatch(), "Count").value.i4();
  // Indexing is 1-based; a failing or null Item is recorded or skipped, so the vector can be
  // shorter than Count.
  for (int index = 1; index <= count; ++index) {
    const CallResult item = automation::GetProperty(collection.dispatch(), "Item", {Variant(index)});
    EXPECT_EQ(item.hr, automation::S_OK) << "Item(" << index << ")";
    if (item.value.dispatch() != nullptr) items.push_back(ReadItem(item.value.dispatch()));
  }
  return items;
}

// Only the program path is quoted here; `arguments` goes to the shell verbatim, so callers must
// quote their own data.
quarnix::testing::ProgramOutcome RunQelzip(const quarnix::testing::TempFolder& folder,
                                           std::string_view arguments) {
  return quarnix::testing::RunProgram(
      folder, quarnix::testing::ShellQuote(quarnix::testing::InstalledPath("bin/qelzip")) + " " + std::string(arguments));
}

}  // namespace quarnix::qelzip::testing
