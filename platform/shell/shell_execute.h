// ShellExecuteA's "open" and WinExec. Opening a document, folder or web address is xdg-open's
// job here; its outcome is given as ShellExecute gives it: a value above 32 on success, else
// one of ShellExecute's failure codes (2 file not found, 3 path not found, 31 no application
// associated). The window state (SW_SHOW, SW_SHOWMAXIMIZED) is the desktop's to choose.
#pragma once

#include <string_view>

namespace quarnix::platform {

inline constexpr int kShellExecuteSuccess = 42;
inline constexpr int kSeErrFileNotFound = 2;
inline constexpr int kSeErrPathNotFound = 3;
inline constexpr int kSeErrNoAssociation = 31;

// A target without a scheme ("name:") is a local path that must exist. xdg-open is started
// detached (its own session, standard streams on /dev/null) and not waited for: what it
// starts may run as long as the user keeps it, as a document opened on Windows does.
int ShellExecuteOpen(std::string_view target);

// Starts the command line (Windows quoting rules, no shell) detached, without waiting for it:
// a value above 31 when it started, else ERROR_FILE_NOT_FOUND (2) or ERROR_PATH_NOT_FOUND (3).
int WinExec(std::string_view command_line);

}  // namespace quarnix::platform
