#include "script_host/page_cache.h"

#include <chrono>

namespace quarnix::script_host {
namespace {

// Whether every file still has the version it had; the page's own (the first file) may be
// known already.
bool Unchanged(const std::vector<std::string>& paths,
               const std::vector<platform::FileVersion>& versions,
               const platform::FileVersion* page_version) {
  for (std::size_t i = 0; i < paths.size(); ++i) {
    platform::FileVersion now;
    if (i == 0 && page_version != nullptr) {
      now = *page_version;
    } else if (platform::VersionOf(paths[i], &now) != 0) {
      return false;
    }
    if (!(now == versions[i])) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<const CompiledPage> PageCache::Get(const std::string& page_path,
                                                   const std::string& root, std::string* error,
                                                   const platform::FileVersion* page_version) {
  const std::string key = root + '\n' + page_path;
  std::shared_ptr<const Entry> kept;
  {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(key);
    if (found != entries_.end()) kept = found->second;
  }
  if (kept && Unchanged(kept->page->files, kept->files, page_version)) return kept->page;

  const auto compiled_at = std::chrono::system_clock::now();
  auto page = std::make_shared<CompiledPage>();
  if (!CompilePage(page_path, root, page.get(), error)) return nullptr;
  // Kept only when no file changed within a second of the compiling: a later change within
  // the same tick of the file system's clock could otherwise go unseen.
  auto entry = std::make_shared<Entry>(Entry{page, {}});
  for (const std::string& file : page->files) {
    platform::FileVersion version;
    if (platform::VersionOf(file, &version) != 0 ||
        !platform::ChangedWellBefore(version, compiled_at)) {
      return page;
    }
    entry->files.push_back(version);
  }
  std::lock_guard lock(mutex_);
  if (entries_.size() >= kMaxPages) entries_.clear();
  entries_[key] = std::move(entry);
  return page;
}

}  // namespace quarnix::script_host
