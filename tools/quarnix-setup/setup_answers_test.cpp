/*
 * Checks ReadAnswerFile on small answer files written into a temporary folder. The tests cover
 * defaults that survive missing keys, every Setup key being read, and the two mail-service modes.
 * A table of files then checks that each one is refused with a message holding a given part.
 */
#include "tools/quarnix-setup/setup_answers.h"

#include <gtest/gtest.h>

#include "platform/testing/temp_folder.h"

namespace quarnix::tools {
namespace {

TEST(ReadAnswerFile, MissingKeysKeepTheirDefaults) {
  testing::TempFolder folder;
  // CRLF line endings, plus an installation_path preset by the test, show that a key absent from
  // the file leaves whatever the caller put there.
  const std::string file = folder.WriteFile("answers.ini", "[Setup]\r\nAdminPages=1\r\n");
  SetupAnswers answers;
  answers.installation_path = "/opt/quarnix";
  ASSERT_EQ(ReadAnswerFile(file, AnswerUse::kUnattended, &answers), "");
  EXPECT_EQ(answers.installation_path, "/opt/quarnix");
  EXPECT_EQ(answers.admin_pages, 1);
  EXPECT_EQ(answers.admin_name, "QuarnixAdmin");
  EXPECT_EQ(answers.examples_name, "QuarnixExamples");
  EXPECT_EQ(answers.applications_folder, "/usr/share/applications");
  EXPECT_FALSE(answers.password_file.has_value());
  EXPECT_EQ(answers.enable_sentrel, "1");
}

TEST(ReadAnswerFile, EveryKeyIsRead) {
  testing::TempFolder folder;
  // The section is spelled [setup] to show that names match ignoring case; Examples= shows that an
  // empty value is accepted, and UpdateInformation= 7 comes back as 7.
  const std::string file = folder.WriteFile(
      "answers.ini",
      "[setup]\nInstallationPath=/srv/q\nAdminPasswordFile=/root/pw\nAdminPages=0\n"
      "Admin=A\nExamples=\nApplicationsFolder=/tmp/apps\nEnableSentrel=0\n"
      "UpdateInformation= 7 \nNewInformation=0\n");
  SetupAnswers answers;
  ASSERT_EQ(ReadAnswerFile(file, AnswerUse::kUnattended, &answers), "");
  EXPECT_EQ(answers.installation_path, "/srv/q");
  EXPECT_EQ(answers.password_file.value_or(""), "/root/pw");
  EXPECT_EQ(answers.admin_name, "A");
  EXPECT_EQ(answers.examples_name, "");
  EXPECT_EQ(answers.applications_folder, "/tmp/apps");
  EXPECT_EQ(answers.enable_sentrel, "0");
  EXPECT_EQ(answers.update_information, "7");
}

TEST(ReadAnswerFile, TakesTheMailServiceSettingsUnderTheirValueNames) {
  testing::TempFolder folder;
  SetupAnswers answers;
  // Lower-case mailroot with spaces round the equals sign still sets simple mode.
  ASSERT_EQ(ReadAnswerFile(folder.WriteFile("simple.ini", "[QelSMTP]\nmailroot = /srv/mail\n"),
                           AnswerUse::kUnattended, &answers),
            "");
  EXPECT_EQ(answers.mail.mail_root, "/srv/mail");
  EXPECT_TRUE(answers.mail.values.empty());

  SetupAnswers advanced;
  // mailtimer=abc comes first, so MailTimer=7 is dropped as a repeat; abc passes because MailTimer
  // has no choice list.
  ASSERT_EQ(ReadAnswerFile(folder.WriteFile("advanced.ini",
                                            "[QelSMTP]\nmailtimer=abc\nDNSLookup=0\nMailTimer=7\n"
                                            "MailServersInfo=a;b;c\n"),
                           AnswerUse::kUnattended, &advanced),
            "");
  EXPECT_FALSE(advanced.mail.mail_root);
  // The names as the suite spells them, the first of a key counting; the pages judge the rest.
  EXPECT_EQ(advanced.mail.values,
            (std::vector<std::pair<std::string, std::string>>{
                {"MailTimer", "abc"}, {"DNSLookup", "0"}, {"MailServersInfo", "a;b;c"}}));
}

TEST(ReadAnswerFile, RefusesWhatNobodyWouldRead) {
  struct Case {
    const char* name;
    const char* content;
    AnswerUse use;
    const char* message_part;
  };
  // Each case names its file, its text, the use and a part its message must hold;
  // LoggingTypeLetter uses o, which appears in "0, 1 or 2" and so is caught only by the digit
  // test.
  const Case cases[] = {
      {"UnknownKey", "[Setup]\nAdminPassword=secret\n", AnswerUse::kUnattended,
       "Unknown key \"AdminPassword\" in section Setup"},
      {"UnknownSection", "[Install]\nAdmin=x\n", AnswerUse::kUnattended, "Unknown section Install"},
      {"ChangeMarkerIsNoAnswer", "[QelSMTP]\nMailFlag=ABCDEFGHIJ\n", AnswerUse::kUnattended,
       "Unknown key \"MailFlag\" in section QelSMTP"},
      {"DeliveryModeNotABoolean", "[QelSMTP]\nDNSLookup=2\n", AnswerUse::kUnattended,
       "key \"DNSLookup\" in section QelSMTP of"},
      {"FallbackWord", "[QelSMTP]\nFinallyDD=yes\n", AnswerUse::kUnattended, "must be 0 or 1"},
      {"LoggingTypeOutOfList", "[QelSMTP]\nHostLogging=3\n", AnswerUse::kUnattended,
       "must be 0, 1 or 2"},
      {"LoggingTypeLetter", "[QelSMTP]\nHostLogging=o\n", AnswerUse::kUnattended,
       "must be 0, 1 or 2"},
      {"SimpleAndAdvancedAtOnce", "[QelSMTP]\nMailRoot=/srv/mail\nMailTimer=5\n",
       AnswerUse::kUnattended, "give one or the other"},
      {"MailServiceWithTheWizard", "[QelSMTP]\nMailRoot=/srv/mail\n", AnswerUse::kWizard,
       "pages ask for the key \"MailRoot\""},
      {"AdminPagesNotABoolean", "[Setup]\nAdminPages=yes\n", AnswerUse::kUnattended,
       "must be 0 or 1"},
      {"SwitchNotANumber", "[Setup]\nEnableSentrel=on\n", AnswerUse::kUnattended,
       "must be a number from 0 to 4294967295"},
      {"PageKeyWithTheWizard", "[Setup]\nAdmin=x\n", AnswerUse::kWizard, "pages ask for the key"},
  };
  testing::TempFolder folder;
  for (const Case& c : cases) {
    // Each case gets its own file and a fresh SetupAnswers, so no case sees another's values.
    const std::string file = folder.WriteFile(std::string(c.name) + ".ini", c.content);
    SetupAnswers answers;
    const std::string message = ReadAnswerFile(file, c.use, &answers);
    // Only a substring is checked; on failure the case name and the whole message are printed.
    EXPECT_NE(message.find(c.message_part), std::string::npos) << c.name << ": " << message;
  }
  SetupAnswers answers;
  // A file that does not exist gives a non-empty message before any section is read.
  EXPECT_NE(ReadAnswerFile(folder.Join("missing.ini"), AnswerUse::kUnattended, &answers), "");
}

}  // namespace
}  // namespace quarnix::tools
