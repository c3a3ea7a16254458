// A private registry for one test: QUARNIX_REGISTRY points at a file inside the test's folder
// for the life of the object, so that tests never touch a real one.
#pragma once

#include <string>
#include <string_view>

#include "platform/testing/temp_folder.h"

namespace quarnix::testing {

class TestRegistry {
 public:
  // The registry file is folder/name; it is created by the first write.
  explicit TestRegistry(const TempFolder& folder, std::string_view name = "registry.db");
  ~TestRegistry();
  TestRegistry(const TestRegistry&) = delete;
  TestRegistry& operator=(const TestRegistry&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace quarnix::testing
