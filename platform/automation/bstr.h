// The automation string: UTF-16 text that may also be null. A null string (a script's unset
// value) is distinct from the empty string, and components tell them apart.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quarnix::automation {

class Bstr {
 public:
  // The null string.
  Bstr() = default;
  explicit Bstr(std::u16string text) : text_(std::move(text)), null_(false) {}
  // Texts inside the suite are UTF-8; they become UTF-16 at the automation boundary.
  static Bstr FromUtf8(std::string_view text);

  bool IsNull() const { return null_; }
  // The text; empty for the null string.
  const std::u16string& text() const { return text_; }
  // The text as UTF-8; empty for the null string.
  std::string ToUtf8() const;
  std::size_t Length() const { return text_.size(); }

  friend bool operator==(const Bstr&, const Bstr&) = default;

 private:
  std::u16string text_;
  bool null_ = true;
};

}  // namespace quarnix::automation
