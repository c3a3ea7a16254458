// A loaded shared library (LoadLibrary/FreeLibrary), closed when the object goes.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::automation {

class Library {
 public:
  // Loads `path` with all its symbols bound now and kept to itself. A path without "/" is a
  // file in the current folder, as for a Windows program given a bare library name.
  explicit Library(std::string_view path);
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  Library(Library&& other) noexcept;
  ~Library();

  bool IsLoaded() const { return handle_ != nullptr; }
  // The loader's message for a failed load.
  const std::string& error() const { return error_; }
  // The exported symbol, or null.
  void* Symbol(const char* name) const;

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace quarnix::automation
