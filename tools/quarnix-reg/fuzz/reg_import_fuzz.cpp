// libFuzzer target: arbitrary bytes imported as a ".reg" file by `quarnix-reg import`, into a
// registry of its own that is emptied before every input.
//
// A file the parser accepts must: format and parse back to the same keys and values; import
// without error; read back from the registry as the file set it (the last setting of a value
// wins, keys and names compare without case, trailing backslashes of a key path do not count);
// and export, for every root it touched, to a file that parses and holds each of those values.
// Beyond the sanitizers' findings the target stops on any of these disagreements.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "tools/quarnix-reg/reg_command.h"
#include "tools/quarnix-reg/reg_file.h"

namespace {

namespace fs = std::filesystem;
namespace p = quarnix::platform;
using quarnix::reg::FormatRegFile;
using quarnix::reg::ParseRegFile;
using quarnix::reg::RegFileKey;
using quarnix::reg::RunRegCommand;

void Require(bool holds) {
  if (!holds) std::abort();
}

const fs::path& ScratchFolder() {
  static const fs::path folder = [] {
    const fs::path path =
        fs::temp_directory_path() / ("quarnix-reg-fuzz-" + std::to_string(std::random_device()()));
    fs::create_directories(path);
    setenv("QUARNIX_REGISTRY", (path / "registry.db").c_str(), 1);
    return path;
  }();
  return folder;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool SameKeys(const std::vector<RegFileKey>& a, const std::vector<RegFileKey>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].root != b[i].root || a[i].subkey != b[i].subkey ||
        a[i].values.size() != b[i].values.size()) {
      return false;
    }
    for (std::size_t j = 0; j < a[i].values.size(); ++j) {
      const p::RegistryValue& x = a[i].values[j];
      const p::RegistryValue& y = b[i].values[j];
      if (x.name != y.name || x.type != y.type || x.data != y.data) return false;
    }
  }
  return true;
}

// A key path as the registry tells keys apart.
std::string KeyIdentity(std::string_view subkey) {
  while (!subkey.empty() && subkey.back() == '\\') subkey.remove_suffix(1);
  return p::FoldAscii(subkey);
}

struct Expected {
  p::RegistryRoot root;
  std::string subkey;
  p::RegistryValue value;
};

// The value each (root, key, name) must hold after the import: the file's last setting of it.
std::vector<Expected> ExpectedValues(const std::vector<RegFileKey>& keys) {
  std::map<std::tuple<int, std::string, std::string>, Expected> last;
  for (const RegFileKey& key : keys) {
    for (const p::RegistryValue& value : key.values) {
      last[{static_cast<int>(key.root), KeyIdentity(key.subkey), p::FoldAscii(value.name)}] =
          Expected{key.root, key.subkey, value};
    }
  }
  std::vector<Expected> expected;
  for (const auto& [identity, value] : last) expected.push_back(value);
  return expected;
}

bool Holds(const std::vector<RegFileKey>& exported, const Expected& expected) {
  for (const RegFileKey& key : exported) {
    if (key.root != expected.root || KeyIdentity(key.subkey) != KeyIdentity(expected.subkey)) {
      continue;
    }
    for (const p::RegistryValue& value : key.values) {
      if (p::EqualsNoCase(value.name, expected.value.name)) {
        return value.type == expected.value.type && value.data == expected.value.data;
      }
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& scratch = ScratchFolder();
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  std::vector<RegFileKey> keys;
  std::string error;
  if (!ParseRegFile(content, &keys, &error)) {
    Require(!error.empty() && keys.empty());
    return 0;
  }
  std::vector<RegFileKey> again;
  Require(ParseRegFile(FormatRegFile(keys), &again, &error));
  Require(SameKeys(keys, again));

  for (const char* name : {"registry.db", "registry.db-wal", "registry.db-shm"}) {
    fs::remove(scratch / name);
  }
  const fs::path file = scratch / "in.reg";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  std::ostringstream out;
  std::ostringstream err;
  Require(RunRegCommand({"import", file.string()}, out, err) == quarnix::reg::kExitSuccess);

  const std::vector<Expected> expected = ExpectedValues(keys);
  for (const Expected& each : expected) {
    p::RegistryValue stored;
    Require(p::RegistryQueryValue(each.root, each.subkey, each.value.name, &stored) == 0);
    Require(stored.type == each.value.type && stored.data == each.value.data);
  }
  std::map<int, std::vector<RegFileKey>> exports;
  for (const RegFileKey& key : keys) {
    std::vector<RegFileKey>& exported = exports[static_cast<int>(key.root)];
    if (!exported.empty()) continue;
    const fs::path export_file = scratch / "out.reg";
    Require(RunRegCommand({"export", std::string(p::RegistryRootName(key.root)),
                           export_file.string()},
                          out, err) == quarnix::reg::kExitSuccess);
    Require(ParseRegFile(ReadAll(export_file), &exported, &error));
  }
  for (const Expected& each : expected) Require(Holds(exports[static_cast<int>(each.root)], each));
  return 0;
}
