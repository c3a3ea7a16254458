// The one codec for text that arrives from the web: percent-escapes by the kind of text they
// sit in (a path segment, a query, a form or cookie component), the fields of query strings,
// url-encoded forms and Cookie headers, and hex text. Every function is linear in its input,
// so a hostile request costs what its size costs; bounding the size and the number of fields
// is the caller's (the page server checks CountWebFields against its settings).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quarnix::platform {

// Which text is escaped or unescaped; each kind has its own rules.
enum class WebText {
  // One segment of a URL path. Unescaping decodes every "%XX" and fails on a "%" without two
  // hex digits; "+" is itself. Escaping keeps RFC 3986's unreserved characters, its
  // sub-delimiters, ":" and "@", and writes every other byte as "%XX".
  kPathSegment,
  // A query as a whole. Unescaping decodes "%XX" and keeps a malformed "%" and "+" as they are.
  // Escaping keeps what a query may hold as it stands ("&", "=", "/", "?" and the characters of
  // a path segment) and writes every other byte as "%XX".
  kQuery,
  // A name or a value in a query string, a url-encoded form or a cookie. Unescaping decodes
  // "+" as a blank and "%XX", and keeps a malformed "%" as it is. Escaping keeps ASCII
  // letters and digits, writes a blank as "+" and every other byte as "%XX".
  kFormComponent,
};

// Appends the unescaped `text` to *out. False only for a malformed kPathSegment, *out then
// holding part of the text.
bool Unescape(std::string_view text, WebText kind, std::string* out);

// `text` escaped for its kind, hex digits in upper case.
std::string Escape(std::string_view text, WebText kind);

// The value of a hex digit of either case, or -1. constexpr, so that identifiers written as
// text are read at compile time (platform/automation/guid.h).
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes as pairs of lower-case hex digits: "\x0a\xff" gives "0aff".
std::string HexText(std::string_view bytes);

// How a text is split into fields.
enum class FieldSyntax {
  // A query string or url-encoded form, "a=1&b=x+y&a=2": pairs between "&", empty ones
  // skipped; a pair without "=" is a name with the value "". Every value of a name is kept.
  kForm,
  // A Cookie header, "a=1; b=x%20y": pairs between ";", trimmed of blanks; pairs without "="
  // or with an empty name are skipped, names and values are trimmed, and a name keeps only
  // the first value sent.
  kCookie,
};

struct WebField {
  std::string name;
  std::vector<std::string> values;
};

// Fields by name: names in the order they first appear, compared with ASCII letters folded
// (the name keeps the spelling it first came with), each with its values in order. Looking a
// name up takes constant time, so a page or a check that looks up every name stays linear.
class WebFields {
 public:
  // Appends `value` to the field of `name`, making the field when the name is new.
  void Add(std::string name, std::string value);
  // The field of `name`, or nullptr.
  const WebField* Find(std::string_view name) const;
  const std::vector<WebField>& fields() const { return fields_; }

 private:
  std::vector<WebField> fields_;
  std::unordered_map<std::string, std::size_t> position_of_folded_name_;
};

// The fields of `text`, names and values unescaped as kFormComponent and read as UTF-8 text:
// decoded bytes that are not UTF-8 become U+FFFD.
WebFields ParseWebFields(std::string_view text, FieldSyntax syntax);

// How many pairs `text` sends, as ParseWebFields splits it, each repeated name counted again;
// nothing is decoded. This is what a limit on fields is held against.
std::size_t CountWebFields(std::string_view text, FieldSyntax syntax);

}  // namespace quarnix::platform
