#include "tools/vdir/virtual_directories.h"

#include <cstdio>

#include "platform/process/program_path.h"
#include "shared/ini_store.h"
#include "shared/system_helpers.h"
#include "shared/virtual_directory_name.h"

namespace quarnix::tools {
namespace {

constexpr std::string_view kSection = "VirtualDirectories";

std::string WebServerIni(std::string_view installation_folder) {
  return std::string(installation_folder) + "/WebServer.ini";
}

std::string CheckFolder(std::string_view installation_folder) {
  if (!shared::SystemHelpers::FolderExists(installation_folder)) {
    return "The installation folder " + std::string(installation_folder) + " does not exist.";
  }
  return "";
}

}  // namespace

std::string AddVirtualDirectory(std::string_view installation_folder, std::string_view name,
                                std::string_view folder) {
  if (std::string message = shared::CheckVirtualDirectoryName(name); !message.empty()) {
    return message;
  }
  if (folder.empty() || folder.front() != '/') {
    return "The folder of a virtual directory must be an absolute path: \"" +
           std::string(folder) + "\".";
  }
  if (std::string message = CheckFolder(installation_folder); !message.empty()) return message;
  return shared::IniStore::SetValue(WebServerIni(installation_folder), kSection, name, folder);
}

std::string RemoveVirtualDirectory(std::string_view installation_folder, std::string_view name) {
  if (std::string message = shared::CheckVirtualDirectoryName(name); !message.empty()) {
    return message;
  }
  if (std::string message = CheckFolder(installation_folder); !message.empty()) return message;
  const std::string file = WebServerIni(installation_folder);
  if (!shared::SystemHelpers::FileExists(file)) return "";
  return shared::IniStore::DeleteKey(file, kSection, name);
}

int RunVirtualDirectoryCommand(bool add, int argc, char** argv) {
  const char* program = add ? "vdiradd" : "vdirdel";
  if (argc != (add ? 3 : 2)) {
    std::fprintf(stderr, add ? "usage: %s NAME FOLDER\n" : "usage: %s NAME\n", program);
    return 2;
  }
  const std::string installation = platform::InstallationFolderOfProgram();
  const std::string result = add ? AddVirtualDirectory(installation, argv[1], argv[2])
                                 : RemoveVirtualDirectory(installation, argv[1]);
  if (!result.empty()) {
    std::fprintf(stderr, "%s: %s\n", program, result.c_str());
    return 1;
  }
  return 0;
}

}  // namespace quarnix::tools
