#include "script_host/page_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/testing/temp_folder.h"

namespace quarnix::script_host {
namespace {

using quarnix::testing::TempFolder;

class PageCacheTest : public ::testing::Test {
 protected:
  PageCacheTest() {
    folder_.WriteFile("site/page.asp", "<!-- #include file=\"part.inc\" -->A");
    folder_.WriteFile("site/part.inc", "one");
  }

  std::shared_ptr<const CompiledPage> Get() {
    error_.clear();
    return cache_.Get(folder_.Join("site/page.asp"), folder_.Join("site"), &error_);
  }

  // Lets the file system's clock move on, so that the files count as settled.
  static void LetFilesSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }

  TempFolder folder_;
  PageCache cache_;
  std::string error_;
};

TEST_F(PageCacheTest, KeepsASettledPageUntilOneOfItsFilesChanges) {
  LetFilesSettle();
  const auto first = Get();
  ASSERT_TRUE(first) << error_;
  EXPECT_EQ(Get(), first);
  EXPECT_EQ(first->blocks, (std::vector<std::string>{"one", "A"}));

  folder_.WriteFile("site/part.inc", "two");  // the include, rewritten to the same size
  const auto second = Get();
  ASSERT_TRUE(second) << error_;
  EXPECT_EQ(second->blocks, (std::vector<std::string>{"two", "A"}));
}

TEST_F(PageCacheTest, APageChangedJustNowIsNeverServedStale) {
  for (const char* text : {"111", "222", "333"}) {
    folder_.WriteFile("site/part.inc", text);
    const auto page = Get();
    ASSERT_TRUE(page) << error_;
    EXPECT_EQ(page->blocks.front(), text);
  }
}

TEST_F(PageCacheTest, AFailureIsReportedEachTimeAndTheMendedPageCompiled) {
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

}  // namespace
}  // namespace quarnix::script_host
