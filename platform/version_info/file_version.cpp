/*
 * Reads a version note out of an ELF file with positional reads, without mapping or loading the
 * file. ReadFileVersion checks the identification bytes to learn the word width and byte order,
 * which it sets on ElfReader before any field is decoded. It then takes the section table's
 * offset, entry size, count and name-table index from the ELF header. Next it walks the section
 * headers, compares each one's name with the note section's name, and hands the first match to
 * ParseNote. ElfReader bounds every read by the file's size and decodes each multi-byte field in
 * the file's byte order.
 */
#include "platform/version_info/file_version.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/file_system/unique_fd.h"

namespace quarnix::platform {
namespace {

// A version text longer than this is no version.
constexpr std::uint64_t kMaxNoteSize = 4096;
constexpr std::uint64_t kMaxSections = 65535;

class ElfReader {
 public:
  ElfReader(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

  // Reads exactly `count` bytes at `offset`, which must lie within the file.
  bool ReadAt(std::uint64_t offset, std::size_t count, void* buffer) const {
    // The check is written as count > size_ - offset so a huge count cannot wrap a sum. For
    // example, with size 100 and offset 90, counts up to 10 pass.
    if (offset > size_ || count > size_ - offset) return false;
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
      const ssize_t got = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
      // A zero return means end of file and a negative one means an error; both end the read as a
      // failure instead of looping forever.
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  }

  bool big_endian = false;
  bool wide = false;  // 64-bit

  // Decodes width bytes as an unsigned integer. Big-endian takes the bytes in order and
  // little-endian takes them from the last one back, so bytes 01 02 read as 0x0102 big-endian and
  // 0x0201 little-endian.
  std::uint64_t Field(const unsigned char* bytes, int width) const {
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i) {
      const int at = big_endian ? i : width - 1 - i;
      value = value << 8 | bytes[at];
    }
    return value;
  }

 private:
  int fd_;
  std::uint64_t size_;
};

struct Section {
  std::uint64_t name = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

bool ReadSection(const ElfReader& elf, std::uint64_t table, std::uint64_t entry_size,
                 std::uint64_t index, Section* section) {
  unsigned char header[64];
  // Reads one whole section header: 40 bytes in 32-bit files and 64 in 64-bit ones. A declared
  // entry size smaller than that is rejected.
  const std::size_t needed = elf.wide ? 64 : 40;
  if (entry_size < needed) return false;
  if (!elf.ReadAt(table + index * entry_size, needed, header)) return false;
  // The name is an offset into the section-name table, not text.
  section->name = elf.Field(header, 4);
  if (elf.wide) {
    section->offset = elf.Field(header + 0x18, 8);
    section->size = elf.Field(header + 0x20, 8);
  } else {
    section->offset = elf.Field(header + 0x10, 4);
    section->size = elf.Field(header + 0x14, 4);
  }
  return true;
}

// The version from the note section's bytes, checking every length against the section.
bool ParseNote(const ElfReader& elf, const std::vector<unsigned char>& note, std::string* version) {
  if (note.size() < 12) return false;
  const std::uint64_t name_size = elf.Field(note.data(), 4);
  const std::uint64_t desc_size = elf.Field(note.data() + 4, 4);
  const std::uint64_t type = elf.Field(note.data() + 8, 4);
  // The descriptor starts on the next 4-byte boundary after the name. For example, a name size of
  // 8 ("Quarnix" plus its zero) stays 8, and a size of 5 pads to 8.
  const std::uint64_t name_padded = (name_size + 3) / 4 * 4;
  // Checking the sum against the section keeps both the name and the descriptor inside the bytes
  // that were read.
  if (type != kVersionNoteType || 12 + name_padded + desc_size > note.size()) return false;
  const char* name = reinterpret_cast<const char*>(note.data() + 12);
  // The name must be the owner plus exactly one trailing byte; that trailing byte itself is not
  // compared.
  if (name_size != kVersionNoteOwner.size() + 1 ||
      std::memcmp(name, kVersionNoteOwner.data(), kVersionNoteOwner.size()) != 0) {
    return false;
  }
  const char* desc = reinterpret_cast<const char*>(note.data() + 12 + name_padded);
  *version = std::string(desc, ::strnlen(desc, desc_size));
  return true;
}

}  // namespace

bool ReadFileVersion(std::string_view path, std::string* version) {
  const UniqueFd fd(::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return false;
  struct stat info;
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  ElfReader elf(fd.get(), static_cast<std::uint64_t>(info.st_size));

  unsigned char ident[64];
  // Checks the magic first, then the class (1 means 32-bit, 2 means 64-bit) and the data encoding
  // (1 means little-endian, 2 means big-endian). Both must be known before any field can be
  // decoded.
  if (!elf.ReadAt(0, 16, ident) || std::memcmp(ident, "\x7f" "ELF", 4) != 0) return false;
  if (ident[4] != 1 && ident[4] != 2) return false;
  if (ident[5] != 1 && ident[5] != 2) return false;
  elf.wide = ident[4] == 2;
  elf.big_endian = ident[5] == 2;
  // Rereads the whole ELF header into the same buffer: 52 bytes for a 32-bit file and 64 for a
  // 64-bit one.
  if (!elf.ReadAt(0, elf.wide ? 64 : 52, ident)) return false;
  const std::uint64_t table = elf.wide ? elf.Field(ident + 0x28, 8) : elf.Field(ident + 0x20, 4);
  // The entry size, the section count and the name-table index sit side by side as 2-byte fields,
  // starting at this offset for each class.
  const unsigned char* counts = ident + (elf.wide ? 0x3A : 0x2E);
  const std::uint64_t entry_size = elf.Field(counts, 2);
  const std::uint64_t count = elf.Field(counts + 2, 2);
  const std::uint64_t names_index = elf.Field(counts + 4, 2);
  // A file with no section table, no sections, or a name-table index past the count cannot hold
  // the note.
  if (table == 0 || count == 0 || count > kMaxSections || names_index >= count) return false;

  Section names;
  if (!ReadSection(elf, table, entry_size, names_index, &names)) return false;
  std::vector<char> wanted(kVersionNoteSection.size() + 1);
  for (std::uint64_t index = 0; index < count; ++index) {
    Section section;
    if (!ReadSection(elf, table, entry_size, index, &section)) return false;
    // A section whose name offset leaves no room in the name table for the wanted name plus its
    // zero is skipped; it does not fail the whole file.
    if (section.name >= names.size || wanted.size() > names.size - section.name) continue;
    if (!elf.ReadAt(names.offset + section.name, wanted.size(), wanted.data())) continue;
    // Reading one byte past the name and requiring it to be zero rejects names that merely start
    // with the wanted one.
    if (std::memcmp(wanted.data(), kVersionNoteSection.data(), kVersionNoteSection.size()) != 0 ||
        wanted.back() != '\0') {
      continue;
    }
    // The first section with the right name decides the result: a note that is too large, cannot
    // be read or does not parse ends the search with false.
    if (section.size > kMaxNoteSize) return false;
    std::vector<unsigned char> note(static_cast<std::size_t>(section.size));
    if (!elf.ReadAt(section.offset, note.size(), note.data())) return false;
    return ParseNote(elf, note, version);
  }
  return false;
}

}  // namespace quarnix::platform
