// Interoperability with the peers: archives the engine writes pass Info-ZIP's and Python's
// tests and extract to the same bytes; archives Info-ZIP and Python write (deflated, stored,
// encrypted, streamed with data descriptors, behind a program stub, split into volumes) are
// read and extracted by the engine to the same bytes. Every fixture is made by the peers at
// run time.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file/file.h"
#include "platform/testing/temp_folder.h"
#include "zip_engine/testing/file_tree.h"
#include "zip_engine/testing/peer_command.h"
#include "zip_engine/zip_archive.h"

namespace quarnix::zip {
namespace {

namespace fs = std::filesystem;
using testing::CommandLine;
using testing::DescribeDifferences;
using testing::FileTree;
using testing::PeerResult;
using testing::Quote;
using testing::ReadTree;
using testing::RunPeer;
using testing::WriteSampleTree;

constexpr char kPassword[] = "Secret pass 1";

// Python's "zipfile -t" takes no password; this does the same test with one.
constexpr char kPythonTest[] =
    "import sys, zipfile\n"
    "archive = zipfile.ZipFile(sys.argv[1])\n"
    "if len(sys.argv) > 2: archive.setpassword(sys.argv[2].encode())\n"
    "bad = archive.testzip()\n"
    "sys.exit('bad entry: %s' % bad if bad else 0)\n";

enum class Folders { kAdded, kLeftOut };

// Adds everything below `folder` as the component does: full paths, folders kept. With
// Folders::kLeftOut only files are added, and a peer creates their folders on the way.
void ZipTree(CZipArchive& archive, const std::string& folder, int level,
             Folders folders = Folders::kAdded) {
  if (folders == Folders::kAdded) {
    ASSERT_TRUE(archive.AddNewFile(folder, CZipArchive::PathMode::kKeepFolders, CZipArchive::FolderEntry::kSkipTop, level)) << folder;
  }
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    if (folders == Folders::kLeftOut && item.is_directory()) continue;
    ASSERT_TRUE(archive.AddNewFile(item.path().string(), CZipArchive::PathMode::kKeepFolders, CZipArchive::FolderEntry::kAdd, level)) << item.path();
  }
}

void CreateWithEngine(const std::string& archive_path, const std::string& folder, int level,
                      std::string_view password, Folders folders = Folders::kAdded) {
  CZipArchive archive;
  archive.Open(archive_path, CZipArchive::kCreate);
  archive.SetPassword(password);
  ZipTree(archive, folder, level, folders);
  archive.Close();
}

// The sample tree as a peer extracts it from an archive without folder entries.
FileTree WithoutEmptyFolders(FileTree tree) {
  tree.erase("empty folder/");
  return tree;
}

// Where a peer puts an entry the engine named after the full path of `folder`.
std::string ExtractedPath(const std::string& out, const std::string& folder) {
  return out + folder;
}

std::string PasswordOption(std::string_view password) {
  return password.empty() ? "" : "-P " + Quote(password) + " ";
}

// Both peers test `archive` (in `work`) and Info-ZIP extracts it to `out`.
void ExpectPeersAccept(const std::string& work, const std::string& archive,
                       std::string_view password, const std::string& out) {
  PeerResult unzip_test = RunPeer("unzip -t " + PasswordOption(password) + Quote(archive), work);
  EXPECT_TRUE(unzip_test.ok) << unzip_test.output;
  PeerResult python_test =
      password.empty()
          ? RunPeer("python3 -m zipfile -t " + Quote(archive), work)
          : RunPeer(CommandLine({"python3", "-c", kPythonTest, archive, std::string(password)}),
                    work);
  EXPECT_TRUE(python_test.ok) << python_test.output;
  PeerResult unzip =
      RunPeer("unzip -q -o " + PasswordOption(password) + Quote(archive) + " -d " + Quote(out),
              work);
  EXPECT_TRUE(unzip.ok) << unzip.output;
}

// Extracts every entry with the engine; returns one line per entry that failed.
std::string ExtractWithEngine(const std::string& archive_path, const std::string& out,
                              std::string_view password) {
  std::string failures;
  CZipArchive archive;
  archive.Open(archive_path, CZipArchive::kOpenReadOnly);
  archive.SetPassword(password);
  for (int i = 0; i < archive.GetCount(); ++i) {
    CZipEntryHeader header;
    archive.GetFileInfo(header, i);
    try {
      if (!archive.ExtractFile(i, out)) failures += header.GetFileName() + ": not extracted\n";
    } catch (const CZipException& error) {
      failures += header.GetFileName() + ": " + error.GetErrorDescription() + "\n";
      archive.AbandonFile();
    } catch (const platform::FileError& error) {
      failures += header.GetFileName() + ": file error " + std::to_string(error.code()) + "\n";
      archive.AbandonFile();
    }
  }
  archive.Close();
  return failures;
}

// ---------------------------------------------------------------------------------------------
// What the engine writes, the peers read.

struct WriteCase {
  const char* name;
  int level;
  const char* password;
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class EngineWritesTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(EngineWritesTest, PeersTestAndExtractSameBytes) {
  const WriteCase& c = GetParam();
  quarnix::testing::TempFolder work;
  const std::string src = work.Join("src");
  const FileTree sample = WithoutEmptyFolders(WriteSampleTree(src));
  CreateWithEngine(work.Join("a.zip"), src, c.level, c.password, Folders::kLeftOut);

  ExpectPeersAccept(work.path(), "a.zip", c.password, work.Join("out"));
  EXPECT_EQ(DescribeDifferences(sample, ReadTree(ExtractedPath(work.Join("out"), src))), "");
  if (*c.password != '\0') {
    PeerResult wrong = RunPeer("unzip -t -P wrong a.zip", work.path());
    EXPECT_FALSE(wrong.ok) << "a wrong password passed unzip -t:\n" << wrong.output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, EngineWritesTest,
    ::testing::Values(WriteCase{"Stored", 0, ""}, WriteCase{"DefaultLevel", -1, ""},
                      WriteCase{"Level1", 1, ""}, WriteCase{"Level2", 2, ""},
                      WriteCase{"Level3", 3, ""}, WriteCase{"Level4", 4, ""},
                      WriteCase{"Level5", 5, ""}, WriteCase{"Level6", 6, ""},
                      WriteCase{"Level7", 7, ""}, WriteCase{"Level8", 8, ""},
                      WriteCase{"Level9", 9, ""}, WriteCase{"StoredEncrypted", 0, kPassword},
                      WriteCase{"DeflatedEncrypted", -1, kPassword},
                      WriteCase{"Level9Encrypted", 9, kPassword},
                      WriteCase{"NonAsciiPassword", -1, "p\xC3\xA4sswort"}),
    [](const auto& info) { return std::string(info.param.name); });

// Entries larger than the whole-entry limit are deflated in blocks on two threads and joined
// into one stream: sizes around the block size (one block, exactly two, two and a bit) and
// data that does or does not compress. Both peers test and extract them; the engine extracts
// them whole and piece by piece.
TEST(EngineWritesTest, EntriesDeflatedInBlocksPassPeers) {
  quarnix::testing::TempFolder work;
  const std::string src = work.Join("src");
  std::string text;
  while (text.size() < (5u << 20) / 2) text += "Line " + std::to_string(text.size() % 9973) + " of a book.\n";
  FileTree expected = {
      {"one block.txt", text.substr(0, 1u << 20)},
      {"two blocks.txt", text.substr(0, 2u << 20)},
      {"two and a bit.txt", text.substr(0, (2u << 20) + 1)},
      {"random.bin", testing::RandomBytes((3u << 20) / 2, 7)},
      {"small.txt", text.substr(0, 1000)},
  };
  std::vector<CZipArchive::NewFile> files;
  for (const auto& [name, content] : expected) {
    files.push_back({work.WriteFile("src/" + name, content), CZipArchive::PathMode::kNameOnly});
  }
  {
    CZipArchive archive;
    archive.Open(work.Join("a.zip"), CZipArchive::kCreate);
    archive.SetThreadCount(2);
    archive.SetWholeEntryLimit(65536);
    EXPECT_EQ(archive.AddNewFiles(files), std::vector<bool>(files.size(), true));
    archive.Close();
  }
  ExpectPeersAccept(work.path(), "a.zip", "", work.Join("out"));
  EXPECT_EQ(DescribeDifferences(expected, ReadTree(work.Join("out"))), "");
  for (size_t limit : {CZipArchive::kDefaultWholeEntryLimit, size_t{65536}}) {
    SCOPED_TRACE(limit);
    const std::string out = work.Join("engine-" + std::to_string(limit));
    CZipArchive archive;
    archive.Open(work.Join("a.zip"), CZipArchive::kOpenReadOnly);
    archive.SetWholeEntryLimit(limit);
    for (int i = 0; i < archive.GetCount(); ++i) EXPECT_TRUE(archive.ExtractFile(i, out));
    EXPECT_EQ(DescribeDifferences(expected, ReadTree(out)), "");
  }
}

// Folder entries (an empty folder among them) extract as folders, and the files inside them
// still extract after them.
TEST(EngineWritesTest, FolderEntriesExtractAsFolders) {
  quarnix::testing::TempFolder work;
  const std::string src = work.Join("src");
  const FileTree sample = WriteSampleTree(src);
  CreateWithEngine(work.Join("a.zip"), src, -1, "");

  ExpectPeersAccept(work.path(), "a.zip", "", work.Join("out"));
  EXPECT_EQ(DescribeDifferences(sample, ReadTree(ExtractedPath(work.Join("out"), src))), "");
  PeerResult python = RunPeer(
      CommandLine({"python3", "-c",
                   "import sys, zipfile\n"
                   "for entry in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                   "    if entry.filename.rstrip('/').endswith('/empty folder'):\n"
                   "        print('folder' if entry.is_dir() else 'file')\n",
                   "a.zip"}),
      work.path());
  EXPECT_EQ(python.output, "folder\n");
}

// A jar as Java's tools write it: folder entries named with a trailing "/" and no folder
// attribute, made here by Python's zipfile. The engine lists them as folders and extracts
// every entry.
TEST(PeerWritesTest, JarFolderEntriesWithoutTheFolderAttributeAreFolders) {
  quarnix::testing::TempFolder work;
  const PeerResult python = RunPeer(
      CommandLine({"python3", "-c",
                   "import sys, zipfile\n"
                   "with zipfile.ZipFile(sys.argv[1], 'w') as jar:\n"
                   "    for name in ('META-INF/', 'org/', 'org/example/'):\n"
                   "        folder = zipfile.ZipInfo(name)\n"
                   "        folder.external_attr = 0\n"
                   "        jar.writestr(folder, b'')\n"
                   "    jar.writestr('META-INF/MANIFEST.MF', 'Manifest-Version: 1.0\\n')\n"
                   "    jar.writestr('org/example/Main.class', b'\\xca\\xfe\\xba\\xbe')\n",
                   "a.jar"}),
      work.path());
  ASSERT_TRUE(python.ok) << python.output;
  CZipArchive archive;
  archive.Open(work.Join("a.jar"), CZipArchive::kOpenReadOnly);
  ASSERT_EQ(archive.GetCount(), 5);
  std::vector<CZipArchive::ExtractRequest> requests(5);
  for (int i = 0; i < 5; ++i) {
    CZipEntryHeader header;
    ASSERT_TRUE(archive.GetFileInfo(header, i));
    EXPECT_EQ(header.GetExternalAttributes() & 0x10, 0u) << header.GetFileName();
    EXPECT_EQ(archive.IsFileDirectory(i), i < 3) << header.GetFileName();
    requests[i].index = i;
    requests[i].target_folder = work.Join("out");
  }
  for (const CZipArchive::ExtractOutcome& outcome : archive.ExtractFiles(requests, 65535)) {
    EXPECT_TRUE(outcome.extracted);
  }
  EXPECT_TRUE(fs::is_directory(work.Join("out/META-INF")));
  EXPECT_TRUE(fs::is_directory(work.Join("out/org/example")));
  EXPECT_EQ(work.ReadFile("out/META-INF/MANIFEST.MF"), "Manifest-Version: 1.0\n");
  EXPECT_EQ(work.ReadFile("out/org/example/Main.class"), "\xca\xfe\xba\xbe");
}

TEST(EngineWritesTest, AppendedArchivePassesPeers) {
  quarnix::testing::TempFolder work;
  const std::string first = work.Join("first");
  const std::string second = work.Join("second");
  const FileTree first_sample = WithoutEmptyFolders(WriteSampleTree(first));
  const FileTree second_sample = {{"added.txt", "appended later"}};
  work.WriteFile("second/added.txt", "appended later");
  const std::string path = work.Join("a.zip");
  CreateWithEngine(path, first, -1, "", Folders::kLeftOut);
  {
    CZipArchive archive;
    archive.Open(path, CZipArchive::kOpen);
    archive.SetPassword(kPassword);
    ZipTree(archive, second, -1, Folders::kLeftOut);
    archive.Close();
  }

  ExpectPeersAccept(work.path(), "a.zip", kPassword, work.Join("out"));
  EXPECT_EQ(DescribeDifferences(first_sample, ReadTree(ExtractedPath(work.Join("out"), first))), "");
  EXPECT_EQ(DescribeDifferences(second_sample, ReadTree(ExtractedPath(work.Join("out"), second))),
            "");
}

TEST(EngineWritesTest, ArchiveAfterDeletionsPassesPeers) {
  quarnix::testing::TempFolder work;
  const std::string src = work.Join("src");
  FileTree sample = WithoutEmptyFolders(WriteSampleTree(src));
  const std::string path = work.Join("a.zip");
  CreateWithEngine(path, src, -1, "", Folders::kLeftOut);
  // Entries spread over the archive, the largest among them, so that data moves by
  // different amounts.
  const std::vector<std::string> deleted = {"text.txt", "docs/notes.txt", "random.bin"};
  {
    CZipArchive archive;
    archive.Open(path, CZipArchive::kOpen);
    std::vector<int> indices;
    for (const std::string& name : deleted) {
      const int index = archive.FindFile((src + "/" + name).substr(1), CZipArchive::NameMatch::kCaseSensitive);
      ASSERT_GE(index, 0) << name;
      indices.push_back(index);
      sample.erase(name);
    }
    archive.DeleteFiles(indices);
    archive.Close();
  }

  ExpectPeersAccept(work.path(), "a.zip", "", work.Join("out"));
  EXPECT_EQ(DescribeDifferences(sample, ReadTree(ExtractedPath(work.Join("out"), src))), "");
}

TEST(EngineWritesTest, NonAsciiNamesReachPeersIntact) {
  quarnix::testing::TempFolder work;
  const std::string src = work.Join("src");
  // "é" has a CP437 code (0x82); "日本" has none, so names holding it are written as UTF-8
  // with flag bit 11.
  work.WriteFile("src/caf\xC3\xA9.txt", "cp437");
  work.WriteFile("src/\xE6\x97\xA5\xE6\x9C\xAC.txt", "utf-8");
  work.WriteFile("src/\xE6\x97\xA5\xE6\x9C\xAC/\xC3\xA9.txt", "both");
  CreateWithEngine(work.Join("a.zip"), src, -1, "", Folders::kLeftOut);

  // Python decodes names without bit 11 as CP437, as the format says.
  PeerResult python = RunPeer(
      CommandLine({"python3", "-c",
                   "import sys, zipfile\n"
                   "for name in sorted(zipfile.ZipFile(sys.argv[1]).namelist()):\n"
                   "    if '/src/' in name: print(name.split('/src/', 1)[1])\n",
                   "a.zip"}),
      work.path());
  EXPECT_TRUE(python.ok) << python.output;
  EXPECT_EQ(python.output,
            "caf\xC3\xA9.txt\n\xE6\x97\xA5\xE6\x9C\xAC.txt\n"
            "\xE6\x97\xA5\xE6\x9C\xAC/\xC3\xA9.txt\n");
  // Info-ZIP on Linux turns CP437 names of entries made on MS-DOS into ISO-8859-1 (it has no
  // option to do otherwise), so "é" arrives as byte 0xE9; UTF-8 names arrive as they are.
  ExpectPeersAccept(work.path(), "a.zip", "", work.Join("out"));
  const FileTree expected = {{"caf\xE9.txt", "cp437"},
                             {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "utf-8"},
                             {"\xE6\x97\xA5\xE6\x9C\xAC/", ""},
                             {"\xE6\x97\xA5\xE6\x9C\xAC/\xC3\xA9.txt", "both"}};
  EXPECT_EQ(DescribeDifferences(expected, ReadTree(ExtractedPath(work.Join("out"), src))), "");
}

// ---------------------------------------------------------------------------------------------
// What the peers write, the engine reads.

// Python writes the sample folder the way zip -r does (folders included), optionally to a
// non-seekable stream, which makes it write data descriptors.
constexpr char kPythonZip[] =
    "import os, sys, zipfile\n"
    "target, method, level, stream = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), "
    "sys.argv[4] == 'stream'\n"
    "out = sys.stdout.buffer if stream else open(target, 'wb')\n"
    "with zipfile.ZipFile(out, 'w', method, compresslevel=level) as archive:\n"
    "    for root, folders, files in os.walk('src'):\n"
    "        archive.write(root)\n"
    "        for name in files: archive.write(os.path.join(root, name))\n";

std::string PythonZip(const char* method, int level, bool stream) {
  const std::string line = CommandLine({"python3", "-c", kPythonZip, "a.zip", method,
                                        std::to_string(level), stream ? "stream" : "file"});
  return stream ? line + " | cat > a.zip" : line;
}

// Renames Info-ZIP's split volumes a.z01, a.z02, ... to the numbered names a.000, a.001, ...
// that a volume set has here; a.zip stays the last volume.
constexpr char kNumberVolumes[] =
    " && for f in a.z[0-9][0-9]; do n=${f#a.z}; n=${n#0};"
    " mv \"$f\" \"a.$(printf %03d $((n - 1)))\" || exit 1; done && test -f a.000";

// A 1000-byte program stub in front of the archive.
constexpr char kAddStub[] = "yes 'stub program ' | head -c 1000 > stub && cat stub b.zip > a.zip";

struct ReadCase {
  std::string name;
  std::string command;  // run in the work folder, where src/ holds the sample tree
  const char* password;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

// Python writes the sample without text.txt, then adds that file in append mode.
constexpr char kPythonAppend[] =
    "python3 -c 'import zipfile; zipfile.ZipFile(\"a.zip\", \"a\").write(\"src/text.txt\")'";
constexpr char kHideText[] = "mv src/text.txt text.keep && ";
constexpr char kRestoreText[] = " && mv text.keep src/text.txt && ";

class PeerWritesTest : public ::testing::TestWithParam<ReadCase> {};
class PeerEncryptsTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PeerWritesTest, EngineExtractsSameBytes) {
  const ReadCase& c = GetParam();
  quarnix::testing::TempFolder work;
  const FileTree sample = WriteSampleTree(work.Join("src"));
  PeerResult made = RunPeer(c.command, work.path());
  ASSERT_TRUE(made.ok) << made.output;

  EXPECT_EQ(ExtractWithEngine(work.Join("a.zip"), work.Join("out"), c.password), "");
  EXPECT_EQ(DescribeDifferences(sample, ReadTree(work.Join("out/src"))), "");
}

TEST_P(PeerEncryptsTest, WrongPasswordIsDetected) {
  const ReadCase& c = GetParam();
  quarnix::testing::TempFolder work;
  WriteSampleTree(work.Join("src"));
  PeerResult made = RunPeer(c.command, work.path());
  ASSERT_TRUE(made.ok) << made.output;

  CZipArchive archive;
  archive.Open(work.Join("a.zip"), CZipArchive::kOpenReadOnly);
  archive.SetPassword("wrong password");
  int refused_by_check = 0;
  for (int i = 0; i < archive.GetCount(); ++i) {
    if (archive.IsFileDirectory(i)) continue;
    CZipEntryHeader header;
    archive.GetFileInfo(header, i);
    // The password check byte lets about 1 wrong password in 256 through; decompression or
    // the CRC must then catch it. No entry may extract successfully.
    try {
      EXPECT_FALSE(archive.ExtractFile(i, work.Join("out"))) << header.GetFileName();
    } catch (const CZipException& error) {
      if (error.cause() == kCauseBadPassword) ++refused_by_check;
      archive.AbandonFile();
    }
  }
  archive.Close();
  EXPECT_GT(refused_by_check, 0);
}

std::vector<ReadCase> PeerArchives() {
  const std::string password = Quote(kPassword);
  const std::string zip = "zip -q -r ";
  std::vector<ReadCase> cases = {
      {"InfoZipDeflated", zip + "a.zip src", ""},
      {"InfoZipEncrypted", zip + "-P " + password + " a.zip src", kPassword},
      {"InfoZipEncryptedStored", zip + "-0 -P " + password + " a.zip src", kPassword},
      // Writing to a pipe, zip cannot seek back: every entry gets a data descriptor, and an
      // encrypted entry's check byte comes from its time instead of its CRC.
      {"InfoZipToPipe", zip + "- src | cat > a.zip", ""},
      {"InfoZipEncryptedToPipe", zip + "-P " + password + " - src | cat > a.zip", kPassword},
      {"PythonDeflated", PythonZip("8", 6, false), ""},
      {"PythonStored", PythonZip("0", 0, false), ""},
      {"PythonFastest", PythonZip("8", 1, false), ""},
      {"PythonToStream", PythonZip("8", 6, true), ""},
      {"PythonStoredToStream", PythonZip("0", 0, true), ""},
      {"StubWithoutAdjustedOffsets", zip + "b.zip src && " + kAddStub, ""},
      {"StubWithAdjustedOffsets", zip + "b.zip src && " + kAddStub + " && zip -q -A a.zip", ""},
      {"SplitVolumes", zip + "-s 64k a.zip src" + kNumberVolumes, ""},
      {"SplitVolumesStored", zip + "-0 -s 64k a.zip src" + kNumberVolumes, ""},
      {"SplitVolumesEncrypted", zip + "-s 64k -P " + password + " a.zip src" + kNumberVolumes,
       kPassword},
      // Info-ZIP rewrites the archive when it adds to it or deletes from it.
      {"InfoZipAppended", zip + "a.zip src/docs && " + zip + "a.zip src", ""},
      {"InfoZipAfterDeletions", "mkdir gone && echo x > gone/x.txt && " + zip +
                                    "a.zip gone src && zip -q -d a.zip 'gone*'", ""},
      {"PythonAppended", kHideText + PythonZip("8", 6, false) + kRestoreText + kPythonAppend, ""},
  };
  // Every level sets its own deflate option bits (super fast, fast, normal, maximum); 0 and 6
  // are the stored and default cases above.
  for (int level : {1, 2, 3, 4, 5, 7, 8, 9}) {
    cases.push_back({"InfoZipLevel" + std::to_string(level),
                     zip + "-" + std::to_string(level) + " a.zip src", ""});
  }
  return cases;
}

std::vector<ReadCase> EncryptedPeerArchives() {
  std::vector<ReadCase> encrypted;
  for (const ReadCase& c : PeerArchives()) {
    if (*c.password != '\0') encrypted.push_back(c);
  }
  return encrypted;
}

// The engine deletes from and adds to an archive a peer wrote; the peers still accept it and
// extract the same bytes. Closing rewrites every central record from the headers read, so all
// a peer put there (extra fields, descriptors, folder names) must come back out unchanged.
class EngineChangesPeerArchiveTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(EngineChangesPeerArchiveTest, PeersStillAcceptIt) {
  const ReadCase& c = GetParam();
  quarnix::testing::TempFolder work;
  const FileTree sample = WriteSampleTree(work.Join("src"));
  PeerResult made = RunPeer(c.command, work.path());
  ASSERT_TRUE(made.ok) << made.output;
  const std::string added = work.WriteFile("new/added.txt", "added by the engine");
  {
    CZipArchive archive;
    archive.Open(work.Join("a.zip"), CZipArchive::kOpen);
    const int index = archive.FindFile("src/random.bin", CZipArchive::NameMatch::kCaseSensitive);
    ASSERT_GE(index, 0);
    archive.DeleteFiles({index});
    archive.SetPassword(c.password);
    ASSERT_TRUE(archive.AddNewFile(added, CZipArchive::PathMode::kNameOnly));
    archive.Close();
  }

  FileTree expected = {{"src/", ""}, {"added.txt", "added by the engine"}};
  for (const auto& [path, content] : sample) {
    if (path != "random.bin") expected["src/" + path] = content;
  }
  ExpectPeersAccept(work.path(), "a.zip", c.password, work.Join("out"));
  EXPECT_EQ(DescribeDifferences(expected, ReadTree(work.Join("out"))), "");
}

// The peer archives the engine can change and unzip -t passes unchanged: volume sets are
// read-only here, and unzip already warns (status 1) about a stub whose offsets do not count it.
std::vector<ReadCase> ChangeablePeerArchives() {
  std::vector<ReadCase> changeable;
  for (const ReadCase& c : PeerArchives()) {
    if (!c.name.starts_with("SplitVolumes") && c.name != "StubWithoutAdjustedOffsets") {
      changeable.push_back(c);
    }
  }
  return changeable;
}

INSTANTIATE_TEST_SUITE_P(Peers, PeerWritesTest, ::testing::ValuesIn(PeerArchives()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Peers, PeerEncryptsTest, ::testing::ValuesIn(EncryptedPeerArchives()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Peers, EngineChangesPeerArchiveTest,
                         ::testing::ValuesIn(ChangeablePeerArchives()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quarnix::zip
