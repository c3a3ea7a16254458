/*
 * These tests check that GetObjectContext reports no context outside a page, that nested PageScope
 * objects set and restore the page, and that ServerVariables ignores case and returns empty text
 * for variables the request lacks. They also check that a relative page path becomes absolute,
 * that each thread keeps its own page, and that a library loaded at run time sees the host's page.
 */
#include "platform/request/object_context.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/automation/library.h"

namespace quarnix::platform {
namespace {

using automation::CONTEXT_E_NOCONTEXT;
using automation::S_OK;

// PATH_TRANSLATED of this thread's page, or "<none>".
std::string PagePath() {
  // Seeded with a non-null value so that the check below proves GetObjectContext wrote null,
  // rather than leaving the pointer as it was.
  const ObjectContext* context = reinterpret_cast<const ObjectContext*>(1);
  const automation::HRESULT hr = GetObjectContext(&context);
  if (hr == CONTEXT_E_NOCONTEXT && context == nullptr) return "<none>";
  if (hr != S_OK || context == nullptr) return "<broken>";
  return context->GetRequest()->ServerVariables("PATH_TRANSLATED");
}

TEST(ObjectContextTest, NoContextOutsideAnyPage) {
  EXPECT_EQ(PagePath(), "<none>");
  // A null out-pointer is refused with E_POINTER instead of being written through.
  EXPECT_EQ(GetObjectContext(nullptr), automation::E_POINTER);
}

TEST(ObjectContextTest, PageScopeSetsAndClearsTheContext) {
  {
    PageScope page("/srv/sites/shop/index.asp");
    EXPECT_EQ(PagePath(), "/srv/sites/shop/index.asp");
    {
      // The inner scope hides the outer page only while it lives; the next check sees the outer
      // page again.
      PageScope inner("/srv/Admin/act_login.asp");
      EXPECT_EQ(PagePath(), "/srv/Admin/act_login.asp");
    }
    EXPECT_EQ(PagePath(), "/srv/sites/shop/index.asp");
  }
  EXPECT_EQ(PagePath(), "<none>");
}

TEST(ObjectContextTest, ServerVariables) {
  PageScope page("/srv/sites/shop/a b.asp");
  const ObjectContext* context = nullptr;
  ASSERT_EQ(GetObjectContext(&context), S_OK);
  const Request* request = context->GetRequest();
  EXPECT_EQ(request->ServerVariables("path_translated"), "/srv/sites/shop/a b.asp");
  EXPECT_EQ(request->ServerVariables("SCRIPT_NAME"), "");
  EXPECT_EQ(request->ServerVariables(""), "");
  EXPECT_EQ(request->ServerVariables("REMOTE_ADDR"), "");  // no web server ran the page
  // This second scope nests over the first one, so the fresh GetObjectContext call sees the served
  // page and its client address.
  PageScope served("/srv/sites/shop/b.asp", "192.0.2.7");
  ASSERT_EQ(GetObjectContext(&context), S_OK);
  EXPECT_EQ(context->GetRequest()->ServerVariables("Remote_Addr"), "192.0.2.7");
}

TEST(ObjectContextTest, RelativePageIsTakenFromTheCurrentFolder) {
  PageScope page("shop/index.asp");
  // The expected value is built the same way: the current folder joined with the relative path.
  EXPECT_EQ(PagePath(), (std::filesystem::current_path() / "shop/index.asp").string());
}

TEST(ObjectContextTest, EachThreadHasItsOwnPage) {
  PageScope page("/srv/one/page.asp");
  std::string seen_without;
  std::string seen_with;
  // The new thread starts with no page even though this thread has one, and its own scope does not
  // leak back here.
  std::thread other([&] {
    seen_without = PagePath();
    PageScope own("/srv/two/page.asp");
    seen_with = PagePath();
  });
  other.join();
  EXPECT_EQ(seen_without, "<none>");
  EXPECT_EQ(seen_with, "/srv/two/page.asp");
  EXPECT_EQ(PagePath(), "/srv/one/page.asp");
}

TEST(ObjectContextTest, ALoadedComponentSeesTheHostsPage) {
  automation::Library probe(QUARNIX_REQUEST_PROBE);
  ASSERT_TRUE(probe.IsLoaded()) << probe.error();
  const auto probe_path =
      reinterpret_cast<int (*)(char*, int)>(probe.Symbol("ProbePagePath"));
  ASSERT_NE(probe_path, nullptr);
  char buffer[256] = {};
  // With no page running, the probe's own GetObjectContext call fails and it returns -1; after the
  // scope it returns the path's length.
  EXPECT_EQ(probe_path(buffer, sizeof buffer), -1);
  PageScope page("/srv/sites/shop/list.asp");
  ASSERT_GT(probe_path(buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "/srv/sites/shop/list.asp");
}

}  // namespace
}  // namespace quarnix::platform
