// Texts between the host (UTF-8) and the script engine, which keeps a string as CESU-8: each
// UTF-16 unit of a script string is one UTF-8-like sequence, so a character beyond U+FFFF is
// two three-byte surrogate sequences and the script's string length counts UTF-16 units.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::platform {

// UTF-8 (invalid sequences read as U+FFFD) to the engine's form.
std::string Utf8ToEngineText(std::string_view utf8);
// The engine's form to UTF-8: surrogate pairs become one character, a lone surrogate U+FFFD.
std::string EngineTextToUtf8(std::string_view engine_text);

}  // namespace quarnix::platform
