// Windows system message texts and the mapping of POSIX errno values onto Windows codes.
#pragma once

#include <string>

namespace quarnix::platform {

// The system's message for `code`, word for word and ending in "\r\n" as Windows returns it;
// a code without a message gives "The system cannot find error message for error number N".
std::string ErrorText(long code);

// The Windows error code that stands for a POSIX errno value.
int ErrorCodeFromErrno(int errno_value);

// ErrorCodeFromErrno(errno): the "GetLastError()" of this platform.
int LastErrorCode();

}  // namespace quarnix::platform
