// A query string or url-encoded form ("a=1&b=x+y&a=2") as an ASP collection reads it: names
// in the order they first appear, compared without regard to ASCII letter case, each with its
// values in order; "+" and %XX are decoded (a malformed % stays as it is), and decoded bytes
// that are not UTF-8 read as U+FFFD.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarnix::script_host {

struct FormField {
  std::string name;
  std::vector<std::string> values;
};

std::vector<FormField> ParseFormData(std::string_view text);

std::string UrlDecode(std::string_view text);

// A Cookie header ("a=1; b=x%20y") as Request.Cookies reads it: pairs separated by ";",
// names and values trimmed of blanks and url-decoded, one value per name (the first sent).
std::vector<FormField> ParseCookieHeader(std::string_view header);

}  // namespace quarnix::script_host
