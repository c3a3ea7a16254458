// The quarnix-reg command line: query, add, delete, export and import on the registry.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quarnix::reg {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // the registry or a file refused; its text on `err`
inline constexpr int kExitUsage = 2;

// `args` are the arguments after the program name. Results go to `out`, messages to `err`.
int RunRegCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quarnix::reg
