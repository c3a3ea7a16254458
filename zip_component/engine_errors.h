// The component's words for what went wrong inside the engine.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::qelzip {

// "Cannot open file " + zip_file + ". It does not appear to be a valid zip"
std::string CannotOpenMessage(std::string_view zip_file);

// The exception being handled, in words: a CZipException's description of its cause, a file
// error's system text (without its line break), or a general text for anything else. Call it
// only inside a catch block.
std::string DescribeCurrentError();

}  // namespace quarnix::qelzip
