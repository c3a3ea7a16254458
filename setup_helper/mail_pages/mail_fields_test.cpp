/*
 * Table-driven tests for splitting and joining the mail server list, for parsing and formatting
 * host log fields, and for the change marker. Each table row carries a name that gtest uses as the
 * instance's label. The field tests compare the round trip from stored text to written-back text,
 * so they check how input is normalised rather than the internal flags. The marker test seeds the
 * C library generator so its results can be repeated.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "setup_helper/mail_pages/host_log_fields.h"
#include "setup_helper/mail_pages/mail_server_list.h"
#include "setup_helper/mail_pages/mail_settings.h"

namespace quarnix::setup {
namespace {

struct ServersCase {
  const char* name;
  const char* stored;
  const char* first;
  const char* second;
  const char* others;
  const char* written_back;
};

// first and second are the trimmed parts before the first two semicolons; others is everything
// after the second semicolon with only its outer blanks removed, as "c ; d" and ";" show.
const ServersCase kServersCases[] = {
    {"Empty", "", "", "", "", ""},
    {"One", "mail.example.net", "mail.example.net", "", "", "mail.example.net"},
    {"WithPort", " relay:2525 ", "relay:2525", "", "", "relay:2525"},
    {"Four", "a;b;c;d", "a", "b", "c;d", "a;b;c;d"},
    {"BlanksAroundParts", " a ; b ; c ; d ", "a", "b", "c ; d", "a;b;c ; d"},
    {"LeadingSemicolon", ";b", "", "b", "", "b"},
    {"DoubledSemicolons", "a;;c", "a", "", "c", "a;c"},
    {"OnlySemicolons", ";;;", "", "", ";", ""},
    {"EmptyMiddleOfOthers", "a;b;;d", "a", "b", ";d", "a;b;;d"},
};

class MailServerListTest : public ::testing::TestWithParam<ServersCase> {};

TEST_P(MailServerListTest, SplitsIntoThreeFieldsAndJoinsBack) {
  const ServersCase& c = GetParam();
  const MailServerFields fields = SplitMailServers(c.stored);
  EXPECT_EQ(fields.first, c.first);
  EXPECT_EQ(fields.second, c.second);
  EXPECT_EQ(fields.others, c.others);
  // Joining writes the non-empty fields separated by ";", so an empty first or second field leaves
  // no gap ("a;;c" becomes "a;c"), while semicolons inside others are kept.
  EXPECT_EQ(JoinMailServers(fields), c.written_back);
}

INSTANTIATE_TEST_SUITE_P(Lists, MailServerListTest, ::testing::ValuesIn(kServersCases),
                         [](const auto& info) { return info.param.name; });

TEST(MailServerList, OnlyTheSecondFieldFilledIsWrittenAlone) {
  EXPECT_EQ(JoinMailServers({"", "second", ""}), "second");
  EXPECT_EQ(JoinMailServers({"", "", "third;fourth"}), "third;fourth");
  // Semicolons at the ends of the joined text are dropped: ";;first" comes back as "first".
  EXPECT_EQ(JoinMailServers({";;first", "", ""}), "first");
}

struct FieldsCase {
  const char* name;
  const char* stored;
  const char* ticked;  // the field numbers ticked, as written back
};

// Each row gives the stored text and the list that formatting writes back once it has been parsed.
const FieldsCase kFieldsCases[] = {
    {"All", "0,1,2,3,4,5,6,7,8,9", "0,1,2,3,4,5,6,7,8,9"},
    {"ReversedAndSorted", "9,0", "0,9"},
    {"Blanks", " 3 , 5 ", "3,5"},
    {"Duplicates", "4,4,4", "4"},
    {"AboveNine", "10,12,99,2", "2"},
    {"Negative", "-1,1", "1"},
    {"LeadingZeros", "007,08", "7,8"},
    {"WordCountsAsZero", "sender,6", "0,6"},
    {"DigitsBeforeLetters", "5th", "5"},
    {"EmptyTicksNothing", "", ""},
    {"EmptyItemsAreNoItems", ",,3,,", "3"},
};

class HostLoggingFieldsTest : public ::testing::TestWithParam<FieldsCase> {};

TEST_P(HostLoggingFieldsTest, TicksTheFieldsNumberedZeroToNine) {
  const FieldsCase& c = GetParam();
  EXPECT_EQ(FormatHostLoggingFields(ParseHostLoggingFields(c.stored)), c.ticked);
}

INSTANTIATE_TEST_SUITE_P(Lists, HostLoggingFieldsTest, ::testing::ValuesIn(kFieldsCases),
                         [](const auto& info) { return info.param.name; });

TEST(ChangeMarker, TenLettersUpperAndLowerCaseInTurnFromTheGenerator) {
  // Seeding with 1 fixes the sequence of markers that follows.
  std::srand(1);
  const std::string first_marker = MakeChangeMarker();
  std::set<std::string> markers{first_marker};
  for (int i = 1; i < 50; ++i) {
    const std::string marker = MakeChangeMarker();
    ASSERT_EQ(marker.size(), 10u);
    // Even positions must be upper-case letters and odd positions lower-case, each within the 26
    // letters.
    for (std::size_t at = 0; at < marker.size(); ++at) {
      const char first = at % 2 == 0 ? 'A' : 'a';
      EXPECT_GE(marker[at], first) << marker;
      EXPECT_LT(marker[at], first + 26) << marker;
    }
    markers.insert(marker);
  }
  // All 50 markers in the run must be different.
  EXPECT_EQ(markers.size(), 50u);
  // The same seed gives the same markers: they come from the C library's generator.
  std::srand(1);
  // Reseeding with 1 repeats the first marker, which shows the letters come from rand.
  EXPECT_EQ(MakeChangeMarker(), first_marker);
}

}  // namespace
}  // namespace quarnix::setup
