/*
 * Test helpers that point the registry at a private file, call the library's registration exports,
 * drive a ZIP object by property and method name, read item collections, run the qelzip program
 * with captured output, and build stored archives by hand. Tests create a TestRegistry, register
 * the library, and only then make ScriptZip objects. ReadItems reads the collection Variant that a
 * Call returns. WriteStoredZip writes local headers and the central directory in one pass, then
 * appends the end record that points back at the central directory.
 */
#include "zip_component/qelzip_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/automation/component_server.h"
#include "platform/automation/create_object.h"
#include "platform/automation/library.h"
#include "platform/testing/installed_suite.h"
#include "zip_engine/file_header.h"

namespace quarnix::qelzip::testing {

using automation::CallResult;
using automation::HRESULT;
using automation::Variant;

std::string LibraryPath() { return quarnix::testing::InstalledPath("DLLs/QelZIP.so"); }

TestRegistry::TestRegistry(const quarnix::testing::TempFolder& folder)
    : path_(folder.Join("registry.db")) {
  // The last argument 1 overwrites any QUARNIX_REGISTRY already set, so the test's registry wins
  // for as long as the object lives.
  setenv("QUARNIX_REGISTRY", path_.c_str(), 1);
}

// Removes the variable rather than putting back an earlier value.
TestRegistry::~TestRegistry() { unsetenv("QUARNIX_REGISTRY"); }

// A library that fails to load and a missing symbol both give E_FAIL, so the caller cannot tell
// the two apart. Both exports are called through the DllRegisterServerFunction type.
HRESULT CallServerExport(const char* export_name) {
  automation::Library library(LibraryPath());
  if (!library.IsLoaded()) return automation::E_FAIL;
  auto* server = reinterpret_cast<automation::DllRegisterServerFunction>(library.Symbol(export_name));
  return server == nullptr ? automation::E_FAIL : server();
}

// EXPECT_EQ rather than ASSERT_EQ: a failed CreateObject is recorded, the test goes on, and
// object_ stays empty; detail carries the reason into the failure message.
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

// IsError is read as a 16-bit integer, ErrorReason as a BSTR converted to UTF-8.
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
  // Size is the only value read as a 32-bit integer; the other four are text.
  values.size = automation::GetProperty(item, "Size").value.i4();
  values.saved_name = text("SavedName");
  values.password_required = text("PasswordRequired");
  return values;
}

std::vector<ItemValues> ReadItems(const Variant& collection) {
  std::vector<ItemValues> items;
  // A non-dispatch Variant or a null dispatch is recorded as a failure and gives an empty vector,
  // so later size checks fail too.
  if (collection.type() != automation::VT_DISPATCH || collection.dispatch() == nullptr) {
    ADD_FAILURE() << "not a collection";
    return items;
  }
  const int count = automation::GetProperty(collection.dispatch(), "Count").value.i4();
  // Items are indexed from 1, so a Count of 0 gives an empty vector and no failure. A failing
  // Item(i) is recorded but does not stop the loop, and a null result is skipped, so the vector
  // can be shorter than Count.
  for (int index = 1; index <= count; ++index) {
    const CallResult item = automation::GetProperty(collection.dispatch(), "Item", {Variant(index)});
    EXPECT_EQ(item.hr, automation::S_OK) << "Item(" << index << ")";
    if (item.value.dispatch() != nullptr) items.push_back(ReadItem(item.value.dispatch()));
  }
  return items;
}

ProgramOutcome RunQelzip(const quarnix::testing::TempFolder& folder, const std::string& arguments) {
  const std::string out = folder.Join("qelzip.out"), err = folder.Join("qelzip.err");
  const std::string status = folder.Join("qelzip.status");
  // Each path is wrapped in single quotes. The trailing echo writes qelzip's exit status to a
  // file, which is why system() itself is expected to return 0 whether qelzip succeeds or fails.
  const std::string line = "'" + quarnix::testing::InstalledPath("bin/qelzip") + "' " + arguments + " >'" + out +
                           "' 2>'" + err + "'; echo $? >'" + status + "'";
  EXPECT_EQ(std::system(line.c_str()), 0) << line;
  ProgramOutcome outcome;
  outcome.status = std::atoi(folder.ReadFile("qelzip.status").c_str());
  outcome.out = folder.ReadFile("qelzip.out");
  outcome.err = folder.ReadFile("qelzip.err");
  return outcome;
}

namespace {

// Writes the low 16 bits little-endian and drops any higher bits, so a length above 65535 is cut.
void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Bitwise CRC-32 as ZIP stores it: starts at all ones and ends with a complement. 0u - (crc & 1u)
// is all ones when the low bit is set and zero otherwise, so the polynomial is XORed in only for
// odd values.
uint32_t Crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

}  // namespace

// Entries are written in the given order, duplicates included, with method 0, so each entry's
// compressed and uncompressed sizes are both content.size().
void WriteStoredZip(const std::string& path,
                    const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string file;
  std::string central;
  for (const auto& [name, content] : entries) {
    // The local header's offset, taken before it is written; the central record stores it so a
    // reader can find the entry.
    const uint32_t offset = static_cast<uint32_t>(file.size());
    const uint32_t crc = Crc32(content);
    Put32(file, zip::kLocalSignature);
    // Version needed, flags, method, time and date, in that order.
    for (uint32_t value : {20u, 0u, 0u, 0u, 0x21u}) Put16(file, value);  // version .. date
    Put32(file, crc);
    Put32(file, static_cast<uint32_t>(content.size()));
    Put32(file, static_cast<uint32_t>(content.size()));
    Put16(file, static_cast<uint32_t>(name.size()));
    // No extra field, so the name is followed directly by the content.
    Put16(file, 0);
    file += name + content;

    Put32(central, zip::kCentralSignature);
    // The central record has both a version-made-by and a version-needed field, hence one more
    // leading value than the local header.
    for (uint32_t value : {20u, 20u, 0u, 0u, 0u, 0x21u}) Put16(central, value);
    Put32(central, crc);
    Put32(central, static_cast<uint32_t>(content.size()));
    Put32(central, static_cast<uint32_t>(content.size()));
    // Name length, then zero extra length, comment length, starting disk and internal attributes.
    for (uint32_t value : {static_cast<uint32_t>(name.size()), 0u, 0u, 0u, 0u}) Put16(central, value);
    Put32(central, zip::kAttributeArchive);
    Put32(central, offset);
    central += name;
  }
  const uint32_t central_offset = static_cast<uint32_t>(file.size());
  file += central;
  // End record: disk numbers 0, entry count on this disk and in total, central size and offset,
  // and no comment.
  Put32(file, zip::kEndSignature);
  Put16(file, 0);
  Put16(file, 0);
  Put16(file, static_cast<uint32_t>(entries.size()));
  Put16(file, static_cast<uint32_t>(entries.size()));
  Put32(file, static_cast<uint32_t>(central.size()));
  Put32(file, central_offset);
  Put16(file, 0);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
}

}  // namespace quarnix::qelzip::testing
