/*
 * Tracks, per thread, the object context of the page being served: a PageScope installs its own
 * context for its lifetime and puts back the previous one when destroyed, so scopes nest, and
 * GetObjectContext hands out whichever is current. Request answers two server variables by name
 * without case.
 */
#include "platform/request/object_context.h"

#include <filesystem>

#include "platform/text/text.h"

namespace quarnix::platform {
namespace {

thread_local const ObjectContext* current_context = nullptr;

std::string AbsolutePath(std::string_view path) {
  // Empty and absolute paths stay as given; others are joined to the current directory.
  if (path.empty() || path.front() == '/') return std::string(path);
  std::error_code ignored;
  return (std::filesystem::current_path(ignored) / path).string();
}

}  // namespace

std::string Request::ServerVariables(std::string_view name) const {
  if (EqualsNoCase(name, "PATH_TRANSLATED")) return path_translated_;
  if (EqualsNoCase(name, "REMOTE_ADDR")) return remote_addr_;
  return std::string();
}

automation::HRESULT GetObjectContext(const ObjectContext** context) {
  if (context == nullptr) return automation::E_POINTER;
  *context = current_context;
  return current_context != nullptr ? automation::S_OK : automation::CONTEXT_E_NOCONTEXT;
}

PageScope::PageScope(std::string_view page_path, std::string remote_addr)
    : context_(Request(AbsolutePath(page_path), std::move(remote_addr))),
      previous_(current_context) {
  current_context = &context_;
}

PageScope::~PageScope() { current_context = previous_; }

}  // namespace quarnix::platform
