/*
 * Tests ReadFileVersion in two ways: on this test program, whose note the build sets, and on small
 * ELF files written to a temporary folder. MakeElf assembles a 64-bit little-endian file byte by
 * byte, so each case can leave the note out or spoil one part of it. A table of cases then checks
 * that only a whole, matching note yields a version, and that missing files and folders give
 * false.
 */
#include "platform/version_info/file_version.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/testing/temp_folder.h"

namespace quarnix::platform {
namespace {

TEST(ReadFileVersion, ReadsTheNoteTheBuildGaveThisProgram) {
  std::string version;
  ASSERT_TRUE(ReadFileVersion("/proc/self/exe", &version));
  EXPECT_EQ(version, "9.8.7-test");
}

// A small ELF64 little-endian file: a null section, the section-name table and, when asked,
// the version note section, whose bytes the case may spoil.
std::string MakeElf(bool with_note, const std::string& owner, std::uint32_t type,
                    const std::string& version, std::uint32_t claimed_desc_size = 0) {
  // Appends value low byte first, matching the little-endian encoding the header declares.
  auto put = [](std::string* out, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) out->push_back(static_cast<char>(value >> (8 * i) & 0xFF));
  };
  // The name table: offset 1 holds ".shstrtab" and offset 11 holds the note section's name, the
  // offsets the section headers below refer to.
  const std::string names = std::string("\0.shstrtab\0.note.quarnix.version\0", 33);
  std::string note;
  put(&note, owner.size() + 1, 4);
  // A nonzero claimed_desc_size replaces the true descriptor size, so a case can claim more bytes
  // than the section holds.
  put(&note, claimed_desc_size != 0 ? claimed_desc_size : version.size() + 1, 4);
  put(&note, type, 4);
  note += owner;
  note.push_back('\0');
  while (note.size() % 4 != 0) note.push_back('\0');
  note += version;
  note.push_back('\0');
  while (note.size() % 4 != 0) note.push_back('\0');

  // The layout is the 64-byte ELF header, then the name table, then the note, with the section
  // header table last.
  const std::uint64_t names_offset = 64;
  const std::uint64_t note_offset = names_offset + names.size();
  const std::uint64_t table = note_offset + note.size();
  const int count = with_note ? 3 : 2;
  // Class 2 (64-bit), data encoding 1 (little-endian) and ELF version 1; the rest of the 16
  // identification bytes are zero.
  std::string elf("\x7f" "ELF\x02\x01\x01", 7);
  elf.resize(16, '\0');
  put(&elf, 3, 2);       // e_type: shared object
  put(&elf, 62, 2);      // e_machine
  put(&elf, 1, 4);       // e_version
  put(&elf, 0, 8);       // e_entry
  put(&elf, 0, 8);       // e_phoff
  put(&elf, table, 8);   // e_shoff
  put(&elf, 0, 4);       // e_flags
  put(&elf, 64, 2);      // e_ehsize
  put(&elf, 0, 2);       // e_phentsize
  put(&elf, 0, 2);       // e_phnum
  put(&elf, 64, 2);      // e_shentsize
  put(&elf, count, 2);   // e_shnum
  put(&elf, 1, 2);       // e_shstrndx
  elf += names;
  elf += note;
  auto section = [&](std::uint32_t name, std::uint32_t kind, std::uint64_t offset,
                     std::uint64_t size) {
    put(&elf, name, 4);
    put(&elf, kind, 4);
    put(&elf, 0, 8);
    put(&elf, 0, 8);
    put(&elf, offset, 8);
    put(&elf, size, 8);
    put(&elf, 0, 4);
    put(&elf, 0, 4);
    // Alignment 1 and an entry size of 0 are the last two fields of the 64-byte section header.
    put(&elf, 1, 8);
    put(&elf, 0, 8);
  };
  section(0, 0, 0, 0);
  section(1, 3, names_offset, names.size());
  if (with_note) section(11, 7, note_offset, note.size());
  return elf;
}

struct Case {
  const char* name;
  std::string content;
  bool found;
  const char* version;
};

TEST(ReadFileVersion, FindsTheNoteOnlyWhereItIsWhole) {
  const std::string good = MakeElf(true, "Quarnix", 1, "1.2");
  // In the Truncated case, removing 10 bytes cuts into the last section header, so reading it
  // fails. In HeaderOnly, 40 bytes are fewer than the 64-byte ELF header. In
  // DescriptorPastTheSection, a claimed size of 4000 runs past the note section.
  const Case cases[] = {
      {"WithNote", good, true, "1.2"},
      {"WithoutNote", MakeElf(false, "Quarnix", 1, "1.2"), false, ""},
      {"OtherOwner", MakeElf(true, "GNU", 1, "1.2"), false, ""},
      {"OtherType", MakeElf(true, "Quarnix", 3, "1.2"), false, ""},
      {"DescriptorPastTheSection", MakeElf(true, "Quarnix", 1, "1.2", 4000), false, ""},
      {"Truncated", good.substr(0, good.size() - 10), false, ""},
      {"HeaderOnly", good.substr(0, 40), false, ""},
      {"Empty", "", false, ""},
      {"NotElf", "MZ\x90\x00 this is no ELF file at all", false, ""},
  };
  testing::TempFolder folder;
  for (const Case& c : cases) {
    const std::string path = folder.WriteFile(c.name, c.content);
    std::string version = "unchanged";
    EXPECT_EQ(ReadFileVersion(path, &version), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(version, c.version) << c.name;
    }
  }
  std::string version;
  EXPECT_FALSE(ReadFileVersion(folder.Join("missing.so"), &version));
  // A folder can be opened but is not a regular file, so the regular-file check rejects it.
  EXPECT_FALSE(ReadFileVersion(folder.path(), &version));  // a folder
}

}  // namespace
}  // namespace quarnix::platform
