// Response.Cookies: the cookies a page sets. Response.Cookies("name") is the named cookie,
// created on first use; its Item (or Value) is the value, and Path, Domain, Expires (the date
// text as sent), Secure and HttpOnly its attributes. Names and values are url-encoded as ASP
// sends them; an attribute holding ";" or a control character is refused, so no page can
// smuggle another header or attribute in. A response sets at most kMaxCookies cookies of at
// most kMaxCookieBytes each (name, value and attributes), what browsers keep (RFC 6265, 6.1):
// a page cannot pile up cookies the server holds for its answer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "script_host/page_object.h"

namespace quarnix::script_host {

class ResponseCookie;

class ResponseCookies : public PageObject {
 public:
  static constexpr std::size_t kMaxCookies = 50;
  static constexpr std::size_t kMaxCookieBytes = 4096;

  ScriptValue Get(std::string_view name) override;
  ScriptValue Call(std::span<const ScriptValue> args) override;
  ScriptValue CallMethod(int id, std::span<const ScriptValue> args) override;

  // The Set-Cookie header values, one per cookie, in the order they were first named.
  std::vector<std::string> SetCookieHeaders() const;

 private:
  std::vector<std::shared_ptr<ResponseCookie>> cookies_;
};

}  // namespace quarnix::script_host
