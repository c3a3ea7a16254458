/*
 * Reads HTTP/1.0 and HTTP/1.1 requests from a connection's growing input buffer, one line at a
 * time. Read walks three stages: request line, headers, then a body of Content-Length bytes. It
 * refuses any request that breaks a limit or the syntax with a closing error answer, and hands
 * over each complete request with its bytes removed from the buffer. Reset clears the per-request
 * state between requests but keeps the keep-alive and HEAD flags. Answer and TimedOut then render
 * replies through RenderHttpResponse, which always writes the framing headers itself.
 */
#include "platform/http_server/http_protocol.h"

#include <ctime>

#include "platform/http_server/status_response.h"
#include "platform/text/text.h"

namespace quarnix::platform {
namespace {

// RFC 9110 token characters, for methods and header names.
bool IsTokenChar(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  // Setting bit 0x20 folds an upper-case ASCII letter to lower case ('A' 0x41 becomes 'a' 0x61),
  // so one range test covers both cases.
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!IsTokenChar(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool HasControlByte(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Tab is allowed, but every other byte below 0x20 and DEL counts as control; bytes from 0x80
    // up pass.
    if ((byte < 0x20 && byte != '\t') || byte == 0x7f) return true;
  }
  return false;
}

// Whether the comma list `value` holds `token`, compared without case.
bool ListHolds(std::string_view value, std::string_view token) {
  // Each comma-separated item is trimmed before comparing, so "Keep-Alive , close" holds "close".
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    if (EqualsNoCase(TrimView(value.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

std::string HttpDate() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The fixed form "Day, DD Mon YYYY HH:MM:SS GMT" is 29 characters, well within the buffer.
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday],
                utc.tm_mday, kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                utc.tm_sec);
  return text;
}

}  // namespace

bool IsCleanHeaderField(std::string_view name, std::string_view value) {
  return IsToken(name) && !HasControlByte(value);
}

std::string RenderHttpResponse(const HttpResponse& response, bool with_body,
                               std::string_view connection) {
  std::string_view reason = response.reason;
  // An empty reason, or one holding control bytes that could break the status line, is replaced by
  // the standard reason for the status.
  if (reason.empty() || HasControlByte(reason)) reason = StandardReason(response.status);
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + std::string(reason) +
                     "\r\nDate: " + HttpDate() + "\r\n";
  // Content-Type is written only when it is non-empty and clean, so a handler's bad value drops
  // the header rather than splitting the head.
  if (IsCleanHeaderField("Content-Type", response.content_type) &&
      !response.content_type.empty()) {
    head += "Content-Type: " + response.content_type + "\r\n";
  }
  for (const auto& [name, value] : response.headers) {
    // The framing is this side's alone.
    if (!IsCleanHeaderField(name, value) || EqualsNoCase(name, "Content-Length") ||
        EqualsNoCase(name, "Transfer-Encoding") || EqualsNoCase(name, "Connection")) {
      continue;
    }
    head += name + ": " + value + "\r\n";
  }
  // The length is the full body size even when the body is left out, so a HEAD answer states what
  // the matching GET would send.
  head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  // An empty connection value writes no Connection header, leaving HTTP/1.1's default persistence.
  if (!connection.empty()) head += "Connection: " + std::string(connection) + "\r\n";
  head += "\r\n";
  if (with_body) head += response.body;
  return head;
}

StreamStep HttpProtocol::Read(std::string* input) {
  // begun_ records that some byte of this request has arrived, which separates an idle kept
  // connection from a started request for phase() and TimedOut.
  if (!input->empty()) begun_ = true;
  while (stage_ != Stage::kBody) {
    const bool request_line = stage_ == Stage::kRequestLine;
    // The search resumes where it stopped: reading a head is linear in its length.
    const std::size_t line_end = input->find('\n', scan_from_);
    // The length runs from the current line's start to its newline, or to the buffer's end while
    // the line is still arriving.
    const std::size_t line_length =
        (line_end == std::string::npos ? input->size() : line_end) - line_start_;
    // Judged while the line is still coming, so that no more than a limit is ever held.
    if (line_length > limits_.max_header_line_bytes + 1) {  // + 1: its carriage return
      return request_line ? Refuse(414, "the request line is too long")
                          : Refuse(431, "a header line is too long");
    }
    // The whole head so far is measured, up to and including this line's newline, against
    // max_header_bytes.
    if ((line_end == std::string::npos ? input->size() : line_end + 1) >
        limits_.max_header_bytes) {
      return Refuse(431, "the request's headers are too large");
    }
    // An unfinished line remembers where the search stopped and returns an empty step to wait for
    // more bytes.
    if (line_end == std::string::npos) {
      scan_from_ = input->size();
      return {};
    }
    std::size_t text_end = line_end;
    // A trailing carriage return is dropped, so both CRLF and a bare LF end a line.
    if (text_end > line_start_ && (*input)[text_end - 1] == '\r') --text_end;
    const std::string_view line(input->data() + line_start_, text_end - line_start_);
    // Both offsets move past the newline before the line is judged, so a skipped blank line or the
    // next pass starts at the following line.
    line_start_ = scan_from_ = line_end + 1;
    const char* why = nullptr;
    int refusal = 0;
    if (request_line) {
      if (line.empty()) continue;  // blank lines before a request are passed over
      // This is needed because the earlier test allowed one byte for a carriage return. With the
      // 8192 default, a line of 8193 bytes ending in a bare LF passes that test but is refused
      // here.
      if (line.size() > limits_.max_header_line_bytes) {
        return Refuse(414, "the request line is too long");
      }
      refusal = TakeRequestLine(line, &why);
      stage_ = Stage::kHeaders;
    } else if (line.empty()) {
      // The body starts right after the blank line that ends the head.
      head_end_ = line_start_;
      refusal = EndHead(&why);
      stage_ = Stage::kBody;
    } else if (line.size() > limits_.max_header_line_bytes) {
      return Refuse(431, "a header line is too long");
    } else if (++header_count_ > limits_.max_header_count) {
      return Refuse(431, "the request has too many header lines");
    } else {
      refusal = TakeHeader(line, &why);
    }
    // Any refusal from a helper becomes a closing error answer; the request is not passed on.
    if (refusal != 0) return Refuse(refusal, why);
  }
  StreamStep step;
  // Until the whole body is buffered, nothing is handed over. "100 Continue" is sent at most once,
  // and only while body bytes are still missing, so a zero-length body never gets one.
  if (input->size() - head_end_ < content_length_) {
    if (expects_continue_ && !continue_sent_) {
      continue_sent_ = true;
      step.output = "HTTP/1.1 100 Continue\r\n\r\n";
    }
    return step;
  }
  step.kind = StreamStep::kRequest;
  step.request = std::move(request_);
  step.request.body = input->substr(head_end_, content_length_);
  // Only this request's bytes are erased, so a pipelined next request stays at the front of the
  // buffer.
  input->erase(0, head_end_ + content_length_);
  // HTTP/1.1 persists unless "close" was asked; HTTP/1.0 persists only when "keep-alive" was asked
  // and "close" was not.
  keep_alive_ = minor_version_ >= 1 ? !asks_close_ : asks_keep_alive_ && !asks_close_;
  head_only_ = step.request.method == "HEAD";
  // A kept HTTP/1.0 connection must be told "keep-alive" in the answer; HTTP/1.1 needs no header.
  answer_keep_alive_header_ = minor_version_ == 0 && keep_alive_;
  Reset();
  return step;
}

int HttpProtocol::TakeRequestLine(std::string_view line, const char** why) {
  *why = "the request line is not METHOD TARGET HTTP/1.x";
  // The line must hold exactly two spaces, so it splits into method, target and version with none
  // empty.
  const std::size_t first = line.find(' ');
  if (first == std::string_view::npos) return 400;
  const std::size_t second = line.find(' ', first + 1);
  if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos) {
    return 400;
  }
  const std::string_view method = line.substr(0, first);
  const std::string_view target = line.substr(first + 1, second - first - 1);
  const std::string_view version = line.substr(second + 1);
  if (!IsToken(method) || target.empty()) return 400;
  for (const char c : target) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) {
      *why = "the request target holds a control byte";
      return 400;
    }
  }
  // The version must be exactly "HTTP/d.d".
  if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' ||
      version[5] < '0' || version[5] > '9' || version[7] < '0' || version[7] > '9') {
    return 400;
  }
  // Any major version but 1 gets 505. A minor version above 1, such as "HTTP/1.9", is accepted and
  // treated like 1.1.
  if (version[5] != '1') {
    *why = "only HTTP/1.0 and HTTP/1.1 are served";
    return 505;
  }
  request_.method = std::string(method);
  request_.target = std::string(target);
  minor_version_ = version[7] - '0';
  return 0;
}

int HttpProtocol::TakeHeader(std::string_view line, const char** why) {
  *why = "a header line is malformed";
  const std::size_t colon = line.find(':');
  // A line that starts with white space continues the one before: obsolete, and refused.
  if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) return 400;
  const std::string_view name = line.substr(0, colon);
  const std::string_view raw_value = line.substr(colon + 1);
  // Control bytes are checked on the raw value, before trimming.
  if (HasControlByte(raw_value)) return 400;
  const std::string_view value = TrimView(raw_value);
  if (EqualsNoCase(name, "Host")) {
    if (has_host_) {
      *why = "the request has two Host headers";
      return 400;
    }
    has_host_ = true;
    request_.host = std::string(value);
  } else if (EqualsNoCase(name, "Content-Length")) {
    // Every length a plain decimal number, all the same: otherwise the body's end is unclear
    // and the bytes after it cannot be told from a next request.
    *why = "the request's Content-Length is not one number";
    // Repeated Content-Length headers are accepted only when they are textually equal; "5, 5" is
    // refused because of the comma.
    if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos ||
        (has_length_ && value != length_text_)) {
      return 400;
    }
    if (!has_length_) {
      has_length_ = true;
      length_text_ = std::string(value);
      content_length_ = 0;
      for (const char digit : value) {
        // Accumulation stops once the value passes the limit, so a long run of digits cannot
        // overflow. With the 1 MiB default, at most about ten times the limit is ever computed.
        if (content_length_ > limits_.max_body_bytes) {
          length_too_large_ = true;
          break;
        }
        content_length_ = content_length_ * 10 + static_cast<std::size_t>(digit - '0');
      }
      if (content_length_ > limits_.max_body_bytes) length_too_large_ = true;
    }
  } else if (EqualsNoCase(name, "Transfer-Encoding")) {
    // Any Transfer-Encoding value marks the request, and it is refused once the head ends.
    transfer_coded_ = true;
  } else if (EqualsNoCase(name, "Connection")) {
    // Flags accumulate across repeated Connection headers.
    asks_close_ = asks_close_ || ListHolds(value, "close");
    asks_keep_alive_ = asks_keep_alive_ || ListHolds(value, "keep-alive");
  } else if (EqualsNoCase(name, "Expect")) {
    if (EqualsNoCase(value, "100-continue")) {
      expects_continue_ = true;
    } else {
      unknown_expectation_ = true;
    }
  } else if (EqualsNoCase(name, "Cookie")) {
    // Several Cookie headers are joined with "; ", so a cookie parser reads them as one header.
    request_.cookie_header += (request_.cookie_header.empty() ? "" : "; ") + std::string(value);
  } else if (EqualsNoCase(name, "Content-Type")) {
    request_.content_type = std::string(value);
  }
  return 0;
}

int HttpProtocol::EndHead(const char** why) {
  // The order of checks sets the status when several apply: a missing Host (400) wins over a
  // transfer coding (501).
  if (minor_version_ >= 1 && !has_host_) {
    *why = "an HTTP/1.1 request needs a Host header";
    return 400;
  }
  if (transfer_coded_) {
    *why = "a body in a transfer coding is not accepted; send Content-Length";
    return 501;
  }
  if (unknown_expectation_) {
    *why = "the only expectation met is 100-continue";
    return 417;
  }
  if (length_too_large_) {
    *why = "the request body is larger than this server accepts";
    return 413;
  }
  return 0;
}

StreamStep HttpProtocol::Refuse(int status, std::string_view why) {
  StreamStep step;
  step.kind = StreamStep::kAnswer;
  // An error answer always carries its body and closes the connection, since the bytes after a
  // refused head cannot be trusted to start a request.
  step.output = RenderHttpResponse(StatusResponse(status, why), true, "close");
  step.close_after = true;
  return step;
}

void HttpProtocol::Reset() {
  // Assigning a new object returns every per-request field to its default. Only the limits and the
  // three flags Answer reads after Read has returned the request are carried over.
  const ConnectionLimits limits = limits_;
  const bool keep_alive = keep_alive_;
  const bool keep_alive_header = answer_keep_alive_header_;
  const bool head_only = head_only_;
  *this = HttpProtocol(limits);
  keep_alive_ = keep_alive;
  answer_keep_alive_header_ = keep_alive_header;
  head_only_ = head_only;
}

StreamPhase HttpProtocol::phase() const {
  switch (stage_) {
    // After Reset, begun_ is false again, so a connection is idle until the next Read sees input.
    case Stage::kRequestLine: return begun_ ? StreamPhase::kRequestLine : StreamPhase::kIdle;
    case Stage::kHeaders: return StreamPhase::kHeaders;
    case Stage::kBody: return StreamPhase::kBody;
  }
  return StreamPhase::kIdle;
}

std::string HttpProtocol::Answer(const HttpResponse& response, bool* close_after) {
  *close_after = !keep_alive_;
  return RenderHttpResponse(response, !head_only_,
                            !keep_alive_ ? "close"
                                         : (answer_keep_alive_header_ ? "keep-alive" : ""));
}

std::string HttpProtocol::TimedOut() {
  // Nothing has arrived for a new request, so no 408 is written and the empty text is returned.
  if (!begun_) return "";
  return RenderHttpResponse(
      StatusResponse(408, "the request did not arrive in time"), true, "close");
}

}  // namespace quarnix::platform
