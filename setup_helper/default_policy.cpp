/*
 * Registers a component in the installation's default policy. It creates the component's registry
 * key under the vendor key, then writes Admin.ini in a fixed order: Installed and Default list
 * entries, the full method list if one is known, DefaultMethods=All, and the version read from the
 * component's library. It then sets Updates and NewComponents from the earlier values. Each write
 * goes through WriteChecked. The first failure returns its message and stops every later step, so
 * a partial failure leaves the earlier writes in place. "" means every step succeeded.
 */
#include "setup_helper/default_policy.h"

#include "platform/text/text.h"
#include "platform/version_info/file_version.h"
#include "shared/ini_store.h"
#include "shared/vendor_key.h"
#include "shared/write_checked.h"

namespace quarnix::setup {
namespace {

struct MethodList {
  const char* component;
  const char* methods;
};

// Fixed texts, written unchanged: QelZIP's has a blank before the comma after "List".
constexpr MethodList kMethodLists[] = {
    {"QelIMAP4",
     "All, Append, Capability, Check, Close, Copy, Create, Delete, DeleteMessages, Download, "
     "DownloadAs, Examine, Expunge, Fetch, List, Lsub, Rename, RFC822, Search, Select, Status, "
     "Store, Subscribe, UIDCopy, UIDDeleteMessages, UIDFetch, UIDSearch, UIDStore, Unsubscribe"},
    {"QelSMTP", "All, SendMail, SendQMail, Upload, UploadAs"},
    {"QelDirectory", "All, Create, Delete, List, Rename"},
    {"QelRegistry", "All, Delete, Get, GetAll, Set"},
    {"QelDSN", "All, Add, Configure, Remove"},
    {"QelFile",
     "All, Append, Copy, Delete, Download, DownloadAs, Move, Read, Rename, Upload, UploadAs, "
     "Write"},
    {"QelHTTP", "All, Get, Post"},
    {"QelPOP3", "All, Delete, Download, DownloadAs, GetAll, GetHeaderOnly, Status"},
    {"QelLDAP", "All, Add, Delete, Modify, ModifyDN, Query"},
    {"QelZIP", "All, Delete, Extract, List , UnZip, Zip"},
    {"QelGraphGenerator", "All, Non Series Graphs, Series Graphs"},
    {"QelMX", "All, Lookup, MXRecords, VerifySMTP"},
};

// Used when the library's file version cannot be read, for example when the .so is missing.
constexpr const char* kFallbackVersion = "1.0";

std::string Write(const std::string& file, std::string_view section, std::string_view key,
                  std::string_view value) {
  // Every Admin.ini write goes through this helper, so failures all carry the installer's wording.
  // Its result is "" on success.
  return shared::WriteChecked(file, section, key, value, 0, shared::CheckedWriteWording::kInstaller);
}

// The old value is read first so that ListAdd adds the component to the existing list instead of
// replacing it.
std::string AddToList(const std::string& file, std::string_view list, std::string_view component) {
  const std::string old_value = shared::IniStore::GetValue(file, "Settings", list);
  return Write(file, "Settings", list, shared::IniStore::ListAdd(old_value, component));
}

}  // namespace

// The lookup ignores case, so "qelzip" finds QelZIP's list. An unknown component gets nullptr, and
// WriteDefaultPolicy then writes no AllMethods line.
const char* MethodListOf(std::string_view component) {
  for (const MethodList& entry : kMethodLists) {
    if (platform::EqualsNoCase(entry.component, component)) return entry.methods;
  }
  return nullptr;
}

std::string ComponentLibraryPath(std::string_view installation_folder,
                                 std::string_view component) {
  return std::string(installation_folder) + "/DLLs/" + std::string(component) + ".so";
}

std::string ComponentVersion(std::string_view installation_folder, std::string_view component) {
  std::string version;
  if (!platform::ReadFileVersion(ComponentLibraryPath(installation_folder, component), &version)) {
    return kFallbackVersion;
  }
  return version;
}

std::string WriteDefaultPolicy(std::string_view installation_folder, std::string_view component) {
  const std::string file = std::string(installation_folder) + "/Admin.ini";
  const std::string key = std::string(shared::kVendorKey) + "\\" + std::string(component);
  // The registry key is created first. If that fails, Admin.ini is left untouched.
  if (std::string result = shared::RegistryStore::CreateKey(shared::kVendorRoot, key);
      !result.empty()) {
    return result;
  }
  if (std::string result = AddToList(file, "Installed", component); !result.empty()) return result;
  if (std::string result = AddToList(file, "Default", component); !result.empty()) return result;
  if (const char* methods = MethodListOf(component)) {
    if (std::string result = Write(file, "AllMethods", component, methods); !result.empty()) {
      return result;
    }
  }
  if (std::string result = Write(file, "DefaultMethods", component, "All"); !result.empty()) {
    return result;
  }
  // The old version is read before the new one is written, so the comparison below sees the
  // earlier install.
  const std::string version = ComponentVersion(installation_folder, component);
  const std::string old_version = shared::IniStore::GetValue(file, "Versions", component);
  if (std::string result = Write(file, "Versions", component, version); !result.empty()) {
    return result;
  }
  // Text order, not numbers: 1.10 is lower than 1.9, and "" lower than any version.
  if (platform::CompareNoCase(old_version, version) < 0) {
    if (std::string result = Write(file, "Updates", component, ""); !result.empty()) return result;
  }
  // NewComponents is rewritten as empty only when it holds a value. An absent or already empty
  // entry stays as it is.
  if (!shared::IniStore::GetValue(file, "NewComponents", component).empty()) {
    if (std::string result = Write(file, "NewComponents", component, ""); !result.empty()) {
      return result;
    }
  }
  return "";
}

}  // namespace quarnix::setup
