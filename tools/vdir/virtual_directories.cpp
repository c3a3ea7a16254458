/*
 * Adds or removes one NAME=FOLDER line in section VirtualDirectories of WebServer.ini in the
 * installation folder, and serves as the main of both command-line programs. Each operation checks
 * the name, then (for add) the folder, then that the installation folder exists, before the file
 * is touched, so rejected input writes nothing. Each returns "" or a message.
 * RunVirtualDirectoryCommand answers help and version, separates options from words, checks the
 * word count and prints any message after the program's name.
 */
#include "tools/vdir/virtual_directories.h"

#include <iostream>
#include <vector>

#include "platform/command_line/command_line.h"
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

// "" means the folder exists. Otherwise this returns the message to show.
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
  // Absolute means starting with '/'. The empty check keeps `front()` from being called on an
  // empty view.
  if (folder.empty() || folder.front() != '/') {
    return "The folder of a virtual directory must be an absolute path: \"" +
           std::string(folder) + "\".";
  }
  if (std::string message = CheckFolder(installation_folder); !message.empty()) return message;
  // The result of SetValue is returned as is. The test shows that a name differing only in case
  // replaces the existing line, which keeps its first spelling.
  return shared::IniStore::SetValue(WebServerIni(installation_folder), kSection, name, folder);
}

std::string RemoveVirtualDirectory(std::string_view installation_folder, std::string_view name) {
  if (std::string message = shared::CheckVirtualDirectoryName(name); !message.empty()) {
    return message;
  }
  if (std::string message = CheckFolder(installation_folder); !message.empty()) return message;
  const std::string file = WebServerIni(installation_folder);
  // A missing file means nothing is listed, so removal succeeds without creating the file.
  if (!shared::SystemHelpers::FileExists(file)) return "";
  return shared::IniStore::DeleteKey(file, kSection, name);
}

int RunVirtualDirectoryCommand(bool add, int argc, char** argv) {
  static constexpr platform::ProgramUsage kVdiradd{
      "vdiradd",
      "usage: vdiradd [--] NAME FOLDER\n"
      "       vdiradd --help | --version\n"
      "The web server serves the URL folder /NAME from FOLDER (an absolute path): the line\n"
      "NAME=FOLDER in section VirtualDirectories of the installation's WebServer.ini.\n"
      "A NAME that starts with \"-\" follows \"--\".\n"};
  static constexpr platform::ProgramUsage kVdirdel{
      "vdirdel",
      "usage: vdirdel [--] NAME\n"
      "       vdirdel --help | --version\n"
      "The web server no longer serves the URL folder /NAME: its line leaves section\n"
      "VirtualDirectories of the installation's WebServer.ini. A NAME not listed is gone\n"
      "already. A NAME that starts with \"-\" follows \"--\".\n"};
  const platform::ProgramUsage& program = add ? kVdiradd : kVdirdel;
  // argv[0] is skipped; an argc of 1 gives an empty list.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (const auto answered = platform::AnswerHelpOrVersion(program, arguments, std::cout)) {
    return *answered;
  }
  std::vector<std::string> words;
  bool options_ended = false;
  // Only the first "--" ends option parsing; after it, a later "--" or a name starting with "-" is
  // kept as a word.
  for (const std::string& argument : arguments) {
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (!options_ended && platform::LooksLikeOption(argument)) {
      return platform::ReportUsageError(program, "unknown option " + argument, std::cerr);
    } else {
      words.push_back(argument);
    }
  }
  // vdiradd needs exactly NAME and FOLDER, vdirdel exactly NAME.
  if (words.size() != (add ? 2u : 1u)) {
    return platform::ReportUsageError(
        program, add ? "a NAME and a FOLDER are needed" : "one NAME is needed", std::cerr);
  }
  // Found from the running program's location, so the file edited belongs to the installation the
  // program lives in.
  const std::string installation = platform::InstallationFolderOfProgram();
  const std::string result = add ? AddVirtualDirectory(installation, words[0], words[1])
                                 : RemoveVirtualDirectory(installation, words[0]);
  // For example: "vdirdel: The installation folder /x does not exist." on stderr.
  if (!result.empty()) {
    std::cerr << program.name << ": " << result << "\n";
    return platform::kExitFailure;
  }
  return platform::kExitSuccess;
}

}  // namespace quarnix::tools
