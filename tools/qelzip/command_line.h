// The command line of qelzip: `qelzip [--page PATH] OPERATION [OPTION]...`.
#pragma once

#include <string>
#include <vector>

namespace quarnix::tools {

// One option, to be applied to the object in the order given.
struct MemberSetting {
  std::string member;  // "ZipFile", "CreateNew", "Add", ...
  bool is_number = false;
  int number = 0;
  std::string text;
  bool is_method = false;  // Add and AddFolder are methods, the rest properties
};

struct QelzipCommand {
  bool has_page = false;
  std::string page;
  std::string operation;  // the member name: "Zip", "UnZip", "List", "Extract", "Delete"
  std::vector<MemberSetting> settings;
};

// "" and *command on success; otherwise the usage error to show.
std::string ParseQelzipCommand(const std::vector<std::string>& arguments, QelzipCommand* command);

inline constexpr char kQelzipUsage[] =
    "usage: qelzip [--page PATH] zip|unzip|list|extract|delete [OPTION]...\n"
    "       qelzip --help | --version\n"
    "options: --zipfile TEXT, --target TEXT, --password TEXT, --create-new N, --use-path N,\n"
    "         --subfolders N, --name-conflict TEXT, --add TEXT, --add-folder TEXT\n";

}  // namespace quarnix::tools
