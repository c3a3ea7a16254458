/*
 * Escapes and unescapes web text, with rules chosen by the kind of text, and splits query strings,
 * forms and Cookie headers into fields. ForEachPair is the single splitter, so ParseWebFields and
 * CountWebFields agree on which pairs exist. ParseWebFields decodes each name and value through
 * Unescape as a form component, then replaces non-UTF-8 bytes through AsText. WebFields keeps
 * fields in first-seen order in a vector. A map from the letter-folded name to the vector index
 * gives constant-time lookup.
 */
#include "platform/http/web_input.h"

#include "platform/text/text.h"

namespace quarnix::platform {
namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";
constexpr char kLowerHex[] = "0123456789abcdef";

bool IsAsciiAlnum(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// What each kind of text may hold as it stands when escaped.
bool KeptAsIs(unsigned char c, WebText kind) {
  if (IsAsciiAlnum(c)) return true;
  if (kind == WebText::kFormComponent) return false;
  constexpr std::string_view kSegment = "-._~!$&'()*+,;=:@";
  if (c != 0 && kSegment.find(static_cast<char>(c)) != std::string_view::npos) return true;
  // Beyond the segment set, which already holds "&" and "=", a query also keeps "/" and "?"; a
  // path segment escapes both, so "a/b" becomes "a%2Fb".
  return kind == WebText::kQuery && (c == '/' || c == '?');
}

// Decoded bytes that are not UTF-8 become U+FFFD: a page reads fields as text.
std::string AsText(const std::string& bytes) {
  for (const char c : bytes) {
    // Only text with a byte of 0x80 or above is round-tripped through UTF-16, which is where
    // invalid sequences turn into U+FFFD; ASCII text is returned unchanged.
    if (static_cast<unsigned char>(c) >= 0x80) return Utf16ToUtf8(Utf8ToUtf16(bytes));
  }
  return bytes;
}

std::string DecodedComponent(std::string_view text) {
  std::string out;
  Unescape(text, WebText::kFormComponent, &out);
  return AsText(out);
}

// Calls take(pair) for each pair `text` sends under `syntax`, as ParseWebFields splits it.
template <typename Take>
void ForEachPair(std::string_view text, FieldSyntax syntax, Take take) {
  // A form and a cookie header differ only in separator and in cookie pairs being trimmed and
  // needing "="; empty pairs are dropped for both.
  const char separator = syntax == FieldSyntax::kForm ? '&' : ';';
  while (!text.empty()) {
    const std::size_t end = text.find(separator);
    std::string_view pair = text.substr(0, end);
    // When no separator remains, the last pair takes the rest and the loop ends.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (syntax == FieldSyntax::kCookie) {
      pair = TrimView(pair);
      if (pair.find('=') == std::string_view::npos) continue;
    }
    if (!pair.empty()) take(pair);
  }
}

}  // namespace

bool Unescape(std::string_view text, WebText kind, std::string* out) {
  out->reserve(out->size() + text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+' && kind == WebText::kFormComponent) {
      out->push_back(' ');
      continue;
    }
    if (c == '%') {
      // The high digit is read only when two more characters follow. For "%%41" at index 0, '%' is
      // not a digit, so high is -1 and '%' is copied; the next pass decodes "%41" to "A".
      const int high = i + 2 < text.size() ? HexDigitValue(text[i + 1]) : -1;
      const int low = high >= 0 ? HexDigitValue(text[i + 2]) : -1;
      if (low >= 0) {
        // "%C3" gives 12 * 16 + 3 = 195, the byte 0xC3; "%00" yields a NUL byte.
        out->push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
      // A malformed escape fails only a path segment, leaving the earlier bytes in *out; the other
      // kinds copy the '%' as it is.
      if (kind == WebText::kPathSegment) return false;
    }
    out->push_back(c);
  }
  return true;
}

std::string Escape(std::string_view text, WebText kind) {
  std::string out;
  out.reserve(text.size());
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    if (KeptAsIs(c, kind)) {
      out.push_back(byte);
    } else if (c == ' ' && kind == WebText::kFormComponent) {
      out.push_back('+');
    } else {
      out.push_back('%');
      // Each byte is written as two upper-case hex digits, high nibble first: 0xE9 gives "%E9".
      out.push_back(kUpperHex[c >> 4]);
      out.push_back(kUpperHex[c & 0x0F]);
    }
  }
  return out;
}

std::string HexText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    text.push_back(kLowerHex[c >> 4]);
    text.push_back(kLowerHex[c & 0x0F]);
  }
  return text;
}

void WebFields::Add(std::string name, std::string value) {
  // try_emplace inserts the index of the next field only when the folded name is new. So "a" then
  // "A" both land in the field created by "a", which keeps the spelling "a".
  const auto [at, is_new] = position_of_folded_name_.try_emplace(FoldAscii(name), fields_.size());
  if (is_new) fields_.push_back(WebField{std::move(name), {}});
  fields_[at->second].values.push_back(std::move(value));
}

const WebField* WebFields::Find(std::string_view name) const {
  const auto found = position_of_folded_name_.find(FoldAscii(name));
  return found == position_of_folded_name_.end() ? nullptr : &fields_[found->second];
}

WebFields ParseWebFields(std::string_view text, FieldSyntax syntax) {
  WebFields fields;
  ForEachPair(text, syntax, [&fields, syntax](std::string_view pair) {
    const std::size_t equals = pair.find('=');
    if (syntax == FieldSyntax::kForm) {
      fields.Add(DecodedComponent(pair.substr(0, equals)),
                 equals == std::string_view::npos ? std::string()
                                                  : DecodedComponent(pair.substr(equals + 1)));
      return;
    }
    std::string name = DecodedComponent(TrimView(pair.substr(0, equals)));
    // For cookies, a name already present after folding is dropped, so the first value wins. A
    // name that trims and decodes to "" is skipped.
    if (name.empty() || fields.Find(name) != nullptr) return;
    // equals is never npos here, because ForEachPair passes cookie pairs only when they hold "=".
    fields.Add(std::move(name), DecodedComponent(TrimView(pair.substr(equals + 1))));
  });
  return fields;
}

std::size_t CountWebFields(std::string_view text, FieldSyntax syntax) {
  std::size_t count = 0;
  // Counts pairs as split, without decoding or merging, so "a=1; a=2" counts 2 although parsing
  // keeps one field.
  ForEachPair(text, syntax, [&count](std::string_view) { ++count; });
  return count;
}

}  // namespace quarnix::platform
