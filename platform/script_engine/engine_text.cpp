/*
 * Converts text between UTF-8 and the engine's CESU-8 by way of UTF-16 units. Toward the engine,
 * each unit that Utf8ToUtf16 gives is written as its own one-to-three-byte sequence. Back, each
 * sequence is read into units that Utf16ToUtf8 joins. Text that is all ASCII is the same in both
 * forms and is only copied.
 */
#include "platform/script_engine/engine_text.h"

#include <algorithm>
#include <cstdint>

#include "platform/text/text.h"

namespace quarnix::platform {
namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// One sequence as the engine writes it: a unit of up to three bytes (surrogates included), or
// four bytes for a character the engine kept whole; anything else is U+FFFD.
void DecodeSequence(std::string_view text, std::size_t& i, std::u16string& out) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(i);
  std::size_t length = 0;
  char32_t code = 0;
  if (lead < 0x80) {
    ++i;
    out += static_cast<char16_t>(lead);
    return;
  }
  // The lead byte sets the length and keeps its payload bits. For ED A0 B4 that is length 3 and
  // code 0xD, then (0xD << 6 | 0x20) << 6 | 0x34 = 0xD834, a unit appended as it is.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07;
  }
  bool valid = length != 0 && i + length <= text.size();
  for (std::size_t k = 1; valid && k < length; ++k) {
    valid = (byte(i + k) & 0xC0) == 0x80;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // Only the lead byte is skipped, so the next byte is read again as a lead. The truncated E2 82
  // gives two U+FFFD: one for E2 (three bytes needed, two left) and one for 82, whose bits match
  // no length.
  if (!valid || code > 0x10FFFF) {
    ++i;
    out += u'\uFFFD';
    return;
  }
  i += length;
  if (code >= 0x10000) {
    out += static_cast<char16_t>(0xD800 | ((code - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 | ((code - 0x10000) & 0x3FF));
  } else {
    out += static_cast<char16_t>(code);
  }
}

void AppendUnit(std::string& out, char16_t unit) {
  if (unit < 0x80) {
    out += static_cast<char>(unit);
  } else if (unit < 0x800) {
    out += static_cast<char>(0xC0 | (unit >> 6));
    out += static_cast<char>(0x80 | (unit & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (unit >> 12));
    out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (unit & 0x3F));
  }
}

}  // namespace

std::string Utf8ToEngineText(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 2);
  for (const char16_t unit : Utf8ToUtf16(utf8)) AppendUnit(out, unit);
  return out;
}

std::string EngineTextToUtf8(std::string_view engine_text) {
  if (IsAscii(engine_text)) return std::string(engine_text);
  std::u16string units;
  units.reserve(engine_text.size());
  for (std::size_t i = 0; i < engine_text.size();) DecodeSequence(engine_text, i, units);
  return Utf16ToUtf8(units);
}

}  // namespace quarnix::platform
