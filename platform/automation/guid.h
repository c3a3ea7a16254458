// Globally unique identifiers of classes, interfaces and type libraries, and their registry
// form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http/web_input.h"

namespace quarnix::automation {

struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};

  friend constexpr bool operator==(const Guid&, const Guid&) = default;
};

namespace guid_internal {

// Reads `digits` hex digits at `text[at]`; false on a non-digit.
constexpr bool ReadHex(std::string_view text, std::size_t at, int digits, std::uint32_t* value) {
  std::uint32_t result = 0;
  for (int i = 0; i < digits; ++i) {
    const int digit = platform::HexDigitValue(text[at + i]);
    if (digit < 0) return false;
    result = result * 16 + static_cast<std::uint32_t>(digit);
  }
  *value = result;
  return true;
}

}  // namespace guid_internal

// The braced registry form, in either letter case; nothing else is accepted. constexpr, so that
// a component writes its fixed identifiers as text: ParseGuid("{...}").value().
constexpr std::optional<Guid> ParseGuid(std::string_view text) {
  using guid_internal::ReadHex;
  if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' ||
      text[14] != '-' || text[19] != '-' || text[24] != '-') {
    return std::nullopt;
  }
  Guid guid;
  std::uint32_t part = 0;
  if (!ReadHex(text, 1, 8, &part)) return std::nullopt;
  guid.data1 = part;
  if (!ReadHex(text, 10, 4, &part)) return std::nullopt;
  guid.data2 = static_cast<std::uint16_t>(part);
  if (!ReadHex(text, 15, 4, &part)) return std::nullopt;
  guid.data3 = static_cast<std::uint16_t>(part);
  constexpr std::size_t kByteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!ReadHex(text, kByteAt[i], 2, &part)) return std::nullopt;
    guid.data4[i] = static_cast<std::uint8_t>(part);
  }
  return guid;
}

// The braced form in capital letters, as Windows writes identifiers into the registry.
std::string GuidToString(const Guid& guid);

}  // namespace quarnix::automation
