// quarnix-uninstall: the uninstall page for hosts without a display. It opens the page of the
// kind asked for, ticks the packages or components named, asks for confirmation (unless
// --yes), runs the plan with the phase texts and a progress bar, and prints the page's final
// text.
//
//   quarnix-uninstall packages NAME... [--yes]     Oxbrin, Pellmora
//   quarnix-uninstall components NAME... [--yes]   QelZIP, QelSMTP, ...
//   quarnix-uninstall complete [--yes]
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quarnix::uninstaller {

inline constexpr int kExitUninstalled = 0;
inline constexpr int kExitNothingUninstalled = 1;
inline constexpr int kExitUsage = 2;

// `terminal`: standard output is a terminal, where the progress bar is redrawn in place.
int RunUninstallCommand(const std::vector<std::string>& args, std::istream& in,
                        std::ostream& out, std::ostream& err, bool terminal);

}  // namespace quarnix::uninstaller
