#include "script_host/page_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/testing/temp_folder.h"

namespace quarnix::script_host {
namespace {

using quarnix::testing::TempFolder;

// Run both as a lone caller uses the cache and as the page server does, which has looked at
// the page file just before.
class PageCacheTest : public ::testing::TestWithParam<bool> {
 protected:
  PageCacheTest() {
    folder_.WriteFile("site/page.asp", "<!-- #include file=\"part.inc\" -->A");
    folder_.WriteFile("site/part.inc", "one");
  }

  std::shared_ptr<const CompiledPage> Get() {
    error_.clear();
    const std::string page = folder_.Join("site/page.asp");
    platform::FileVersion version;
    const bool looked = GetParam() && platform::VersionOf(page, &version) == 0;
    return cache_.Get(page, folder_.Join("site"), &error_, looked ? &version : nullptr);
  }

  // Lets the file system's clock move on, so that the files count as settled.
  static void LetFilesSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }

  TempFolder folder_;
  PageCache cache_;
  std::string error_;
};

TEST_P(PageCacheTest, KeepsASettledPageUntilOneOfItsFilesChanges) {
  LetFilesSettle();
  const auto first = Get();
  ASSERT_TRUE(first) << error_;
  EXPECT_EQ(Get(), first);
  EXPECT_EQ(first->blocks, (std::vector<std::string>{"one", "A"}));

  folder_.WriteFile("site/part.inc", "two");  // the include, rewritten to the same size
  const auto second = Get();
  ASSERT_TRUE(second) << error_;
  EXPECT_EQ(second->blocks, (std::vector<std::string>{"two", "A"}));

  LetFilesSettle();
  EXPECT_EQ(Get(), Get());
  folder_.WriteFile("site/page.asp", "<!-- #include file=\"part.inc\" -->B");  // the page itself
  const auto third = Get();
  ASSERT_TRUE(third) << error_;
  EXPECT_EQ(third->blocks, (std::vector<std::string>{"two", "B"}));
}

TEST_P(PageCacheTest, APageChangedJustNowIsNeverServedStale) {
  for (const char* text : {"111", "222", "333"}) {
    folder_.WriteFile("site/part.inc", text);
    const auto page = Get();
    ASSERT_TRUE(page) << error_;
    EXPECT_EQ(page->blocks.front(), text);
  }
}

TEST_P(PageCacheTest, AFailureIsReportedEachTimeAndTheMendedPageCompiled) {
  folder_.WriteFile("site/page.asp", "<% unterminated");
  EXPECT_FALSE(Get());
  EXPECT_NE(error_.find("page.asp:1:"), std::string::npos) << error_;
  EXPECT_FALSE(Get());
  EXPECT_NE(error_.find("page.asp:1:"), std::string::npos) << error_;
  folder_.WriteFile("site/page.asp", "<% var ok; %>B");
  const auto mended = Get();
  ASSERT_TRUE(mended) << error_;
  EXPECT_EQ(mended->blocks, std::vector<std::string>{"B"});
}

INSTANTIATE_TEST_SUITE_P(CallerLookedAtThePage, PageCacheTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Looked" : "DidNotLook"; });

}  // namespace
}  // namespace quarnix::script_host
