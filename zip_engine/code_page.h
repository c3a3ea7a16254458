// Entry names on disk use code page 437 (the OEM code page of the archives' origin); in memory
// they are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::zip {

std::string Cp437ToUtf8(std::string_view cp437);
// False (and `cp437` unspecified) when the text is not valid UTF-8 or holds a character
// code page 437 lacks.
bool Utf8ToCp437(std::string_view utf8, std::string& cp437);

}  // namespace quarnix::zip
