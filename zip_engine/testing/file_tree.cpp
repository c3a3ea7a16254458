/*
 * Builds and compares in-memory snapshots of folder trees. ReadTree walks a folder into a map
 * keyed by relative "/"-separated path. WriteSampleTree writes a fixed tree to disk and returns
 * the same map, and DescribeDifferences reports each path that is missing, differs or is
 * unexpected between two maps. RandomBytes gives repeatable binary content from a seed.
 */
#include "zip_engine/testing/file_tree.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace quarnix::zip::testing {

namespace fs = std::filesystem;

FileTree ReadTree(const std::string& folder) {
  FileTree tree;
  std::error_code error;
  // Errors are reported through error instead of being thrown, and a missing folder yields the end
  // iterator and so an empty tree.
  for (auto it = fs::recursive_directory_iterator(folder, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string relative = fs::relative(it->path(), folder).generic_string();
    if (it->is_directory()) {
      // Folders get a trailing slash and empty content, the same form WriteSampleTree returns, so
      // matching trees compare equal.
      tree[relative + "/"] = "";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      tree[relative] = content.str();
    }
  }
  return tree;
}

std::string DescribeDifferences(const FileTree& expected, const FileTree& actual) {
  std::string differences;
  for (const auto& [path, content] : expected) {
    auto found = actual.find(path);
    if (found == actual.end()) {
      differences += "missing " + path + "\n";
    } else if (found->second != content) {
      differences += "differs " + path + " (" + std::to_string(found->second.size()) +
                     " bytes, expected " + std::to_string(content.size()) + ")\n";
    }
  }
  for (const auto& [path, content] : actual) {
    // The second pass finds only paths absent from expected, so a differing file is reported once.
    if (!expected.contains(path)) differences += "unexpected " + path + "\n";
  }
  return differences;
}

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  // Each byte is the low 8 bits of one generator output, so the same seed and size always give the
  // same bytes.
  for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
  return bytes;
}

FileTree WriteSampleTree(const std::string& folder) {
  std::string text;
  // Lines are added until the text reaches 150000 bytes; the varying numbers keep the lines from
  // all being identical.
  for (int line = 0; text.size() < 150000; ++line) {
    text += "Line " + std::to_string(line) + ": the quick brown fox jumps over the lazy dog " +
            std::to_string(line * 7919 % 1000) + "\n";
  }
  const FileTree tree = {
      {"text.txt", text},
      {"random.bin", RandomBytes(70000, 1)},
      {"empty.txt", ""},
      {"empty folder/", ""},
      {"docs/", ""},
      {"docs/notes.txt", "notes\r\nwith CRLF\r\n"},
      {"docs/deeper/", ""},
      {"docs/deeper/small.bin", RandomBytes(100, 2)},
  };
  for (const auto& [path, content] : tree) {
    const fs::path full = fs::path(folder) / path;
    if (path.ends_with('/')) {
      // create_directories also makes any missing parents, so the map's order of folders and files
      // does not matter.
      fs::create_directories(full);
    } else {
      fs::create_directories(full.parent_path());
      // Binary mode keeps the CRLF in docs/notes.txt byte for byte.
      std::ofstream out(full, std::ios::binary | std::ios::trunc);
      out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
  }
  return tree;
}

}  // namespace quarnix::zip::testing
