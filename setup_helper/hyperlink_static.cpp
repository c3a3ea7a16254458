/*
 * Backs a hyperlink label. Attach sets the address and the text to show, Colour picks the label's
 * colour from its focus and visited state, and Open launches the address. Open tries the shell
 * first; if that fails, it runs the command registered for .htm files with the address appended.
 * Success marks the link visited, and failure yields a message built by FailureReason.
 */
#include "setup_helper/hyperlink_static.h"

#include <cstdio>

#include "platform/shell/shell_execute.h"
#include "shared/registry_store.h"

namespace quarnix::setup {
namespace {

constexpr size_t kRegistryTextLimit = 260;

}  // namespace

// An empty address takes the window text, and an empty window text shows the address. For example,
// Attach("Help", "") sets the address to "Help" and returns "Help".
std::string HyperlinkStatic::Attach(std::string_view window_text, std::string_view address) {
  address_ = address.empty() ? std::string(window_text) : std::string(address);
  return window_text.empty() ? address_ : std::string(window_text);
}

std::uint32_t HyperlinkStatic::Colour() const {
  // Focus takes precedence over the visited state.
  if (focus_) return kFocusColour;
  return visited_ ? kVisitedColour : kUnvisitedColour;
}

std::string HyperlinkStatic::RegisteredOpenCommand() {
  std::string type;
  // The .htm file type and then its open command are read. A missing value, or one of 260
  // characters or more, gives "", which Open treats as having no fallback.
  if (!shared::RegistryStore::ReadString(shared::HKEY_CLASSES_ROOT, ".htm", "", &type) ||
      type.size() >= kRegistryTextLimit) {
    return "";
  }
  std::string command;
  if (!shared::RegistryStore::ReadString(shared::HKEY_CLASSES_ROOT,
                                         type + "\\shell\\open\\command", "", &command) ||
      command.size() >= kRegistryTextLimit) {
    return "";
  }
  // Cut before a quoted "%1" (its opening quote included), else before a bare one.
  const size_t quoted = command.find("\"%1\"");
  if (quoted != std::string::npos) return command.substr(0, quoted);
  const size_t bare = command.find("%1");
  return bare != std::string::npos ? command.substr(0, bare) : command;
}

std::string HyperlinkStatic::Open() {
  int code = platform::ShellExecuteOpen(address_);
  if (code <= 32) {
    const std::string command = RegisteredOpenCommand();
    if (!command.empty()) {
      const int started = platform::WinExec(command + " " + address_);
      // A failed fallback keeps the shell's code, so the message describes the first failure.
      if (started > 32) code = started;
    }
  }
  // Only success marks the link visited, which changes its colour.
  if (code > 32) {
    visited_ = true;
    return "";
  }
  return "Can't open link:\n\n" + FailureReason(code);
}

std::string HyperlinkStatic::FailureReason(int code) {
  switch (code) {
    case 0: return "The operating system is out\nof memory or resources.";
    case 2: return "The specified file was not found.";
    case 3: return "The specified path was not found.";
    case 5: return "The operating system denied\naccess to the specified file.";
    case 8: return "There was not enough memory to complete the operation.";
    case 11: return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case 26: return "A sharing violation occurred. ";
    case 27: return "The filename association is\nincomplete or invalid.";
    case 28: return "The DDE transaction could not\nbe completed because the request timed out.";
    case 29: return "The DDE transaction failed.";
    case 30:
      return "The DDE transaction could not\nbe completed because other DDE transactions\nwere "
             "being processed.";
    case 31: return "There is no application associated\nwith the given filename extension.";
    case 32: return "The specified dynamic-link library was not found.";
    // Codes not in the table are shown by number, for example "Unknown Error (42) occurred.".
    default: {
      char text[64];
      std::snprintf(text, sizeof text, "Unknown Error (%d) occurred.", code);
      return text;
    }
  }
}

}  // namespace quarnix::setup
