/*
 * Parses the arguments, loads the named library from its absolute path and calls one of its two
 * registration entry points, turning each outcome into text and an exit status. Help and version
 * are answered before any other parsing. Usage errors always go to `err`. Load, lookup and call
 * failures also go to `err`, and the success line goes to `out`, but only when -s was not given.
 */
#include "tools/regsvr32/regsvr32_command.h"

#include <filesystem>
#include <sstream>

#include "platform/automation/component_server.h"
#include "platform/automation/hresult.h"
#include "platform/automation/library.h"
#include "platform/command_line/command_line.h"
#include "platform/text/text.h"

namespace quarnix::tools {
namespace {

constexpr char kUsage[] =
    "Usage: regsvr32 [-s] [-u] LIBRARY\n"
    "       regsvr32 --help | --version\n"
    "Loads the component library and calls its DllRegisterServer, or with -u its\n"
    "DllUnregisterServer; -s (or /s, /u) keeps it silent, the exit status telling the outcome:\n"
    "0 done, 1 the library did not load or the call failed, 2 a usage error.\n";
constexpr platform::ProgramUsage kProgram{"regsvr32", kUsage};

// Exact two-character match: a '-' or '/' and the letter with its ASCII case folded. "/S" matches
// 's', as the test's Windows-style case needs, while "-sx" matches nothing.
bool IsOption(const std::string& arg, char letter) {
  return arg.size() == 2 && (arg[0] == '-' || arg[0] == '/') &&
         platform::FoldAscii(arg[1]) == letter;
}

}  // namespace

int RunRegsvr32(const std::vector<std::string>& args, std::string* out, std::string* err) {
  std::ostringstream answer;
  if (const auto answered = platform::AnswerHelpOrVersion(kProgram, args, answer)) {
    *out += answer.str();
    return *answered;
  }
  const auto usage_error = [err](std::string_view fault) {
    std::ostringstream text;
    platform::ReportUsageError(kProgram, fault, text);
    *err += text.str();
    return kRegsvr32Usage;
  };
  bool silent = false;
  bool unregister = false;
  std::string library_name;
  // Arguments may come in any order and switches may repeat. The empty check must come before
  // `arg[0]` is read. An argument starting with '/' that is not /s or /u does not start with '-',
  // so it is taken as the library name.
  for (const std::string& arg : args) {
    if (IsOption(arg, 's')) {
      silent = true;
    } else if (IsOption(arg, 'u')) {
      unregister = true;
    } else if (arg.empty()) {
      return usage_error("the library's name is empty");
    } else if (arg[0] == '-') {
      return usage_error("unknown option " + arg);
    } else if (!library_name.empty()) {
      // The message names the second name seen, not the first one kept.
      return usage_error("only one library can be given: " + arg);
    } else {
      library_name = arg;
    }
  }
  if (library_name.empty()) return usage_error("no library given");

  // `silent` is captured by reference, so the parsed switch decides whether the failure text is
  // kept. The exit status is kRegsvr32Failure either way.
  auto fail = [&](const std::string& text) {
    if (!silent) *err += text;
    return kRegsvr32Failure;
  };
  // The registered InprocServer32 path is where the library was loaded from: make it absolute.
  std::error_code ignored;
  // The error code is discarded: the load below reports any path that cannot be opened.
  const std::string path =
      std::filesystem::absolute(library_name, ignored).lexically_normal().string();
  const automation::Library library(path);
  if (!library.IsLoaded()) {
    return fail("The module \"" + library_name + "\" failed to load.\n" + library.error() + "\n");
  }
  const char* entry_point = unregister ? automation::kDllUnregisterServerName
                                       : automation::kDllRegisterServerName;
  // The same function-pointer type serves both entry points, since each is called with no
  // arguments and returns an HRESULT.
  const auto function =
      reinterpret_cast<automation::DllRegisterServerFunction>(library.Symbol(entry_point));
  if (function == nullptr) {
    return fail("The module \"" + library_name + "\" was loaded but the entry-point " +
                entry_point + " was not found.\n");
  }
  const automation::HRESULT hr = function();
  // Success or failure is decided only by Failed(hr). The message carries both the hex form and
  // the text for the code.
  if (automation::Failed(hr)) {
    return fail("The module \"" + library_name + "\" was loaded but the call to " + entry_point +
                " failed with error code " + automation::HresultHex(hr) + ".\n" +
                automation::HresultText(hr));
  }
  if (!silent) *out += std::string(entry_point) + " in " + library_name + " succeeded.\n";
  return kRegsvr32Success;
}

}  // namespace quarnix::tools
