/*
 * Drives the built QelQuarnixBox library as a script would. The constructor opens the Admin page
 * scope, registers the library through its DllRegisterServer export and creates a QuarnixBox by
 * its ProgID. Call then invokes methods by name, and the helpers read IsError, ErrorReason and the
 * Value, Count, Item and Key properties of results. Failures are recorded through gtest
 * expectations, so a helper that meets one still returns, often with an empty value, and the test
 * goes on.
 */
#include "admin_component/testing/admin_fixture.h"

#include "platform/automation/component_server.h"
#include "platform/automation/create_object.h"
#include "platform/automation/library.h"
#include "shared/registry_store.h"
#include "shared/vendor_key.h"

namespace quarnix::admin::testing {

using automation::HRESULT;
using automation::S_OK;

const char* LibraryPath() { return QELQUARNIXBOX_LIBRARY; }

HRESULT CallServerExport(const char* export_name) {
  automation::Library library(LibraryPath());
  if (!library.IsLoaded()) return automation::E_FAIL;
  // The symbol is called as a function without arguments that returns an HRESULT, and both a
  // library that did not load and a missing export give E_FAIL.
  auto* server = reinterpret_cast<automation::DllRegisterServerFunction>(library.Symbol(export_name));
  return server == nullptr ? automation::E_FAIL : server();
}

AdminFixture::AdminFixture() : admin_page_(install_ + "/Admin/index.asp") {
  UsePage(admin_page_);
  // Registration comes first because CreateObject finds the class by name in the fixture's
  // registry.
  EXPECT_EQ(CallServerExport(automation::kDllRegisterServerName), S_OK);
  std::string detail;
  EXPECT_EQ(automation::CreateObject("QelQuarnixBox.QuarnixBox", box_.Put(), &detail), S_OK)
      << detail;
}

void AdminFixture::UsePage(std::string_view path, std::string remote_addr) {
  // The old scope is released before the new one is made, so two page scopes never exist at once.
  page_.reset();
  page_ = std::make_unique<platform::PageScope>(path, std::move(remote_addr));
}

Variant AdminFixture::Call(std::string_view name, std::vector<Variant> args) {
  automation::CallResult result = automation::CallMethod(box_.get(), name, std::move(args));
  EXPECT_EQ(result.hr, S_OK) << name;
  return std::move(result.value);
}

int AdminFixture::IsError() {
  const automation::CallResult result = automation::GetProperty(box_.get(), "IsError");
  // The value is read as i2 even when the type check has failed.
  EXPECT_EQ(result.value.type(), automation::VT_I2);
  return result.value.i2();
}

std::string AdminFixture::ErrorReason() {
  return automation::GetProperty(box_.get(), "ErrorReason").value.bstr().ToUtf8();
}

std::string AdminFixture::ValueOf(const Variant& result) {
  EXPECT_EQ(result.type(), automation::VT_DISPATCH);
  // A null dispatch is reported as a failure and answered with "", so the caller's comparison
  // fails cleanly instead of dereferencing null.
  if (result.dispatch() == nullptr) {
    ADD_FAILURE() << "empty result";
    return "";
  }
  return automation::GetProperty(result.dispatch(), "Value").value.bstr().ToUtf8();
}

std::vector<std::string> AdminFixture::ItemsOf(const Variant& result) {
  std::vector<std::string> texts;
  if (result.dispatch() == nullptr) {
    ADD_FAILURE() << "empty result";
    return texts;
  }
  const int count = automation::GetProperty(result.dispatch(), "Count").value.i4();
  // Items are numbered from 1 to Count inclusive.
  for (int i = 1; i <= count; ++i) {
    const Variant item = automation::GetProperty(result.dispatch(), "Item", {Variant(i)}).value;
    const automation::CallResult key = automation::GetProperty(item.dispatch(), "Key");
    const std::string value =
        automation::GetProperty(item.dispatch(), "Value").value.bstr().ToUtf8();
    // When Key cannot be read, the item is taken for a QBGet and only its Value is listed;
    // otherwise it becomes "Key=Value", for example "QelZIP=1.0".
    texts.push_back(automation::Succeeded(key.hr) ? key.value.bstr().ToUtf8() + "=" + value : value);
  }
  return texts;
}

void AdminFixture::SetString(std::string_view name, std::string_view text) {
  // ASSERT_EQ inside this void helper returns only from the helper, not from the calling test.
  ASSERT_EQ(shared::RegistryStore::WriteString(shared::kVendorRoot, shared::kVendorKey, name, text), "");
}

std::string AdminFixture::ReadBinaryValue(std::string_view name) {
  std::string bytes;
  EXPECT_TRUE(shared::RegistryStore::ReadBinary(shared::kVendorRoot, shared::kVendorKey, name, &bytes))
      << bytes;
  return bytes;
}

}  // namespace quarnix::admin::testing
