// quarnix-setup --unattended end to end: a copy of the installed suite in a scratch folder, its
// own registry file and applications folder, the real programs run as an administrator would.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>

#include "platform/process/run_program.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/test_registry.h"
#include "shared/ini_store.h"
#include "shared/registry_store.h"
#include "shared/secret_cipher.h"
#include "shared/vendor_key.h"

namespace quarnix::tools {
namespace {

using shared::RegistryStore;

// Each test gets a scratch folder, a test registry kept in it and a fresh copy of the installed
// suite under install, so runs work on their own registry and files.
class QuarnixSetupTest : public ::testing::Test {
 protected:
  QuarnixSetupTest() : install_(scratch_.Join("install")) {
    // Copies the whole tree recursively, with symbolic links kept as links.
    std::filesystem::copy(QUARNIX_TEST_INSTALL_DIR, install_,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::copy_symlinks);
    // Removes the three INI files the installation writes, so every run starts without them and
    // the first test can check that an empty WebSite.ini is created.
    for (const char* file : {"Admin.ini", "WebSite.ini", "WebServer.ini"}) {
      std::filesystem::remove(install_ + "/" + file);
    }
    // The trailing newline is not part of the password: the tests expect "s3cret-pass" to be
    // stored.
    scratch_.WriteFile("password", "s3cret-pass\n");
  }

  // A [Setup] section with the password file and applications folder; extra follows and may add
  // keys or open further sections such as [QelSMTP].
  std::string AnswerText(const std::string& extra) const {
    return "[Setup]\nAdminPasswordFile=" + scratch_.Join("password") + "\nApplicationsFolder=" +
           scratch_.Join("applications") + "\n" + extra;
  }
  std::string Answers(const std::string& extra) const {
    return scratch_.WriteFile("answers.ini", AnswerText(extra));
  }
  // Runs the installed copy's quarnix-setup; the exit status, with its output in *output.
  int Setup(const std::string& arguments, std::string* output, const char* input = nullptr) {
    // The program path is quoted so a scratch path with blanks still runs.
    std::string command = "\"" + install_ + "/bin/quarnix-setup\" " + arguments;
    if (input != nullptr) {
      // Feeds input through printf inside single quotes, so an escaped \n in it becomes a real
      // newline on the program's standard input.
      command = "sh -c \"printf '" + std::string(input) + "' | " + command + "\"";
    }
    int status = -1;
    output->clear();
    // The test fails when RunProgram itself returns nonzero; the program's exit status comes back
    // through status.
    EXPECT_EQ(platform::RunProgram(command, output, &status), 0);
    return status;
  }
  // Returns "(missing)" for an absent value, so tests compare absence as text; DWORDs come back as
  // decimal text.
  std::string Vendor(std::string_view name, bool dword = false) const {
    std::string text;
    const bool read = dword ? RegistryStore::ReadDword(shared::kVendorRoot, shared::kVendorKey,
                                                       name, &text)
                            : RegistryStore::ReadString(shared::kVendorRoot, shared::kVendorKey,
                                                        name, &text);
    return read ? text : "(missing)";
  }
  // Every file the installation writes, and the whole registry, as one text.
  std::string Snapshot() const {
    std::string all;
    for (const char* file : {"Admin.ini", "WebSite.ini", "WebServer.ini",
                             "Examples/ASP/index.htm", "Examples/CF/index.htm"}) {
      all += std::string("== ") + file + "\n" + scratch_.ReadFile(std::string("install/") + file);
    }
    // Every file in the Quarnix applications folder, the start-menu entries, joins the snapshot.
    for (const auto& entry :
         std::filesystem::directory_iterator(scratch_.Join("applications/Quarnix"))) {
      all += "== " + entry.path().filename().string() + "\n" +
             scratch_.ReadFile("applications/Quarnix/" + entry.path().filename().string());
    }
    std::string output;
    int status = -1;
    // Exports both roots through the copy's own quarnix-reg, so the snapshot sees the test
    // registry.
    platform::RunProgram("\"" + install_ + "/bin/quarnix-reg\" export HKEY_LOCAL_MACHINE \"" +
                             scratch_.Join("hklm.reg") + "\"",
                         &output, &status);
    platform::RunProgram("\"" + install_ + "/bin/quarnix-reg\" export HKEY_CLASSES_ROOT \"" +
                             scratch_.Join("hkcr.reg") + "\"",
                         &output, &status);
    // The mail service's change markers are new every time the settings are stored.
    std::string registry;
    std::istringstream lines(scratch_.ReadFile("hklm.reg") + scratch_.ReadFile("hkcr.reg"));
    for (std::string line; std::getline(lines, line);) {
      // rfind at position 0 is a prefix test: only lines that start with those value names are
      // dropped.
      if (line.rfind("\"MailFlag\"=", 0) == 0 || line.rfind("\"HostFlag\"=", 0) == 0) continue;
      registry += line + "\n";
    }
    return all + registry;
  }
  // Registry, installation folder (every path, with each file's content) and applications
  // folder as one text: what a run that writes nothing leaves as it was.
  std::string Everything() const {
    std::string all;
    for (const std::string& root : {install_, scratch_.Join("applications")}) {
      if (!std::filesystem::exists(root)) continue;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        all += entry.path().string() + "\n";
        // Files of 64 KiB or more are listed by path only; smaller ones also add their content.
        if (entry.is_regular_file() && entry.file_size() < 65536) {
          // ReadFile takes paths below the scratch folder, so the scratch prefix and its separator
          // are cut off.
          all += scratch_.ReadFile(entry.path().string().substr(scratch_.path().size() + 1));
        }
      }
    }
    std::string output;
    int status = -1;
    for (const char* root : {"HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT"}) {
      // Removing root.reg first keeps a failed export from leaving the previous root's text to be
      // read again.
      std::filesystem::remove(scratch_.Join("root.reg"));
      platform::RunProgram("\"" + install_ + "/bin/quarnix-reg\" export " + root + " \"" +
                               scratch_.Join("root.reg") + "\"",
                           &output, &status);
      all += scratch_.ReadFile("root.reg");
    }
    return all;
  }
  // A mail-service setting as stored: texts as they are, numbers in decimal.
  std::string Mail(std::string_view name) const {
    std::string text;
    // Strings are tried first; any other value is read as a DWORD through Vendor.
    if (RegistryStore::ReadString(shared::kVendorRoot, shared::kVendorKey, name, &text)) return text;
    return Vendor(name, true);
  }

  // Members are built in declaration order, and registry_ and install_ both need scratch_ to exist
  // first.
  testing::TempFolder scratch_;
  testing::TestRegistry registry_{scratch_};
  std::string install_;
};

TEST_F(QuarnixSetupTest, UnattendedTwiceLeavesTheSameInstallation) {
  const std::string answers = Answers("AdminPages=1\nUpdateInformation=0\n");
  std::string output;
  // Runs the copy unattended with administration pages on and update information off.
  ASSERT_EQ(Setup("--unattended \"" + answers + "\"", &output), 0) << output;
  EXPECT_NE(output.find("Quarnix is installed in " + install_), std::string::npos) << output;

  EXPECT_EQ(Vendor(shared::kInstallationPath), install_);
  EXPECT_EQ(Vendor(shared::kVirtualDirectory, true), "1");
  EXPECT_EQ(Vendor(shared::kAdmin), "QuarnixAdmin");
  EXPECT_EQ(Vendor(shared::kExamples), "QuarnixExamples");
  EXPECT_EQ(Vendor(shared::kEnableSentrel, true), "1");
  EXPECT_EQ(Vendor(shared::kUpdateInformation, true), "0");
  EXPECT_EQ(Vendor(shared::kNewInformation, true), "1");
  std::string password;
  ASSERT_TRUE(RegistryStore::ReadBinary(shared::kVendorRoot, shared::kVendorKey,
                                        shared::kLoginPassword, &password));
  // Decrypt works in place and returns "" on success, so password then holds the plain text.
  ASSERT_EQ(shared::SecretCipher::Decrypt(shared::SecretProfile::AdminPasswordKey, &password), "");
  EXPECT_EQ(password, "s3cret-pass");
  std::string text;
  // The ZIP component's class entry shows its library was registered.
  EXPECT_TRUE(RegistryStore::ReadString(shared::HKEY_CLASSES_ROOT, "QelZIP.ZIP\\CLSID", "", &text));
  EXPECT_TRUE(RegistryStore::ReadString(shared::kVendorRoot, shared::kUninstallKey,
                                        "InstallLocation", &text));
  EXPECT_EQ(text, install_);
  // The shell-folder value points at the applications folder the answers gave.
  EXPECT_TRUE(RegistryStore::ReadString(shared::kVendorRoot, shared::kShellFoldersKey,
                                        shared::kCommonPrograms, &text));
  EXPECT_EQ(text, scratch_.Join("applications"));

  const std::string admin_ini = install_ + "/Admin.ini";
  // Admin.ini records QelZIP as installed, with its methods and version.
  EXPECT_EQ(shared::IniStore::GetValue(admin_ini, "Settings", "Installed"), "QelZIP");
  EXPECT_EQ(shared::IniStore::GetValue(admin_ini, "AllMethods", "QelZIP"),
            "All, Delete, Extract, List , UnZip, Zip");
  EXPECT_EQ(shared::IniStore::GetValue(admin_ini, "Versions", "QelZIP"), "1.0");
  // WebSite.ini did not exist, so the run creates it empty.
  EXPECT_EQ(scratch_.ReadFile("install/WebSite.ini"), "");
  EXPECT_EQ(shared::IniStore::GetValue(install_ + "/WebServer.ini", "VirtualDirectories",
                                       "QuarnixAdmin"),
            install_ + "/Admin");
  // The ASP examples page contains the path QelZIP/index.htm.
  EXPECT_NE(scratch_.ReadFile("install/Examples/ASP/index.htm").find("QelZIP/index.htm"),
            std::string::npos);

  // A second run with the same answers must leave every file and registry value as the first did,
  // change markers aside.
  const std::string first = Snapshot();
  ASSERT_EQ(Setup("--unattended \"" + answers + "\"", &output), 0) << output;
  EXPECT_EQ(Snapshot(), first);
}

// With no [QelSMTP] section the mail settings take their defaults below the installation folder.
TEST_F(QuarnixSetupTest, WithoutMailSettingsTheMailServiceLivesBelowTheInstallation) {
  std::string output;
  ASSERT_EQ(Setup("--unattended \"" + Answers("") + "\"", &output), 0) << output;
  EXPECT_EQ(Mail(shared::kMailPath), install_ + "/QelSMTP/Spool");
  EXPECT_EQ(Mail(shared::kMailLog), install_ + "/QelSMTP/Log");
  EXPECT_TRUE(std::filesystem::is_directory(install_ + "/QelSMTP/RecycleBin"));
  EXPECT_EQ(Mail(shared::kMailThreads), "40");
  EXPECT_EQ(Mail(shared::kHostLoggingFields), "0,1,2,3,4,5,6,7,8,9");
  // MailFlag changes on every store, so only its length is checked.
  EXPECT_EQ(Mail(shared::kMailFlag).size(), 10u);
}

// A MailRoot with a trailing slash still gives single-slash paths: mail/ becomes
// mail/QelSMTP/Spool.
TEST_F(QuarnixSetupTest, MailRootGivesSimpleMode) {
  std::string output;
  ASSERT_EQ(Setup("--unattended \"" +
                      Answers("[QelSMTP]\nMailRoot=" + scratch_.Join("mail") + "/\n") + "\"",
                  &output),
            0)
      << output;
  EXPECT_EQ(Mail(shared::kMailPath), scratch_.Join("mail/QelSMTP/Spool"));
  EXPECT_EQ(Mail(shared::kMailRecycleBin), scratch_.Join("mail/QelSMTP/RecycleBin"));
  EXPECT_EQ(Mail(shared::kDnsTimeout), "1");
  std::string user;
  EXPECT_FALSE(RegistryStore::ReadBinary(shared::kVendorRoot, shared::kVendorKey, shared::kUserName,
                                         &user));  // the encryption of "", an empty value
}

// Given values go through their pages; empty ones are stored empty, and left-out ones keep the
// page defaults.
TEST_F(QuarnixSetupTest, AdvancedValuesGoThroughTheirPagesAndTheRestKeepTheirDefaults) {
  const std::string mail = "[QelSMTP]\nMailPath=" + scratch_.Join("spool") +
                           "\nMailRecycleBin=\nMailLog=\nUserName=mailer\nPassword=pa ss\n"
                           "MailThreads=12\nHostLogging=2\nDNSLookup=0\nFinallyDD=0\n"
                           "MailServersInfo= a ; b ; c;d \nHostLoggingFields=9,0\n"
                           "DeleteHostLog=0\nDeleteHostLogDays=30\n";
  std::string output;
  ASSERT_EQ(Setup("--unattended \"" + Answers(mail) + "\"", &output), 0) << output;
  EXPECT_EQ(Mail(shared::kMailPath), scratch_.Join("spool"));
  EXPECT_TRUE(std::filesystem::is_directory(scratch_.Join("spool")));
  EXPECT_EQ(Mail(shared::kMailRecycleBin), "");
  EXPECT_EQ(Mail(shared::kMailRetries), "1");  // left out: the page's default
  EXPECT_EQ(Mail(shared::kMailTimer), "5");
  EXPECT_EQ(Mail(shared::kMailThreads), "12");
  EXPECT_EQ(Mail(shared::kHostLogging), "2");
  EXPECT_EQ(Mail(shared::kDnsLookup), "0");
  EXPECT_EQ(Mail(shared::kFinallyDd), "0");
  EXPECT_EQ(Mail(shared::kDnsTimeout), "1");
  // Blanks around each server are dropped: " a ; b ; c;d " is stored as "a;b;c;d".
  EXPECT_EQ(Mail(shared::kMailServersInfo), "a;b;c;d");
  // The fields come back in index order: "9,0" is stored as "0,9".
  EXPECT_EQ(Mail(shared::kHostLoggingFields), "0,9");
  EXPECT_EQ(Mail(shared::kDeleteHostLog), "0");
  EXPECT_EQ(Mail(shared::kDeleteHostLogDays), "30");
  for (const auto& [name, plain] : {std::pair{shared::kUserName, "mailer"},
                                    std::pair{shared::kPassword, "pa ss"}}) {
    std::string stored;
    ASSERT_TRUE(RegistryStore::ReadBinary(shared::kVendorRoot, shared::kVendorKey, name, &stored));
    // The credentials are stored encrypted and decrypt with the network-credential profile to the
    // given text.
    EXPECT_NE(stored, plain);
    ASSERT_EQ(shared::SecretCipher::Decrypt(shared::SecretProfile::NetworkCredentialKey, &stored), "");
    EXPECT_EQ(stored, plain);
  }
}

// Each case feeds one bad value; a null mail_path skips the MailPath check, "(missing)" means the
// first page refused, and "" that the first page stored an empty MailPath before MailTimer was
// refused.
TEST_F(QuarnixSetupTest, ARefusedMailValueStopsWithItsPagesMessage) {
  struct Case {
    const char* name;
    std::string mail;
    const char* message_part;
    const char* mail_path;  // MailPath afterwards: the pages before the refusing one wrote
  };
  // A plain file where a folder is wanted makes the root and spool pages refuse.
  scratch_.WriteFile("file", "in the way");
  const Case cases[] = {
      {"RootIsAFile", "MailRoot=" + scratch_.Join("file") + "\n",
       "Section QelSMTP, MailRoot: Setup is unable to create mails root path, please enter valid "
       "root path for QelSMTP",
       "(missing)"},
      {"EmptyRoot", "MailRoot=\n", "Setup is unable to create mails root path", "(missing)"},
      {"SpoolIsAFile", "MailPath=" + scratch_.Join("file") + "\n",
       "Section QelSMTP, MailPath: Setup is unable to create spool folder, please enter valid spool "
       "path for QelSMTP",
       "(missing)"},
      {"TimerOutOfRange", "MailPath=\nMailTimer=20\n",
       "Section QelSMTP, MailTimer: Setup is unable to set spool timer value, as it is out of "
       "range, please enter valid spool timer value",
       ""},
      {"RetriesNotANumber", "MailRetries=two\n",
       "Section QelSMTP, MailRetries: Please enter a positive integer.", nullptr},
      {"NegativeThreads", "MailThreads=-4\n", "MailThreads: Please enter a positive integer.",
       nullptr},
      {"ZeroDnsTimeout", "DNSTimeout=0\n",
       "Section QelSMTP, DNSTimeout: Setup is unable to set DNS timeout, as you have specified an "
       "invalid value, please enter valid DNS timeout value",
       nullptr},
      {"DaysWithBlanksInside", "DeleteHostLogDays=1 4\n", "DeleteHostLogDays: Please enter a positive integer.",
       nullptr},
  };
  for (const Case& c : cases) {
    // Removing registry.db before each case keeps values from the previous case out of the checks.
    std::remove(scratch_.Join("registry.db").c_str());
    const std::string file =
        scratch_.WriteFile(std::string(c.name) + ".ini", AnswerText("[QelSMTP]\n" + c.mail));
    std::string output;
    EXPECT_EQ(Setup("--unattended \"" + file + "\"", &output), 1) << c.name << ": " << output;
    EXPECT_NE(output.find(c.message_part), std::string::npos) << c.name << ": " << output;
    if (c.mail_path != nullptr) {
      EXPECT_EQ(Mail(shared::kMailPath), c.mail_path) << c.name;
    }
    // The installation stopped before the components were registered.
    EXPECT_EQ(Vendor(shared::kEnableSentrel, true), "(missing)") << c.name;
  }
}

// No AdminPasswordFile and no AdminPages: the password is read from standard input and
// VirtualDirectory is 0.
TEST_F(QuarnixSetupTest, WithoutAdministrationPagesAndWithThePasswordOnStandardInput) {
  const std::string answers = scratch_.WriteFile(
      "answers.ini", "[Setup]\nApplicationsFolder=" + scratch_.Join("applications") + "\n");
  std::string output;
  ASSERT_EQ(Setup("--unattended \"" + answers + "\"", &output, "typed pass\\n"), 0) << output;
  EXPECT_EQ(Vendor(shared::kVirtualDirectory, true), "0");
  EXPECT_EQ(Vendor(shared::kAdmin), "(missing)");
  EXPECT_EQ(scratch_.ReadFile("install/WebServer.ini"), "");
  std::string password;
  ASSERT_TRUE(RegistryStore::ReadBinary(shared::kVendorRoot, shared::kVendorKey,
                                        shared::kLoginPassword, &password));
  ASSERT_EQ(shared::SecretCipher::Decrypt(shared::SecretProfile::AdminPasswordKey, &password), "");
  EXPECT_EQ(password, "typed pass");
}

TEST_F(QuarnixSetupTest, ARefusedAnswerStopsTheRunBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    std::string answers;
    const char* message_part;
  };
  scratch_.WriteFile("short", "abc");
  // One character over the cipher's limit, plus the newline that is not counted.
  scratch_.WriteFile("long", std::string(shared::kSecretMaxLength + 1, 'p') + "\n");
  const std::string long_password = "[Setup]\nAdminPasswordFile=" + scratch_.Join("long") +
                                    "\nApplicationsFolder=" + scratch_.Join("applications") +
                                    "\nAdminPages=1\n";
  // Each case must be refused before anything is written: exit 1, the message part, no
  // InstallationPath and an unchanged Everything().
  const Case cases[] = {
      {"ShortPassword",
       "[Setup]\nAdminPasswordFile=" + scratch_.Join("short") + "\n",
       "Password's length must be greater or equal to 4 characters"},
      {"PasswordOverTheCiphersLimit", long_password, shared::kSecretTooLongMessage},
      {"MissingPasswordFile", "[Setup]\nAdminPasswordFile=" + scratch_.Join("none") + "\n",
       "does not exist"},
      {"FolderNameWithSlash", AnswerText("AdminPages=1\nAdmin=a/b\n"),
       "\"a/b\" holds a character a name cannot have"},
      {"FolderNameWithBlank", AnswerText("AdminPages=1\nAdmin=My Admin\n"),
       "\"My Admin\" holds a character a name cannot have"},
      {"ExamplesNameWithBlank", AnswerText("AdminPages=1\nExamples=my examples\n"),
       "holds a character a name cannot have"},
      {"OneNameForBoth", AnswerText("AdminPages=1\nAdmin=Site\nExamples=site\n"),
       "two different virtual directory names"},
      {"UnknownKey", AnswerText("Colour=blue\n"), "Unknown key \"Colour\""},
      {"MissingInstallation", AnswerText("InstallationPath=" + scratch_.Join("elsewhere") + "\n"),
       "setup/Quarnix.so"},
  };
  for (const Case& c : cases) {
    const std::string file = scratch_.WriteFile(std::string(c.name) + ".ini", c.answers);
    // The registry is reset before the first snapshot, so both snapshots see the same start.
    std::remove(scratch_.Join("registry.db").c_str());
    const std::string before = Everything();
    std::string output;
    EXPECT_EQ(Setup("--unattended \"" + file + "\"", &output), 1) << c.name;
    EXPECT_NE(output.find(c.message_part), std::string::npos) << c.name << ": " << output;
    EXPECT_EQ(Vendor(shared::kInstallationPath), "(missing)") << c.name;
    EXPECT_EQ(Everything(), before) << c.name;
  }
}

TEST_F(QuarnixSetupTest, TheWizardNeedsADisplay) {
  // DISPLAY is saved so it can be restored at the end.
  const char* display = getenv("DISPLAY");
  const std::string saved = display != nullptr ? display : "";
  unsetenv("DISPLAY");
  std::string output;
  // With DISPLAY unset the wizard fails with exit 1 and points to --unattended FILE.
  EXPECT_EQ(Setup("", &output), 1);
  EXPECT_NE(output.find("--unattended FILE"), std::string::npos) << output;
  // Named but not answering: no display either, and nothing written.
  setenv("DISPLAY", ":99999", 1);
  EXPECT_EQ(Setup("", &output), 1);
  EXPECT_NE(output.find("the display \":99999\" does not answer"), std::string::npos) << output;
  // The run must not report a cancelled page.
  EXPECT_EQ(output.find("cancelled"), std::string::npos) << output;
  EXPECT_EQ(Vendor(shared::kInstallationPath), "(missing)");
  unsetenv("DISPLAY");
  // Options are checked before the display, so an unknown option gives exit 2 even without one.
  EXPECT_EQ(Setup("--bogus", &output), 2);
  if (display != nullptr) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
}  // namespace quarnix::tools
