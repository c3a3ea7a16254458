#include "shared/registry_store.h"

#include <cstdint>
#include <utility>

#include "platform/errors/error_codes.h"
#include "platform/errors/error_text.h"

namespace quarnix::shared {
namespace {

using platform::RegistryValue;

// Reading steps 1 to 3: the value of the operation's own type and not empty, or the message.
bool ReadTyped(RegistryRoot root, std::string_view subkey, std::string_view value_name,
               std::uint32_t type, RegistryValue* value, std::string* text) {
  // A missing key and a missing value give the same code, so one query stands for the open and
  // the size query.
  const int code = platform::RegistryQueryValue(root, subkey, value_name, value);
  if (code != platform::kErrorSuccess) {
    *text = platform::ErrorText(code);
    return false;
  }
  if (value->data.empty() || value->type != type) {
    *text = kTypeMismatchMessage;
    return false;
  }
  return true;
}

std::string ResultText(int code) {
  return code == platform::kErrorSuccess ? std::string() : platform::ErrorText(code);
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// WriteDword's reading of a decimal text, as strtoul reads it.
std::uint32_t ParseDword(std::string_view decimal) {
  std::size_t i = 0;
  while (i < decimal.size() && IsSpace(decimal[i])) ++i;
  bool negative = false;
  if (i < decimal.size() && (decimal[i] == '+' || decimal[i] == '-')) {
    negative = decimal[i] == '-';
    ++i;
  }
  constexpr std::uint64_t kMax = 4294967295u;
  std::uint64_t number = 0;
  bool overflow = false;
  for (; i < decimal.size() && decimal[i] >= '0' && decimal[i] <= '9'; ++i) {
    number = number * 10 + static_cast<std::uint64_t>(decimal[i] - '0');
    if (number > kMax) {
      overflow = true;
      number = kMax;
    }
  }
  // As strtoul: an overflow saturates whatever the sign; otherwise a minus negates modulo 2^32.
  if (overflow) return static_cast<std::uint32_t>(kMax);
  const auto value = static_cast<std::uint32_t>(number);
  return negative ? static_cast<std::uint32_t>(0u - value) : value;
}

}  // namespace

bool RegistryStore::ReadString(RegistryRoot root, std::string_view subkey,
                               std::string_view value_name, std::string* text) {
  RegistryValue value;
  if (!ReadTyped(root, subkey, value_name, platform::kRegSz, &value, text)) return false;
  if (value.data.size() > kStringReadBuffer) {
    *text = kStringTooLargeMessage;
    return false;
  }
  *text = platform::TextOfStringData(value.data);
  return true;
}

bool RegistryStore::ReadDword(RegistryRoot root, std::string_view subkey,
                              std::string_view value_name, std::string* text) {
  RegistryValue value;
  if (!ReadTyped(root, subkey, value_name, platform::kRegDword, &value, text)) return false;
  // A DWORD stored with more than 4 bytes does not fit the 32-bit buffer; fewer bytes fill its
  // low end.
  if (value.data.size() > 4) {
    *text = platform::ErrorText(platform::kErrorMoreData);
    return false;
  }
  value.data.resize(4, '\0');
  std::uint32_t number = 0;
  platform::DwordOfData(value.data, &number);
  *text = std::to_string(number);
  return true;
}

bool RegistryStore::ReadBinary(RegistryRoot root, std::string_view subkey,
                               std::string_view value_name, std::string* bytes) {
  RegistryValue value;
  if (!ReadTyped(root, subkey, value_name, platform::kRegBinary, &value, bytes)) return false;
  if (value.data.size() > kBinaryReadLimit) {
    *bytes = kBinaryTooLargeMessage;
    return false;
  }
  *bytes = std::move(value.data);
  return true;
}

std::string RegistryStore::WriteString(RegistryRoot root, std::string_view subkey,
                                       std::string_view value_name, std::string_view text) {
  return ResultText(platform::RegistrySetValue(root, subkey, value_name, platform::kRegSz,
                                               platform::StringData(text)));
}

std::string RegistryStore::WriteDword(RegistryRoot root, std::string_view subkey,
                                      std::string_view value_name, std::string_view decimal) {
  return ResultText(platform::RegistrySetValue(root, subkey, value_name, platform::kRegDword,
                                               platform::DwordData(ParseDword(decimal))));
}

std::string RegistryStore::WriteBinary(RegistryRoot root, std::string_view subkey,
                                       std::string_view value_name, std::string_view bytes) {
  return ResultText(
      platform::RegistrySetValue(root, subkey, value_name, platform::kRegBinary, bytes));
}

std::string RegistryStore::CreateKey(RegistryRoot root, std::string_view subkey) {
  return ResultText(platform::RegistryCreateKey(root, subkey));
}

std::string RegistryStore::DeleteKey(RegistryRoot root, std::string_view subkey) {
  // Only a key that is not there counts as deleted; an invalid root or an unreadable registry
  // is reported, not passed off as success.
  const int code = platform::RegistryDeleteKey(root, subkey);
  return code == platform::kErrorFileNotFound ? std::string() : ResultText(code);
}

RegistryRoot RegistryStore::RootFromName(std::string_view name) {
  return platform::RegistryRootFromName(name);
}

RegistryRoot RegistryStore::SplitPath(std::string_view full_path, std::string_view* subkey) {
  const std::size_t split = full_path.find('\\');
  if (split == std::string_view::npos) {
    *subkey = std::string_view();
    return RootFromName(std::string_view());
  }
  *subkey = full_path.substr(split + 1);
  return RootFromName(full_path.substr(0, split));
}

bool RegistryStore::ReadByPath(std::string_view full_path, std::string_view value_name,
                               int selector, std::string* text) {
  if (selector != 0 && selector != 1) return true;
  std::string_view subkey;
  const RegistryRoot root = SplitPath(full_path, &subkey);
  return selector == 0 ? ReadString(root, subkey, value_name, text)
                       : ReadDword(root, subkey, value_name, text);
}

}  // namespace quarnix::shared
