// Keeps docs/architecture.md true: every #include line of every source file must be allowed by
// the page's table "What each folder may include". The rules are read from the page itself, so
// the page and this test cannot disagree; a new folder or dependency is one row there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace quarnix::docs {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The `quoted` tokens of a table cell.
std::vector<std::string> Tokens(const std::string& cell) {
  std::vector<std::string> tokens;
  static const std::regex kToken("`([^`]+)`");
  for (auto it = std::sregex_iterator(cell.begin(), cell.end(), kToken);
       it != std::sregex_iterator(); ++it) {
    tokens.push_back((*it)[1]);
  }
  return tokens;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// A folder and everything below it: "platform/ui" holds "platform/ui/x.h" but not
// "platform/uix/x.h".
bool Holds(const std::string& folder, const std::string& path) {
  return path == folder || StartsWith(path, folder + "/");
}

struct Row {
  std::string folder;
  std::vector<std::string> may_include;
  std::vector<std::string> private_headers;
};

// The table of docs/architecture.md and the judgement of one include line.
class IncludeRules {
 public:
  explicit IncludeRules(const std::string& page) {
    std::istringstream lines(page);
    std::string line;
    bool in_section = false;
    while (std::getline(lines, line)) {
      if (StartsWith(line, "## ")) in_section = line == "## What each folder may include";
      if (!in_section || !StartsWith(line, "| `")) continue;
      std::vector<std::string> cells;
      std::istringstream row(line.substr(1));
      std::string cell;
      while (std::getline(row, cell, '|')) cells.push_back(cell);
      if (cells.size() < 3) continue;
      const std::vector<std::string> folder = Tokens(cells[0]);
      if (folder.size() != 1) continue;
      rows_.push_back({folder[0], Tokens(cells[1]), Tokens(cells[2])});
      for (const std::string& token : rows_.back().may_include) {
        if (StartsWith(token, "<") && token != "<filesystem>" && token != "<fstream>") {
          libraries_.push_back(token);
        }
      }
    }
  }

  bool empty() const { return rows_.empty(); }

  // The row of the folder a source file or included header lies in: the longest one that holds
  // it ("tools" holds programs without a row of their own).
  const Row* RowOf(const std::string& path) const {
    const Row* best = nullptr;
    for (const Row& row : rows_) {
      if (Holds(row.folder, path) && (best == nullptr || row.folder.size() > best->folder.size())) {
        best = &row;
      }
    }
    return best;
  }

  // "" when `file` (relative to the source folder) may include `header` (as written between
  // the quotes or angle brackets, `angle` telling which), otherwise why not.
  std::string Check(const std::string& file, const std::string& header, bool angle) const {
    const Row* own = RowOf(file);
    if (own == nullptr) return "its folder has no row in the table";
    // A program without a row of its own is still its own folder.
    const std::string own_folder = OwnFolder(*own, file);
    const bool test = IsTestFile(file);
    // Our own headers are always named with their folder; anything else is a library's.
    if (angle || header.find('/') == std::string::npos) {
      return CheckSystemHeader(*own, header, test);
    }

    const Row* target = RowOf(header);
    if (target == nullptr) return "\"" + header + "\" lies in no folder of the table";
    const std::string target_folder = OwnFolder(*target, header);
    if (IsTestFile(header) && !test) return "test support outside the tests";
    if (target_folder == own_folder) return "";
    const std::string name = header.substr(header.rfind('/') + 1);
    if (std::count(target->private_headers.begin(), target->private_headers.end(), name) != 0) {
      return "\"" + header + "\" is private to " + target->folder;
    }
    if (Allows(*own, target->folder)) return "";
    if (test && Holds("platform", target->folder)) return "";
    return own->folder + " may not include " + target->folder;
  }

 private:
  static bool IsTestFile(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    return name.find("_test.") != std::string::npos || StartsWith(name, "test_") ||
           path.find("/testing/") != std::string::npos ||
           path.find("/fuzz/") != std::string::npos || Holds("bench", path);
  }

  // The row's folder, or for the catch-all "tools" row the program's own folder.
  static std::string OwnFolder(const Row& row, const std::string& path) {
    if (row.folder != "tools") return row.folder;
    const size_t slash = path.find('/', row.folder.size() + 1);
    return slash == std::string::npos ? row.folder : path.substr(0, slash);
  }

  static bool Allows(const Row& row, const std::string& folder) {
    return std::any_of(row.may_include.begin(), row.may_include.end(), [&](const std::string& t) {
      return t == folder || (t.ends_with("/") && t != "/" && StartsWith(folder, t) &&
                             folder != "platform/testing");
    });
  }

  std::string CheckSystemHeader(const Row& own, const std::string& header, bool test) const {
    if (test) return "";
    const bool file_access = header == "filesystem" || header == "fstream";
    const bool standard = header.find('.') == std::string::npos &&
                          header.find('/') == std::string::npos && !file_access;
    if (standard) return "";
    const std::string token = "<" + header + ">";
    for (const std::string& allowed : own.may_include) {
      if (allowed == token) return "";
      if (allowed.ends_with("/>") && StartsWith(token, allowed.substr(0, allowed.size() - 1))) {
        return "";
      }
    }
    const bool library = std::any_of(libraries_.begin(), libraries_.end(), [&](const auto& l) {
      return l == token || (l.ends_with("/>") && StartsWith(token, l.substr(0, l.size() - 1)));
    });
    const bool posix = std::count(own.may_include.begin(), own.may_include.end(), "POSIX") != 0;
    if (!library && posix) return "";
    return own.folder + " may not include " + token;
  }

  std::vector<Row> rows_;
  std::vector<std::string> libraries_;  // every library header or folder a row names
};

const fs::path kSource = QUARNIX_SOURCE_DIR;

const IncludeRules& Rules() {
  static const IncludeRules rules(ReadText(kSource / "docs/architecture.md"));
  return rules;
}

TEST(ArchitectureTest, TheTableDecidesKnownGoodAndBadIncludes) {
  ASSERT_FALSE(Rules().empty()) << "no table under \"## What each folder may include\"";
  struct Case {
    const char* file;
    const char* header;
    bool angle;
    bool allowed;
  };
  const Case cases[] = {
      // Downward calls the table names, with their reasons.
      {"sentrel/policy_file.cpp", "platform/file_system/file_system.h", false, true},
      {"zip_component/zip_operation.cpp", "platform/text/text.h", false, true},
      {"platform/request/object_context.h", "platform/automation/hresult.h", false, true},
      {"zip_engine/zip_archive.cpp", "zlib.h", true, true},
      {"platform/registry/registry.cpp", "sqlite3.h", true, true},
      {"platform/ui/view/window.cpp", "FL/Fl_Window.H", true, true},
      {"tools/quarnix-reg/reg_command.cpp", "tools/quarnix-reg/reg_file.h", false, true},
      {"shared/system_helpers.cpp", "platform/process/process.h", false, true},
      // Reaching up or sideways.
      {"sentrel/site_lookup.cpp", "zip_component/zip_object.h", false, false},
      {"zip_engine/storage.cpp", "shared/registry_store.h", false, false},
      {"platform/text/text.cpp", "platform/file/file.h", false, false},
      {"tools/qelzip/main.cpp", "zip_component/zip_object.h", false, false},
      {"tools/qelzip/main.cpp", "tools/regsvr32/regsvr32_command.h", false, false},
      // A facility's private header.
      {"tools/quarnix-reg/reg_file.cpp", "platform/registry/registry_path.h", false, false},
      {"platform/registry/registry.cpp", "platform/registry/registry_path.h", false, true},
      // File access and library headers outside the platform.
      {"zip_engine/extract_path.cpp", "filesystem", true, false},
      {"tools/quarnix-reg/reg_command.cpp", "fstream", true, false},
      {"tools/quarnix-reg/reg_command.cpp", "vector", true, true},
      {"shared/ini_store.cpp", "sys/stat.h", true, false},
      {"shared/ini_store.cpp", "sqlite3.h", true, false},
      {"platform/file/file.cpp", "sqlite3.h", true, false},
      {"platform/file/file.cpp", "sys/stat.h", true, true},
      // Test support only in tests, which may also use the platform directly.
      {"shared/ini_store.cpp", "platform/testing/temp_folder.h", false, false},
      {"shared/ini_store_test.cpp", "platform/testing/temp_folder.h", false, true},
      {"zip_component/zip_object_test.cpp", "zip_engine/test_archive.h", false, true},
      {"zip_component/zip_object_test.cpp", "shared/testing/installation_fixture.h", false, true},
      {"zip_component/zip_object_test.cpp", "platform/registry/registry.h", false, true},
      {"zip_engine/storage_test.cpp", "sys/stat.h", true, true},
      {"sentrel/sentrel_gate_test.cpp", "zip_component/testing/script_zip.h", false, false},
      // Folders still to come: allowed includes pass, others fail.
      {"script_host/host.cpp", "platform/automation/create_object.h", false, true},
      {"script_host/host.cpp", "zip_component/zip_object.h", false, false},
      {"script_host/host.cpp", "duktape.h", true, false},
      {"script_host/host.cpp", "duktape.h", false, false},
      {"platform/script_engine/engine.cpp", "duktape.h", false, true},
      {"admin_component/quarnix_box.cpp", "sentrel/admin_page_gate.h", false, true},
      {"setup_helper/wizard.cpp", "platform/ui/page.h", false, true},
      {"uninstaller/plan.cpp", "sys/stat.h", true, false},
      {"uninstaller/plan.cpp", "admin_component/quarnix_box.h", false, false},
      {"tools/newtool/main.cpp", "shared/registry_store.h", false, true},
      // A folder the table does not know.
      {"newfolder/x.cpp", "platform/text/text.h", false, false},
      {"shared/x.cpp", "newfolder/x.h", false, false},
  };
  for (const Case& c : cases) {
    const std::string reason = Rules().Check(c.file, c.header, c.angle);
    EXPECT_EQ(reason.empty(), c.allowed) << c.file << " includes " << c.header << ": " << reason;
  }
}

TEST(ArchitectureTest, EveryIncludeLineIsAllowedByTheTable) {
  ASSERT_FALSE(Rules().empty());
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  int files = 0;
  for (auto it = fs::recursive_directory_iterator(kSource); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name.starts_with(".") || name.starts_with("build") ||
                               name == "demo" || name == "third_party")) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string extension = it->path().extension().string();
    if (!it->is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
    const std::string file = fs::relative(it->path(), kSource).generic_string();
    if (file.find('/') == std::string::npos) continue;
    ++files;
    std::istringstream lines(ReadText(it->path()));
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
      if (line.find("include") == std::string::npos) continue;
      if (!std::regex_search(line, match, kInclude)) continue;
      const std::string reason = Rules().Check(file, match[2], match[1] == "<");
      EXPECT_EQ(reason, "") << file << ": " << line
                            << "\n  (the table is in docs/architecture.md, "
                               "\"What each folder may include\")";
    }
  }
  EXPECT_GT(files, 100);
}

}  // namespace
}  // namespace quarnix::docs
