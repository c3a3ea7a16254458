/*
 * Gives pages the Response object. Writes go through Append into a buffer of at most kBufferSize
 * bytes, and Flush sends them on. Flush sends the head once through BeginBody, then the buffered
 * bytes through Send and WriteBody. Every body byte sent and every header added passes through
 * Hold, which counts it against max_output_bytes_; past that limit, Hold sets ended_ and fails the
 * engine. ended_ is also set by End and Redirect, and it makes later Append calls do nothing.
 * Before head_sent_ is set, Status, ContentType, AddHeader and Redirect may change head_; after
 * it, they throw.
 */
#include "script_host/response_object.h"

#include <cmath>

#include "platform/automation/hresult.h"
#include "platform/text/text.h"

namespace quarnix::script_host {
namespace {

// Large enough to spare the sink small writes, small enough never to hold a page's output.
constexpr std::size_t kBufferSize = 32 * 1024;

enum Method { kWrite, kWriteBlock, kEnd, kRedirect, kFlush, kClear, kAddHeader };

// Ties each member name to the method id that CallMethod switches on; -1 marks a property, which
// Get then picks by name.
struct Member {
  const char* name;
  int method;  // -1: a property
};
constexpr Member kMembers[] = {
    {"Write", kWrite},     {"WriteBlock", kWriteBlock}, {"End", kEnd},
    {"Redirect", kRedirect}, {"Flush", kFlush},         {"Clear", kClear},
    {"AddHeader", kAddHeader}, {"Status", -1},          {"ContentType", -1},
    {"Cookies", -1},
};

// Used for the Redirect location inside a double-quoted href, so a quote in it becomes &quot; and
// cannot close the attribute.
std::string HtmlAttribute(std::string_view text) {
  std::string out;
  for (const char c : text) out += c == '"' ? std::string("&quot;") : std::string(1, c);
  return out;
}

}  // namespace

ResponseObject::ResponseObject(ResponseSink& sink, platform::ScriptEngine& engine,
                               const std::vector<std::string>& blocks,
                               std::size_t max_output_bytes)
    : sink_(sink), engine_(engine), blocks_(blocks), max_output_bytes_(max_output_bytes) {}

// Names match without regard to case. A method yields a method value for CallMethod, and a
// property yields its current value, so Status read after a Redirect is "302 Object moved".
ScriptValue ResponseObject::Get(std::string_view name) {
  for (const Member& member : kMembers) {
    if (!platform::EqualsNoCase(member.name, name)) continue;
    if (member.method >= 0) return ScriptValue::Method(member.method);
    if (platform::EqualsNoCase(name, "Cookies")) return ScriptValue(cookies_);
    return ScriptValue(platform::EqualsNoCase(name, "Status") ? head_.status : head_.content_type);
  }
  throw ScriptError("Response." + std::string(name) + ": Object doesn't support this property or method",
                    automation::DISP_E_UNKNOWNNAME);
}

void ResponseObject::Put(std::string_view name, const ScriptValue& value) {
  const bool status = platform::EqualsNoCase(name, "Status");
  if (!status && !platform::EqualsNoCase(name, "ContentType")) {
    throw ScriptError("Response." + std::string(name) + ": Object doesn't support this property or method",
                      automation::DISP_E_UNKNOWNNAME);
  }
  // Checked before the value is looked at, so once the head is sent even a valid value throws.
  RequireHeadNotSent(name);
  (status ? head_.status : head_.content_type) = HeaderText(name, value);
}

std::string ResponseObject::HeaderText(std::string_view member, const ScriptValue& value) {
  // Bytes below 0x20 other than tab, and 0x7f, are rejected; bytes from 0x80 up pass, so UTF-8
  // text stays whole.
  std::string text = PageText(value);
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) {
      throw ScriptError("Response." + std::string(member) +
                            ": a header may not hold line breaks or control characters",
                        automation::E_INVALIDARG);
    }
  }
  return text;
}

void ResponseObject::RequireHeadNotSent(std::string_view member) const {
  if (head_sent_) {
    throw ScriptError("Response." + std::string(member) +
                          ": The HTTP headers are already written to the client browser. Any "
                          "HTTP header modifications must be made before writing page content.",
                      automation::E_FAIL);
  }
}

ScriptValue ResponseObject::CallMethod(int id, std::span<const ScriptValue> args) {
  const ScriptValue none;
  const ScriptValue& first = args.empty() ? none : args[0];
  switch (id) {
    case kWrite:
      Append(PageText(first));
      break;
    case kWriteBlock: {
      // A non-number argument becomes -1 and is rejected. With three blocks, 2 is accepted, while
      // 3, -1, 1.5 and the text "1" all throw.
      const double index = first.kind() == ScriptValue::Kind::kNumber ? first.number() : -1;
      if (index < 0 || index >= static_cast<double>(blocks_.size()) || index != std::trunc(index)) {
        throw ScriptError("Response.WriteBlock: the page has no text block " + first.ToText(),
                          automation::E_INVALIDARG);
      }
      Append(blocks_[static_cast<std::size_t>(index)]);
      break;
    }
    case kEnd:
      // The buffered output reaches the sink before the page stops; writes after this are dropped
      // by Append because ended_ is set.
      Flush();
      ended_ = true;
      engine_.Stop();
      break;
    case kRedirect: {
      RequireHeadNotSent("Redirect");
      const std::string location = HeaderText("Redirect", first);
      // The buffer is dropped so that the moved notice alone forms the body; the location has
      // already passed HeaderText's checks.
      buffer_.clear();
      head_.status = "302 Object moved";
      head_.headers.emplace_back("Location", location);
      Append("<head><title>Object moved</title></head>\r\n<body><h1>Object Moved</h1>This object "
             "may be found <a HREF=\"" + HtmlAttribute(location) + "\">here</a>.</body>\r\n");
      Flush();
      ended_ = true;
      engine_.Stop();
      break;
    }
    case kFlush:
      Flush();
      break;
    case kClear:
      buffer_.clear();
      break;
    case kAddHeader: {
      RequireHeadNotSent("AddHeader");
      std::string name = HeaderText("AddHeader", first);
      std::string value = HeaderText("AddHeader", args.size() > 1 ? args[1] : none);
      // Name and value bytes count against the output limit; past it, the header is not added and
      // the page fails.
      if (Hold(name.size() + value.size())) {
        head_.headers.emplace_back(std::move(name), std::move(value));
      }
      break;
    }
    default:
      break;
  }
  return ScriptValue();
}

void ResponseObject::Append(std::string_view bytes) {
  if (ended_) return;
  // With 30K buffered, a 5K write does not fit: the 30K is flushed and the 5K is buffered. A 100K
  // write instead goes out directly as 32K, 32K, 32K and 4K.
  if (buffer_.size() + bytes.size() <= kBufferSize) {
    buffer_.append(bytes);
    return;
  }
  Flush();
  // Flush may have hit the output limit through Hold, which sets ended_.
  if (ended_) return;
  if (bytes.size() < kBufferSize) {
    buffer_.append(bytes);
    return;
  }
  // The loop stops as soon as a chunk passes the limit.
  for (std::size_t at = 0; at < bytes.size() && !ended_; at += kBufferSize) {
    Send(bytes.substr(at, kBufferSize));
  }
}

void ResponseObject::Flush() {
  if (!head_sent_) {
    // Cookie headers are gathered only here, at the moment the head is first sent.
    for (std::string& cookie : cookies_->SetCookieHeaders()) {
      head_.headers.emplace_back("Set-Cookie", std::move(cookie));
    }
    sink_.BeginBody(head_);
    head_sent_ = true;
  }
  if (!buffer_.empty()) Send(buffer_);
  buffer_.clear();
}

void ResponseObject::Send(std::string_view bytes) {
  if (Hold(bytes.size())) sink_.WriteBody(bytes);
}

bool ResponseObject::Hold(std::size_t bytes) {
  // Written as a subtraction so that nothing can overflow with the SIZE_MAX default. This works
  // because held_bytes_ never passes max_output_bytes_. With a limit of 100 and 90 held, 10 more
  // bytes fit and 11 fail.
  if (bytes <= max_output_bytes_ - held_bytes_) {
    held_bytes_ += bytes;
    return true;
  }
  ended_ = true;
  engine_.Fail("Response: the page's output passed the server's limit of " +
               std::to_string(max_output_bytes_) + " bytes (--max-response)");
  return false;
}

// Sends the head even for a page that wrote nothing, because Flush sends it whenever head_sent_ is
// false.
void ResponseObject::Finish() { Flush(); }

}  // namespace quarnix::script_host
