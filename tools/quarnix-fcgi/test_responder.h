// Test support for the front ends of quarnix-fcgi: the installed responder started on a free
// port of 127.0.0.1 over the sites every front end is checked against, and the shipped
// configurations read from the installation to be moved onto scratch ports.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/testing/server_process.h"
#include "platform/testing/temp_folder.h"

namespace quarnix::tools::testing {

class ResponderTest : public ::testing::Test {
 protected:
  // The sites (page_server/testing/front_end_checks.h) with form.asp, and the responder with
  // 4 workers, a 4096-byte body limit and a 3-second page limit.
  void SetUp() override;

  // A form, a cookie and a query through the front end on 127.0.0.1:`port` reach form.asp.
  static void ExpectFormReachesThePage(int port);
  // An installed file's text, such as "Scripts/nginx-quarnix.conf".
  static std::string ReadInstalled(const std::string& name);
  // Replaces the one `from` in *text, which must be there.
  static void Replace(std::string* text, const std::string& from, const std::string& to);

  quarnix::testing::TempFolder folder_;
  std::unique_ptr<quarnix::testing::ServerProcess> responder_;
  int responder_port_ = 0;
};

}  // namespace quarnix::tools::testing
