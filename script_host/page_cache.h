// Pages compiled once and kept while none of their files changes: each use looks at the page
// and its includes once and compiles the page again only when one of them changed. Used from
// any thread.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_system/file_version.h"
#include "script_host/page_compiler.h"

namespace quarnix::script_host {

class PageCache {
 public:
  // The page compiled as CompilePage compiles it; null, with its error, when it cannot be.
  // `page_version`: the page file's version, when the caller has just looked at it.
  std::shared_ptr<const CompiledPage> Get(const std::string& page_path, const std::string& root,
                                          std::string* error,
                                          const platform::FileVersion* page_version = nullptr);

 private:
  struct Entry {
    std::shared_ptr<const CompiledPage> page;
    std::vector<platform::FileVersion> files;  // of page->files, in that order
  };
  // Pages kept at the most; when there are more, the cache starts again empty.
  static constexpr std::size_t kMaxPages = 2000;

  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const Entry>> entries_;
};

}  // namespace quarnix::script_host
