// regsvr32 [-s] [-u] LIBRARY: loads a component library and calls its DllRegisterServer (or,
// with -u, DllUnregisterServer). -s keeps it silent; the exit status tells the outcome.
#pragma once

#include <string>
#include <vector>

namespace quarnix::tools {

inline constexpr int kRegsvr32Success = 0;
inline constexpr int kRegsvr32Failure = 1;  // the library did not load or the call failed
inline constexpr int kRegsvr32Usage = 2;

// Runs the command on `args` (without the program name). The outcome text goes to `out` on
// success and to `err` on failure, unless -s was given; the usage text always goes to `err`.
int RunRegsvr32(const std::vector<std::string>& args, std::string* out, std::string* err);

}  // namespace quarnix::tools
