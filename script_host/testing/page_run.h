// Test support: pages written into a scratch site and run through RunPage, their response
// caught whole, with how it arrived.
#pragma once

#include <string>
#include <string_view>

#include "platform/testing/temp_folder.h"
#include "script_host/page_runner.h"

namespace quarnix::script_host::testing {

struct PageOutput {
  bool completed = false;
  std::string error;  // after the folder: "page.asp:3: ..."
  std::string body;
  ResponseHead head;
  int head_count = 0;
  int writes = 0;
  std::size_t largest_write = 0;
};

// Writes `text` as site/page.asp in `folder` and runs it with `run` (its page and, when empty,
// its root are filled in).
PageOutput RunPageText(const quarnix::testing::TempFolder& folder, std::string_view text,
                       PageRun run = {});

}  // namespace quarnix::script_host::testing
