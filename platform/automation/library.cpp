#include "platform/automation/library.h"

#include <dlfcn.h>

#include <utility>

namespace quarnix::automation {

Library::Library(std::string_view path) {
  std::string file(path);
  // dlopen would search the library paths for a bare name instead of the current folder.
  if (file.find('/') == std::string::npos) file = "./" + file;
  handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* message = dlerror();
    error_ = message != nullptr ? message : "cannot load " + file;
  }
}

Library::Library(Library&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

Library::~Library() {
  if (handle_ != nullptr) dlclose(handle_);
}

void* Library::Symbol(const char* name) const {
  return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

}  // namespace quarnix::automation
