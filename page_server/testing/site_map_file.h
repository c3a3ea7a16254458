// Test support: the one map of sites every page-server test serves from, so the server's own
// tests and both front ends' tests route the same hosts and virtual directory.
#pragma once

#include "platform/testing/temp_folder.h"

namespace quarnix::page_server::testing {

// install/WebServer.ini in `folder`: www is the default site, shop is shop.example, and
// install/Admin is the QuarnixAdmin virtual directory. The pages are the caller's.
void WriteSiteMap(const quarnix::testing::TempFolder& folder);

}  // namespace quarnix::page_server::testing
