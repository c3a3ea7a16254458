// libFuzzer target: arbitrary bytes compiled as an .asp page; nothing is run. The input is the
// page and, after each zero byte, one of three include files it and they may name
// ("a.inc", "sub/b.inc", "c.inc"), so includes nest, repeat and loop as the input says. The
// site lies in a scratch folder beside another folder holding a file the site must not reach.
//
// Beyond the sanitizers' findings (a run over the time-out or memory limit included) it stops
// when a compiled page names an include outside the site, when its line table does not cover
// every program line, or when a refusal comes without its "FILE:LINE: text".
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "script_host/page_compiler.h"

namespace {

namespace fs = std::filesystem;
using quarnix::script_host::CompiledPage;
using quarnix::script_host::CompilePage;

const fs::path& ScratchFolder() {
  static const fs::path folder = [] {
    const fs::path path = fs::temp_directory_path() /
                          ("quarnix-page-fuzz-" + std::to_string(std::random_device()()));
    fs::create_directories(path / "site" / "sub");
    fs::create_directories(path / "other");
    std::ofstream(path / "other" / "secret.inc") << "<% secret(); %>";
    return path;
  }();
  return folder;
}

void WriteFile(const fs::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

bool LiesInSite(const std::string& path, const std::string& site) {
  return path.starts_with(site + "/");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& scratch = ScratchFolder();
  const std::string site = (scratch / "site").string();
  const fs::path files[] = {scratch / "site" / "page.asp", scratch / "site" / "a.inc",
                            scratch / "site" / "sub" / "b.inc", scratch / "site" / "c.inc"};
  std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const fs::path& file : files) {
    const std::size_t end = std::min(input.find('\0'), input.size());
    WriteFile(file, input.substr(0, end));
    input.remove_prefix(std::min(end + 1, input.size()));
  }

  CompiledPage page;
  std::string error;
  if (!CompilePage(files[0].string(), site, &page, &error)) {
    if (error.find(": ") == std::string::npos) std::abort();
    return 0;
  }
  if (page.files.empty()) std::abort();
  for (std::size_t i = 1; i < page.files.size(); ++i) {
    if (!LiesInSite(page.files[i], site)) std::abort();
  }
  const auto program_lines = std::count(page.program.begin(), page.program.end(), '\n') + 1;
  if (page.lines.size() != static_cast<std::size_t>(program_lines)) std::abort();
  for (const auto& origin : page.lines) {
    if (origin.file < 0 || static_cast<std::size_t>(origin.file) >= page.files.size() ||
        origin.line < 1) {
      std::abort();
    }
  }
  page.Where(0);
  page.Where(static_cast<int>(program_lines) + 1);
  return 0;
}
