/*
 * Turns url-encoded query strings, form bodies and Cookie headers into ordered FormField lists.
 * ParseFormData splits on "&" and then "=", decodes each side with UrlDecode, and passes the bytes
 * through a UTF-8 round trip. ParseCookieHeader does the same with ";", trims blanks and keeps one
 * value per name. Both compare names without regard to ASCII case.
 */
#include "script_host/form_data.h"

#include "platform/text/text.h"

namespace quarnix::script_host {
namespace {

// Returns -1 for a character that is not a hex digit, which makes UrlDecode copy the "%" as it
// stands.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decoded bytes that are not UTF-8 become U+FFFD: the page sees text.
std::string AsText(std::string bytes) {
  // Round-trips through UTF-16 so that invalid byte sequences are replaced rather than passed on.
  return platform::Utf16ToUtf8(platform::Utf8ToUtf16(bytes));
}

}  // namespace

std::string UrlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      // "%2B" gives 2*16+11 = 43, a '+'. Because the '+' test above looks only at raw input, this
      // '+' stays a plus rather than becoming a space.
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<FormField> ParseFormData(std::string_view text) {
  std::vector<FormField> fields;
  while (!text.empty()) {
    const std::size_t amp = text.find('&');
    const std::string_view pair = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    // Skips the empty pairs left by "a=1&&b=2" or by a trailing "&".
    if (pair.empty()) continue;
    const std::size_t equals = pair.find('=');
    const std::string name = AsText(UrlDecode(pair.substr(0, equals)));
    // A name without "=" gets one empty value, so "flag" gives {"flag", {""}}.
    const std::string value = equals == std::string_view::npos
                                  ? std::string()
                                  : AsText(UrlDecode(pair.substr(equals + 1)));
    FormField* field = nullptr;
    for (FormField& existing : fields) {
      // Finds an existing field without regard to case, so "a=1&A=2" gives one field named "a"
      // with values {"1", "2"}.
      if (platform::EqualsNoCase(existing.name, name)) field = &existing;
    }
    if (field == nullptr) field = &fields.emplace_back(FormField{name, {}});
    field->values.push_back(value);
  }
  return fields;
}

std::vector<FormField> ParseCookieHeader(std::string_view header) {
  std::vector<FormField> fields;
  while (!header.empty()) {
    const std::size_t semicolon = header.find(';');
    const std::string_view pair = platform::TrimView(header.substr(0, semicolon));
    header = semicolon == std::string_view::npos ? std::string_view() : header.substr(semicolon + 1);
    const std::size_t equals = pair.find('=');
    // Unlike form data, a cookie pair without "=" is dropped entirely.
    if (pair.empty() || equals == std::string_view::npos) continue;
    const std::string name = AsText(UrlDecode(platform::TrimView(pair.substr(0, equals))));
    bool seen = false;
    for (const FormField& existing : fields) seen = seen || platform::EqualsNoCase(existing.name, name);
    // The first value sent for a name wins, and later duplicates and empty names are dropped.
    if (!seen && !name.empty()) {
      fields.push_back({name, {AsText(UrlDecode(platform::TrimView(pair.substr(equals + 1))))}});
    }
  }
  return fields;
}

}  // namespace quarnix::script_host
