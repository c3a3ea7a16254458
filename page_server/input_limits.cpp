/*
 * Checks a request's web input against InputLimits before any page runs: the query's fields, then
 * a url-encoded POST body's fields, then the Cookie header's bytes, then its cookie count,
 * answering with the first limit passed.
 */
#include "page_server/input_limits.h"

#include "platform/http/web_input.h"
#include "platform/text/text.h"

namespace quarnix::page_server {

bool HasUrlEncodedForm(const platform::HttpRequest& request) {
  const std::string_view type = request.content_type;
  // Only the media type before any ';' counts, trimmed and compared without case, so
  // "application/x-www-form-urlencoded; charset=UTF-8" is a form; with no ';' the whole value is
  // compared.
  return request.method == "POST" &&
         platform::EqualsNoCase(platform::TrimView(type.substr(0, type.find(';'))),
                                "application/x-www-form-urlencoded");
}

InputRefusal CheckInputLimits(const InputLimits& limits, const platform::HttpRequest& request,
                              std::string_view query) {
  using platform::CountWebFields;
  using platform::FieldSyntax;
  const std::string fields = std::to_string(limits.max_input_fields);
  if (CountWebFields(query, FieldSyntax::kForm) > limits.max_input_fields) {
    return {400, "the query string has more than " + fields + " fields"};
  }
  if (HasUrlEncodedForm(request) &&
      CountWebFields(request.body, FieldSyntax::kForm) > limits.max_input_fields) {
    return {413, "the form has more than " + fields + " fields"};
  }
  // The length is checked before the cookies are counted, so no header over max_cookie_bytes is
  // ever walked.
  if (request.cookie_header.size() > limits.max_cookie_bytes) {
    return {431, "the Cookie header is longer than " + std::to_string(limits.max_cookie_bytes) +
                     " bytes"};
  }
  if (CountWebFields(request.cookie_header, FieldSyntax::kCookie) > limits.max_cookies) {
    return {431, "the request sends more than " + std::to_string(limits.max_cookies) + " cookies"};
  }
  return {};
}

}  // namespace quarnix::page_server
