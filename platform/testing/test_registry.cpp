/*
 * Points QUARNIX_REGISTRY at folder/name, replacing any value already set, and removes the
 * variable in the destructor.
 */
#include "platform/testing/test_registry.h"

#include <stdlib.h>

namespace quarnix::testing {

TestRegistry::TestRegistry(const TempFolder& folder, std::string_view name)
    : path_(folder.Join(name)) {
  setenv("QUARNIX_REGISTRY", path_.c_str(), 1);
}

TestRegistry::~TestRegistry() { unsetenv("QUARNIX_REGISTRY"); }

}  // namespace quarnix::testing
