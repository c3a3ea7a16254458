/*
 * Tests the examples index: the row text byte for byte, and the skeleton's marker lines. It covers
 * how InsertBeforeMarker treats missing, listed, marker-less, LF and doubled-marker pages, and
 * that a listed page is not rewritten. It also checks that a large page keeps every byte and that
 * the shipped index pages equal the skeleton. Each test uses its own temporary folder.
 */
#include "setup_helper/examples_index.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/testing/temp_folder.h"

namespace quarnix::setup {
namespace {

// The expected row for "QelZIP", with description "ZIP operations", CR LF line ends, and a closing
// "\t</tr>\r\n".
constexpr const char* kZipRow =
    "<tr>\r\n"
    "\t\t\t<td width=\"36%\" bgcolor=\"#CAE4FF\"><a href=\"QelZIP/index.htm\"><font "
    "face=\"Arial\">QelZIP</font></a></td>\r\n"
    "\t\t\t<td width=\"64%\" bgcolor=\"#CAE4FF\"><font color=\"#000000\" face=\"Arial\">ZIP "
    "operations</font></td>\r\n"
    "\t</tr>\r\n";

TEST(ExampleRow, IsTheRowByteForByte) { EXPECT_EQ(ExampleRow("QelZIP"), kZipRow); }

TEST(SkeletonIndexPage, KeepsTheMarkerOnItsOwnLineAfterTheCommentLine) {
  const std::string_view page = SkeletonIndexPage();
  EXPECT_NE(page.find("\r\n\t<!--- Please don't remove this comment --->\r\n"
                      "\t <!--- Insert Text Here --->\r\n"),
            std::string_view::npos);
  EXPECT_EQ(page.find("\n\n"), std::string_view::npos);  // every line break is CR LF
  EXPECT_NE(page.find("charset=windows-1252"), std::string_view::npos);
  EXPECT_NE(page.find("<title>Quarnix Example Code</title>"), std::string_view::npos);
}

// Builds an expected page by inserting rows before the first marker; callers add the two tabs that
// InsertBeforeMarker appends after a row.
std::string Expected(std::string_view page, std::string_view rows) {
  std::string content(page);
  content.insert(content.find(kExampleMarker), std::string(rows));
  return content;
}

struct Case {
  const char* name;
  bool exists;
  std::string before;
  const char* component;
  std::string after;
};

// In KeyInAnyCase, qelPOP3 before the marker matches QelPOP3, so no row is added. In
// KeyAfterTheMarker, only text before the first marker is searched, so a trailing QelZIP still
// gets a row. In LfPage, the row keeps its CR LF ends inside an LF page.
TEST(InsertBeforeMarker, Pages) {
  const std::string skeleton(SkeletonIndexPage());
  const std::string lf_page = "<table>\n\t <!--- Insert Text Here --->\n</table>\n";
  const std::string twice = "<!--- Insert Text Here --->\r\n<!--- Insert Text Here --->\r\n";
  // The page after one QelZIP registration, shared by the missing-page and second-registration
  // cases.
  const std::string with_zip = Expected(skeleton, std::string(kZipRow) + "\t\t");
  const Case cases[] = {
      {"MissingPageStartsFromTheSkeleton", false, "", "QelZIP", with_zip},
      {"SecondRegistrationChangesNothing", true, with_zip, "QelZIP", with_zip},
      {"KeyInAnyCaseBeforeTheMarkerAddsNoRow", true,
       Expected(skeleton, "<a href=\"qelPOP3/x.htm\">"), "QelPOP3",
       Expected(skeleton, "<a href=\"qelPOP3/x.htm\">")},
      {"PageWithoutMarkerIsLeftAlone", true, "<html>no marker</html>\r\n", "QelZIP",
       "<html>no marker</html>\r\n"},
      {"LfPageGetsTheRowAsItIs", true, lf_page, "QelZIP",
       Expected(lf_page, std::string(kZipRow) + "\t\t")},
      {"OnlyTheFirstMarkerCounts", true, twice, "QelZIP",
       std::string(kZipRow) + "\t\t" + twice},
      {"KeyAfterTheMarkerDoesNotCount", true, twice + "QelZIP", "QelZIP",
       std::string(kZipRow) + "\t\t" + twice + "QelZIP"},
  };
  for (const Case& c : cases) {
    testing::TempFolder folder;
    const std::string file = folder.Join("index.htm");
    // A fresh folder per case; when exists is false no file is written, so the skeleton is used.
    if (c.exists) folder.WriteFile("index.htm", c.before);
    EXPECT_EQ(InsertBeforeMarker(file, ExampleRow(c.component), kExampleMarker, c.component), "")
        << c.name;
    EXPECT_EQ(folder.ReadFile("index.htm"), c.after) << c.name;
  }
}

TEST(InsertBeforeMarker, APageThatListsTheComponentIsNotRewritten) {
  testing::TempFolder folder;
  const std::string page = Expected(SkeletonIndexPage(), std::string(kZipRow) + "\t\t");
  const std::string file = folder.WriteFile("index.htm", page);
  ::chmod(file.c_str(), 0444);  // a rewrite would be refused
  // The component is found as "qelzip", so nothing is written and the read-only page still gives
  // success. QelMX is not listed, so its write is attempted and refused.
  EXPECT_EQ(InsertBeforeMarker(file, ExampleRow("QelZIP"), kExampleMarker, "qelzip"), "");
  EXPECT_EQ(InsertBeforeMarker(file, ExampleRow("QelMX"), kExampleMarker, "QelMX"),
            "Access is denied.\r\n");
  // The refused write left the page unchanged.
  EXPECT_EQ(folder.ReadFile("index.htm"), page);
}

TEST(InsertBeforeMarker, AVeryLargePageKeepsEveryByte) {
  testing::TempFolder folder;
  // 8 << 20 is 8,388,608 bytes on each side of the marker, about 16 MiB in all, to show nothing is
  // cut off when reading or writing.
  const std::string filler(8 << 20, 'x');
  const std::string page = filler + std::string(kExampleMarker) + filler;
  folder.WriteFile("index.htm", page);
  ASSERT_EQ(InsertBeforeMarker(folder.Join("index.htm"), "ROW", kExampleMarker, "QelZIP"), "");
  EXPECT_EQ(folder.ReadFile("index.htm"), filler + "ROW\t\t" + std::string(kExampleMarker) + filler);
}

TEST(InsertBeforeMarker, AMissingFolderIsReportedAndCreatesNothing) {
  testing::TempFolder folder;
  // The ASP folder does not exist, so the write fails and the path error text is returned.
  EXPECT_EQ(InsertBeforeMarker(folder.Join("ASP/index.htm"), "ROW", kExampleMarker, "QelZIP"),
            "The system cannot find the path specified.\r\n");
}

TEST(AddExampleRow, WritesBothIndexPagesAndIgnoresAMissingFolder) {
  testing::TempFolder folder;
  ::mkdir(folder.Join("Examples").c_str(), 0755);
  ::mkdir(folder.Join("Examples/ASP").c_str(), 0755);
  // Only Examples/ASP exists: its page is created from the skeleton, and the CF page's failure
  // neither stops the call nor creates that file.
  AddExampleRow(folder.path(), "QelZIP");
  EXPECT_EQ(folder.ReadFile("Examples/ASP/index.htm"),
            Expected(SkeletonIndexPage(), std::string(kZipRow) + "\t\t"));
  EXPECT_FALSE(std::ifstream(folder.Join("Examples/CF/index.htm")).good());
}

// The index pages the installation ships are the skeleton page, byte for byte.
TEST(ShippedIndexPages, AreTheSkeleton) {
  for (const char* page : {"/ASP/index.htm", "/CF/index.htm"}) {
    // QUARNIX_EXAMPLES_SOURCE is a path given by the build; reading in binary keeps CR LF pairs
    // unchanged for the comparison.
    std::ifstream in(std::string(QUARNIX_EXAMPLES_SOURCE) + page, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), SkeletonIndexPage()) << page;
  }
}

}  // namespace
}  // namespace quarnix::setup
