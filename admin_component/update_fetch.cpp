#include "admin_component/update_fetch.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/automation/module.h"
#include "platform/http/http_client.h"
#include "platform/http/http_url.h"
#include "platform/http/local_address.h"
#include "platform/text/text.h"
#include "sentrel/policy_file.h"
#include "shared/registry_store.h"
#include "shared/vendor_key.h"

namespace quarnix::admin {
namespace {

using shared::IniStore;
using shared::RegistryStore;

constexpr std::string_view kSeparator = "&amp;";  // "&AMP;" folded

// Whether the one worker runs, for StartUpdateFetch and WaitForUpdateFetches.
std::mutex worker_mutex;
std::condition_variable worker_done;
bool worker_running = false;

std::string ReadVendorString(std::string_view value_name) {
  std::string text;
  if (!RegistryStore::ReadString(shared::kVendorRoot, shared::kVendorKey, value_name, &text)) return "";
  return text;
}

// A REG_DWORD switch; false when it cannot be read.
bool ReadSwitch(std::string_view value_name, bool* on) {
  std::string text;
  if (!RegistryStore::ReadDword(shared::kVendorRoot, shared::kVendorKey, value_name, &text)) return false;
  *on = (std::strtoul(text.c_str(), nullptr, 10) & 0xFFFF) == 1;
  return true;
}

// A REG_DWORD limit; the default when it is missing or 0.
std::size_t ReadLimit(std::string_view value_name, std::size_t default_limit) {
  std::string text;
  if (!RegistryStore::ReadDword(shared::kVendorRoot, shared::kVendorKey, value_name, &text)) {
    return default_limit;
  }
  const unsigned long limit = std::strtoul(text.c_str(), nullptr, 10);
  return limit == 0 ? default_limit : limit;
}

// The items between separators found in any letter case, each trimmed; a separator at the very
// end adds none.
shared::TextList CutItems(std::string_view response) {
  const std::string folded = platform::FoldAscii(response);  // same length, letters folded
  shared::TextList items;
  std::size_t start = 0;
  for (std::size_t at = folded.find(kSeparator); at != std::string::npos;
       at = folded.find(kSeparator, start)) {
    items.push_back(IniStore::TrimText(response.substr(start, at - start)));
    start = at + kSeparator.size();
  }
  if (start < response.size()) items.push_back(IniStore::TrimText(response.substr(start)));
  return items;
}

}  // namespace

std::string UpdateQuery(std::string_view address, const shared::TextList& version_lines) {
  std::string query = "ip=" + std::string(address);
  for (const std::string& line : version_lines) query += "&" + line;
  return query + "&QelQuarnixBox=1.0";
}

void FileUpdateNotices(std::string_view answer) {
  const std::string response = IniStore::TrimText(answer);
  if (platform::FoldAscii(response).find("error") != std::string::npos) return;
  std::string admin_ini;
  if (!sentrel::LocatePolicyFile(sentrel::kAdminIni, &admin_ini)) return;
  const shared::TextList items = CutItems(response);
  const shared::TextList keys = IniStore::KeysOf(items);
  const shared::TextList values = IniStore::ValuesOf(items);
  const std::string installed = IniStore::GetValue(admin_ini, "Settings", "Installed");
  bool keep_updates = false;
  bool keep_new = false;
  if (!ReadSwitch(shared::kUpdateInformation, &keep_updates) ||
      !ReadSwitch(shared::kNewInformation, &keep_new)) {
    return;
  }
  const std::size_t limit = ReadLimit(shared::kUpdateNoticeLimit, kDefaultUpdateNoticeLimit);
  std::vector<IniStore::Entry> notices;
  for (std::size_t i = 0; i < keys.size() && notices.size() < limit; ++i) {
    const bool is_installed = IniStore::CommaListContains(installed, keys[i]);
    if (!(is_installed ? keep_updates : keep_new)) continue;
    notices.push_back({is_installed ? "Updates" : "NewComponents", keys[i], values[i]});
  }
  if (!notices.empty()) IniStore::SetValues(admin_ini, notices);
}

void RunUpdateFetch(std::chrono::milliseconds time_limit) {
  const auto started = std::chrono::steady_clock::now();
  const std::string server = ReadVendorString(shared::kUpdateServer);
  if (IniStore::TrimText(server).empty()) return;

  shared::TextList version_lines;
  if (std::string admin_ini; sentrel::LocatePolicyFile(sentrel::kAdminIni, &admin_ini)) {
    version_lines = IniStore::GetSectionLines(admin_ini, "Versions");
  }
  platform::HttpRequest request;
  if (!platform::BuildHttpUrl(server, kUpdatePath,
                              UpdateQuery(platform::LocalIpv4Address(), version_lines),
                              &request.url)) {
    return;
  }
  request.agent = "HTTP";
  request.headers = {"Content-Type: application/x-www-form-urlencoded"};
  request.body = "\r\n";
  request.body_limit = ReadLimit(shared::kUpdateResponseLimit, kDefaultUpdateResponseLimit);
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);
  if (spent >= time_limit) return;
  request.time_limit = time_limit - spent;

  platform::HttpResponse response;
  if (platform::HttpPost(request, &response) != 0 || response.status != 200) return;
  FileUpdateNotices(response.body);
}

bool StartUpdateFetch(std::chrono::milliseconds time_limit) {
  // Without an update server the worker would end at once: a login then costs no thread, and
  // the thread's own registry connection, at all.
  if (IniStore::TrimText(ReadVendorString(shared::kUpdateServer)).empty()) return false;
  {
    std::lock_guard lock(worker_mutex);
    if (worker_running) return false;
    worker_running = true;
  }
  // Locked before the thread exists, so that no moment shows the library unused.
  automation::ModuleLock();
  // The module is unlocked before the worker counts as finished, so that whoever waited for the
  // worker finds the library unused.
  const auto finished = [] {
    automation::ModuleUnlock();
    {
      std::lock_guard lock(worker_mutex);
      worker_running = false;
    }
    worker_done.notify_all();
  };
  try {
    std::thread([time_limit, finished] {
      RunUpdateFetch(time_limit);
      finished();
    }).detach();
  } catch (const std::system_error&) {
    finished();  // no thread to be had: the fetch is skipped, as any failure of it would be
    return false;
  }
  return true;
}

bool WaitForUpdateFetches(std::chrono::milliseconds bound) {
  std::unique_lock lock(worker_mutex);
  return worker_done.wait_for(lock, bound, [] { return !worker_running; });
}

}  // namespace quarnix::admin
