// End-to-end: the built quarnix-reg program against a registry file in a fresh folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/program_run.h"
#include "platform/testing/temp_folder.h"

namespace quarnix::reg {
namespace {

using quarnix::testing::ProgramOutcome;
using quarnix::testing::ShellQuote;
using quarnix::testing::ShellWords;

// Each test gets its own TempFolder, and every command the fixture builds points QUARNIX_REGISTRY
// at registry_ inside it, so tests never share registry contents.
class QuarnixRegTest : public ::testing::Test {
 protected:
  // temp_ is declared before registry_, so it is already constructed when the initializer joins
  // the file name onto it; reordering those two members would break this.
  QuarnixRegTest() : registry_(temp_.Join("registry.db")) {}

  // The command line that runs the program on this test's registry.
  std::string CommandLine(const std::vector<std::string>& args) const {
    // The variable is set for this one command only, and the registry path, the program path and
    // every argument are shell-quoted so that spaces and backslashes in them reach the program
    // unchanged.
    return "QUARNIX_REGISTRY=" + ShellQuote(registry_) + " " + ShellQuote(QUARNIX_REG_PROGRAM) +
           " " + ShellWords(args);
  }

  ProgramOutcome Reg(const std::vector<std::string>& args) const {
    // Runs the command line from inside the temp folder and hands back status, output and error
    // text without judging them; tests that expect a failure use this.
    return quarnix::testing::RunProgram(temp_, CommandLine(args));
  }

  // Runs the program and expects success.
  std::string Ok(const std::vector<std::string>& args) const {
    // EXPECT rather than ASSERT keeps the test going after a failed command, and the error stream
    // is printed with the status so the cause shows in the report.
    const ProgramOutcome result = Reg(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return result.out;
  }

  quarnix::testing::TempFolder temp_;
  // Read anew by every CommandLine call, so a test that reassigns it sends all later commands to
  // another registry file.
  std::string registry_;
};

// One key path with a single backslash between names; the tests add values under it and under its
// subkeys.
constexpr const char* kVendor = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvorn\\Quarnix";

TEST_F(QuarnixRegTest, ValuesPrintAloneOnOneLine) {
  struct Case {
    const char* name;
    const char* type;
    const char* data;
    const char* printed;
  };
  // The empty name is the key's default value, and 4294967295 is the largest REG_DWORD. REG_BINARY
  // data goes in as hex pairs in either letter case and comes out lowercase, so 4100FF0000 prints
  // as 4100ff0000, and no bytes print as an empty line.
  const Case cases[] = {
      {"InstallationPath", "REG_SZ", "/opt/quarnix suite", "/opt/quarnix suite\n"},
      {"", "REG_SZ", "default", "default\n"},
      {"Blank", "REG_SZ", "", "\n"},
      {"EnableSentrel", "REG_DWORD", "4294967295", "4294967295\n"},
      {"Zero", "REG_DWORD", "0", "0\n"},
      {"LoginPassword", "REG_BINARY", "4100FF0000", "4100ff0000\n"},
      {"NoBytes", "REG_BINARY", "", "\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // All cases share one key under different value names, so no case overwrites the value that
    // another case checks.
    Ok({"add", kVendor, "--value", test.name, "--type", test.type, "--data", test.data});
    EXPECT_EQ(Ok({"query", kVendor, "--value", test.name}), test.printed);
  }
}

TEST_F(QuarnixRegTest, KeysAreFoundInAnyLetterCaseAndListedAsCreated) {
  Ok({"add", kVendor, "--value", "MailPath", "--type", "REG_SZ", "--data", "/var/mail"});
  Ok({"add", std::string(kVendor) + "\\QelZIP"});
  // Keys and value names are matched without regard to letter case, here the whole path, and
  // MAILPATH against MailPath.
  EXPECT_EQ(Ok({"query", "hkey_local_machine\\software\\HALVORN\\quarnix", "--value", "MAILPATH"}),
            "/var/mail\n");
  // A key listing is the key path, then each value as a four-space-indented name, type and data,
  // then a blank line and each subkey's full path. Names keep the case they were created with, and
  // the trailing backslash given here is not part of the printed path.
  EXPECT_EQ(
      Ok({"query", std::string(kVendor) + "\\"}),
      std::string(kVendor) + "\n    MailPath    REG_SZ    /var/mail\n\n" + kVendor + "\\QelZIP\n");
  // A missing key in an existing registry fails with exit status 1 and the system's not-found
  // message, not with a usage error.
  const ProgramOutcome missing = Reg({"query", std::string(kVendor) + "\\QelSMTP"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "The system cannot find the file specified.\n");
}

TEST_F(QuarnixRegTest, AKeyWithSubkeysIsNotDeleted) {
  Ok({"add", "HKEY_CLASSES_ROOT\\CLSID\\{1}\\InprocServer32"});
  // Deleting a key that still has a subkey is refused with Access is denied, and the subkey is
  // left in place.
  const ProgramOutcome refused = Reg({"delete", "HKEY_CLASSES_ROOT\\CLSID\\{1}"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "Access is denied.\n");
  EXPECT_EQ(Reg({"query", "HKEY_CLASSES_ROOT\\CLSID\\{1}\\InprocServer32"}).status, 0);

  // Once the child, named here in other letter case, is gone, the parent can be deleted, and a
  // second delete of it reports not found.
  Ok({"delete", "HKEY_CLASSES_ROOT\\clsid\\{1}\\inprocserver32"});
  Ok({"delete", "HKEY_CLASSES_ROOT\\CLSID\\{1}"});
  const ProgramOutcome gone = Reg({"delete", "HKEY_CLASSES_ROOT\\CLSID\\{1}"});
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.err, "The system cannot find the file specified.\n");

  Ok({"add", "HKEY_CLASSES_ROOT\\CLSID", "--value", "V", "--type", "REG_DWORD", "--data", "1"});
  // Value deletion also ignores case, so v removes V, and deleting V afterwards fails.
  Ok({"delete", "HKEY_CLASSES_ROOT\\CLSID", "--value", "v"});
  EXPECT_EQ(Reg({"delete", "HKEY_CLASSES_ROOT\\CLSID", "--value", "V"}).status, 1);
}

TEST_F(QuarnixRegTest, ExportThenImportRestoresADeletedTree) {
  const std::string component = std::string(kVendor) + "\\QelZIP";
  // The backslash and the quotes in this data must survive the .reg file's escaping on export and
  // import.
  Ok({"add", kVendor, "--value", "InstallationPath", "--type", "REG_SZ", "--data",
      "C:\\Quarnix \"x\""});
  Ok({"add", kVendor, "--value", "", "--type", "REG_SZ", "--data", "default"});
  Ok({"add", kVendor, "--value", "EnableSentrel", "--type", "REG_DWORD", "--data", "4294967295"});
  // Zero bytes inside binary data must come back unchanged.
  Ok({"add", component, "--value", "LoginPassword", "--type", "REG_BINARY", "--data",
      "00414200430000"});
  // A key with no values must still be exported and recreated.
  Ok({"add", component + "\\Deeper"});
  const std::string file = temp_.Join("quarnix.reg");
  Ok({"export", kVendor, file});
  const std::string exported = temp_.ReadFile("quarnix.reg");

  // The deepest key goes first, because a key with subkeys cannot be deleted.
  Ok({"delete", component + "\\Deeper"});
  Ok({"delete", component});
  Ok({"delete", kVendor});
  EXPECT_EQ(Reg({"query", kVendor}).status, 1);

  Ok({"import", file});
  EXPECT_EQ(Ok({"query", kVendor, "--value", "InstallationPath"}), "C:\\Quarnix \"x\"\n");
  EXPECT_EQ(Ok({"query", kVendor, "--value", ""}), "default\n");
  EXPECT_EQ(Ok({"query", kVendor, "--value", "EnableSentrel"}), "4294967295\n");
  EXPECT_EQ(Ok({"query", component, "--value", "LoginPassword"}), "00414200430000\n");
  Ok({"query", component + "\\Deeper"});
  Ok({"export", kVendor, file});
  // Exporting the restored tree gives the same bytes as before, so the round trip loses and
  // reorders nothing.
  EXPECT_EQ(temp_.ReadFile("quarnix.reg"), exported);

  // A read-only file is not overwritten, whoever runs the export.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  // The refusal names the file and leaves its contents as they were.
  const ProgramOutcome refused = Reg({"export", kVendor, file});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "cannot write \"" + file + "\": Access is denied.\n");
  EXPECT_EQ(temp_.ReadFile("quarnix.reg"), exported);
}

TEST_F(QuarnixRegTest, AMalformedImportWritesNothing) {
  const std::string file = temp_.WriteFile(
      "bad.reg",
      "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\First]\n"
      "\"A\"=dword:00000001\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Second]\n\"B\"=hex:41,4\n"
      "\"C\"=dword:000000001\n");
  const ProgramOutcome result = Reg({"import", file});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, file + ": line 8: dword: needs 1 to 8 hex digits\n");
  EXPECT_EQ(Reg({"query", "HKEY_LOCAL_MACHINE\\SOFTWARE\\First"}).status, 1);

  // A file that cannot be read is reported with Import's cannot read message and exit status 1.
  const ProgramOutcome missing = Reg({"import", temp_.Join("absent.reg")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
}

TEST_F(QuarnixRegTest, KeyPathsAreCheckedAndABadOneWritesNothing) {
  Ok({"add", kVendor, "--value", "V", "--type", "REG_DWORD", "--data", "7"});
  constexpr const char* kInvalidPath = "The specified path is invalid.\n";
  struct Case {
    const char* name;
    std::string key;
    int exit_code;
    const char* out;
    std::string err;  // its first line
  };
  const std::string unknown_root = "quarnix-reg: unknown root key in ";
  // Exit status 1 is a failure from the registry and 2 a usage error; only the first error line is
  // compared, because a usage error is followed by the usage text. A doubled backslash inside
  // makes an empty name that is refused as an invalid path, trailing backslashes are dropped, and
  // a root alone holds no value V.
  const Case cases[] = {
      {"full path", kVendor, 0, "7\n", ""},
      {"any letter case", "hkey_local_machine\\software\\HALVORN\\quarnix", 0, "7\n", ""},
      {"trailing backslashes", std::string(kVendor) + "\\\\", 0, "7\n", ""},
      {"root alone", "HKEY_LOCAL_MACHINE", 1, "", "The system cannot find the file specified."},
      {"empty name inside", "HKEY_LOCAL_MACHINE\\SOFTWARE\\\\Halvorn\\Quarnix", 1, "",
       "The specified path is invalid."},
      {"empty first name", "HKEY_LOCAL_MACHINE\\\\SOFTWARE", 1, "", "The specified path is invalid."},
      {"no root", "SOFTWARE\\Halvorn\\Quarnix", 2, "",
       unknown_root + "\"SOFTWARE\\Halvorn\\Quarnix\": a key begins with a full root name such as "
                      "HKEY_LOCAL_MACHINE"},
      {"no backslash", "Quarnix", 2, "",
       unknown_root + "\"Quarnix\": a key begins with a full root name such as HKEY_LOCAL_MACHINE"},
      {"empty key", "", 2, "",
       unknown_root + "\"\": a key begins with a full root name such as HKEY_LOCAL_MACHINE"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const ProgramOutcome result = Reg({"query", test.key, "--value", "V"});
    EXPECT_EQ(result.status, test.exit_code);
    EXPECT_EQ(result.out, test.out);
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), test.err);
  }

  // A bad path on add creates nothing, not even its valid first part New.
  const ProgramOutcome refused = Reg({"add", "HKEY_LOCAL_MACHINE\\New\\\\Key", "--value", "V", "--type",
                              "REG_SZ", "--data", "x"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, kInvalidPath);
  EXPECT_EQ(Reg({"query", "HKEY_LOCAL_MACHINE\\New"}).status, 1);
}

TEST_F(QuarnixRegTest, ADamagedOrUnopenableRegistryIsReportedAndLeftAlone) {
  // 3000 identical bytes that form no database, and a folder in place of the file, are the two
  // registries each command is tried against.
  const std::string garbage(3000, '\x13');
  temp_.WriteFile("garbage.db", garbage);
  std::filesystem::create_directories(temp_.Join("folder.db"));
  const std::string reg_file = temp_.WriteFile(
      "import.reg", "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n");
  // A previous export whose contents must stay, showing that a failed export does not replace its
  // target.
  const std::string export_file = temp_.WriteFile("export.reg", "earlier export");
  for (const char* registry : {"garbage.db", "folder.db"}) {
    // Reassigning registry_ makes every following Reg call use this file.
    registry_ = temp_.Join(registry);
    for (const std::vector<std::string>& args : {
             std::vector<std::string>{"query", kVendor},
             {"query", kVendor, "--value", "V"},
             {"add", kVendor},
             {"add", kVendor, "--value", "A", "--type", "REG_SZ", "--data", "x"},
             {"delete", kVendor},
             {"delete", kVendor, "--value", "V"},
             {"export", kVendor, export_file},
             {"import", reg_file},
         }) {
      // The argument count is in the trace because two commands of each kind differ only in it.
      SCOPED_TRACE(std::string(registry) + " " + args[0] + " " + std::to_string(args.size()));
      const ProgramOutcome result = Reg(args);
      EXPECT_EQ(result.status, 1);
      // Every command, import and export included, exits 1 with the corrupt-database message
      // naming the file.
      EXPECT_EQ(result.err, "The configuration registry database is corrupt. (the registry file \"" +
                                registry_ + "\")\n");
    }
  }
  // Neither registry is repaired, replaced or written to.
  EXPECT_EQ(temp_.ReadFile("garbage.db"), garbage);
  EXPECT_TRUE(std::filesystem::is_empty(temp_.Join("folder.db")));
  EXPECT_EQ(temp_.ReadFile("export.reg"), "earlier export");
}

TEST_F(QuarnixRegTest, TwoProgramsWritingAtOnceLoseNothing) {
  constexpr int kWrites = 15;
  std::string script;
  for (const char* writer : {"One", "Two"}) {
    // Two background shell loops add 15 values each to their own subkey at the same time. The
    // loop's $i is written right after the quoted V, so the shell joins them into one word, V0
    // through V14, and a failed add ends that loop with status 1.
    script += "(i=0; while [ $i -lt " + std::to_string(kWrites) + " ]; do " +
              CommandLine({"add", std::string(kVendor) + "\\" + writer, "--value", "V"}) +
              "$i --type REG_DWORD --data $i || exit 1; i=$((i+1)); done) & ";
  }
  // wait lets both loops finish before the values are checked.
  script += "wait";
  ASSERT_EQ(quarnix::testing::RunProgram(temp_, script).status, 0);
  // Every value of both writers must be there with its own number as data, so no write was lost to
  // the other program.
  for (const char* writer : {"One", "Two"}) {
    for (int i = 0; i < kWrites; ++i) {
      EXPECT_EQ(
          Ok({"query", std::string(kVendor) + "\\" + writer, "--value", "V" + std::to_string(i)}),
          std::to_string(i) + "\n")
          << writer << i;
    }
  }
}

// A QUARNIX_REGISTRY that names no file is named in the message, not taken for a missing key.
TEST_F(QuarnixRegTest, AWrongRegistryFileIsNamed) {
  const std::string wrong = temp_.Join("no-such-folder/registry.db");
  // The command line is built here with the wrong path, so the program runs against a registry
  // file whose folder does not exist.
  const ProgramOutcome result = quarnix::testing::RunProgram(
      temp_, "QUARNIX_REGISTRY=" + ShellQuote(wrong) + " " + ShellQuote(QUARNIX_REG_PROGRAM) +
                 " query " + ShellQuote(kVendor));
  EXPECT_EQ(result.status, 1);
  // Standard output stays empty, and the message names the file and QUARNIX_REGISTRY instead of
  // giving the not-found text a missing key gets.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "The registry file \"" + wrong +
                            "\" does not exist: nothing is written to it yet, or QUARNIX_REGISTRY "
                            "names the wrong file.\n");
}

// Usage errors exit with status 2 and print nothing to standard output; the first error line is
// quarnix-reg: and the message, and the usage text follows it.
TEST_F(QuarnixRegTest, UsageErrorsExitTwo) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  };
  const std::string key = kVendor;
  // In the option-before-option case, --type is not taken as the name for --value. REG_DWORD data
  // is decimal and must fit 32 bits, so 4294967296 is refused, and root keys must be spelled out
  // in full, so HKLM is unknown.
  const Case cases[] = {
      {"no command", {}, "no command given"},
      {"unknown command", {"list", key}, "unknown command \"list\""},
      {"query without key", {"query"}, "query takes 1 argument"},
      {"query with two keys", {"query", key, key}, "query takes 1 argument"},
      {"export without file", {"export", key}, "export takes 2 arguments"},
      {"unknown option", {"query", key, "--verbose"}, "unknown option --verbose"},
      {"option without argument", {"query", key, "--value"}, "--value needs a value"},
      {"option before another option",
       {"add", key, "--value", "--type", "REG_SZ", "--data", "x"},
       "--value needs a value"},
      {"option twice", {"delete", key, "--value", "a", "--value", "b"}, "--value is given twice"},
      {"option not taken", {"import", "f.reg", "--value", "a"}, "import does not take --value"},
      {"type without data",
       {"add", key, "--value", "A", "--type", "REG_SZ"},
       "add needs --value, --type and --data together"},
      {"unknown type",
       {"add", key, "--value", "A", "--type", "REG_QWORD", "--data", "1"},
       "unknown type \"REG_QWORD\": REG_SZ, REG_DWORD or REG_BINARY"},
      {"dword with letters",
       {"add", key, "--value", "A", "--type", "REG_DWORD", "--data", "12abc"},
       "REG_DWORD data is a decimal number from 0 to 4294967295"},
      {"negative dword",
       {"add", key, "--value", "A", "--type", "REG_DWORD", "--data", "-1"},
       "REG_DWORD data is a decimal number from 0 to 4294967295"},
      {"dword too large",
       {"add", key, "--value", "A", "--type", "REG_DWORD", "--data", "4294967296"},
       "REG_DWORD data is a decimal number from 0 to 4294967295"},
      {"odd hex",
       {"add", key, "--value", "A", "--type", "REG_BINARY", "--data", "414"},
       "REG_BINARY data needs whole hex pairs"},
      {"not hex",
       {"add", key, "--value", "A", "--type", "REG_BINARY", "--data", "4g"},
       "REG_BINARY data holds \"4g\", which is not a hex pair"},
      {"short root name",
       {"query", "HKLM\\SOFTWARE"},
       "unknown root key in \"HKLM\\SOFTWARE\": a key begins with a full root name such as "
       "HKEY_LOCAL_MACHINE"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const ProgramOutcome result = Reg(test.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), "quarnix-reg: " + test.message);
    EXPECT_NE(result.err.find("usage: quarnix-reg query KEY"), std::string::npos);
  }
  // Nothing was written by any of them.
  EXPECT_EQ(Reg({"query", key}).status, 1);
}

}  // namespace
}  // namespace quarnix::reg
