// The ".reg" text format ("Windows Registry Editor Version 5.00") that quarnix-reg exports and
// imports: [key] headers followed by "name"=data lines, "@" for a key's default value.
//
// Data forms: "text" is a REG_SZ with its terminator; dword:xxxxxxxx a 4-byte REG_DWORD; hex:
// a REG_BINARY; hex(N): any other type or shape, with the stored bytes exactly (so a value
// always comes back byte for byte). Hex lists may continue on the next line after ",\".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"

namespace quarnix::reg {

inline constexpr std::string_view kRegFileHeader = "Windows Registry Editor Version 5.00";
inline constexpr std::size_t kMaxValueName = 16383;
inline constexpr std::size_t kMaxValueData = 1024 * 1024;

struct RegFileKey {
  platform::RegistryRoot root = platform::RegistryRoot::kNone;
  std::string subkey;  // "" for the root itself
  std::vector<platform::RegistryValue> values;
};

// The number written in 1 to `max_digits` hex digits, either case.
bool ParseHexNumber(std::string_view digits, std::size_t max_digits, std::uint32_t* number);

// "HKEY_LOCAL_MACHINE" or "HKEY_LOCAL_MACHINE\SOFTWARE\...".
std::string FullKeyPath(platform::RegistryRoot root, std::string_view subkey);

std::string FormatRegFile(const std::vector<RegFileKey>& keys);

// Reads a whole file's content (UTF-8, or UTF-16LE with its byte-order mark) and checks all of
// it. On a malformed file returns false with "line N: reason" in *error and no keys.
bool ParseRegFile(std::string_view content, std::vector<RegFileKey>* keys, std::string* error);

}  // namespace quarnix::reg
