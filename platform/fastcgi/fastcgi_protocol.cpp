/*
 * Reads FastCGI records from the front end and turns them into one HttpRequest at a time, then
 * writes the handler's HttpResponse back as records. Read splits the buffered bytes into whole
 * records and hands each to Take, which moves stage_ from kBegin through kParams and kStdin to
 * kAnswering. EndParams decodes the gathered name-value pairs once the empty params record
 * arrives. Refuse, Answer and TimedOut all go through Render, which writes a CGI-style head and
 * body as stdout records, ends the request and resets the object for the next request on the
 * connection.
 */
#include "platform/fastcgi/fastcgi_protocol.h"

#include "platform/http_server/http_protocol.h"
#include "platform/http_server/status_response.h"

namespace quarnix::platform {
namespace {

constexpr std::size_t kHeaderBytes = 8;
constexpr std::uint16_t kResponderRole = 1;
constexpr std::uint8_t kKeepConnection = 1;
constexpr std::uint8_t kRequestComplete = 0;
constexpr std::uint8_t kCannotMultiplex = 1;
constexpr std::uint8_t kUnknownRole = 3;
// The largest content a record's two-byte length field can hold; Render cuts longer answers into
// pieces of this size.
constexpr std::size_t kMaxContent = 65535;

std::string EndRequest(std::uint16_t id, std::uint8_t protocol_status) {
  // The application's status (4 bytes, 0 here), the protocol's, 3 reserved bytes.
  return FastCgiRecord(kFastCgiEndRequest, id,
                       std::string(4, '\0') + static_cast<char>(protocol_status) +
                           std::string(3, '\0'));
}

// A name-value pair's length: one byte below 128, else four with the top bit set.
bool TakeLength(std::string_view* rest, std::size_t* length) {
  if (rest->empty()) return false;
  const auto first = static_cast<unsigned char>((*rest)[0]);
  // Top bit clear is the one-byte form, e.g. 0x05 is a length of 5.
  if ((first & 0x80) == 0) {
    *length = first;
    rest->remove_prefix(1);
    return true;
  }
  // The four-byte form needs all four bytes, e.g. 0x80 0x00 0x01 0x00 gives 256; a shorter
  // remainder is malformed rather than awaited, since params_ is only decoded once complete.
  if (rest->size() < 4) return false;
  *length = (static_cast<std::size_t>(first & 0x7f) << 24) |
            (static_cast<std::size_t>(static_cast<unsigned char>((*rest)[1])) << 16) |
            (static_cast<std::size_t>(static_cast<unsigned char>((*rest)[2])) << 8) |
            static_cast<unsigned char>((*rest)[3]);
  rest->remove_prefix(4);
  return true;
}

}  // namespace

// Writes the 8-byte header (version 1, type, then id and content length both big-endian, padding
// and reserved bytes left zero) followed by the content.
std::string FastCgiRecord(std::uint8_t type, std::uint16_t id, std::string_view content) {
  std::string record(kHeaderBytes, '\0');
  record[0] = 1;  // the protocol's version
  record[1] = static_cast<char>(type);
  record[2] = static_cast<char>(id >> 8);
  record[3] = static_cast<char>(id & 0xff);
  record[4] = static_cast<char>(content.size() >> 8);
  record[5] = static_cast<char>(content.size() & 0xff);
  record.append(content);
  return record;
}

// Consumes whole records from the front of `input`, stopping after the first one that decides the
// step; a partial record stays buffered for the next call. begun_ is set as soon as any byte
// arrives, so phase() can tell an idle connection from one whose first record is still coming.
StreamStep FastCgiProtocol::Read(std::string* input) {
  if (!input->empty()) begun_ = true;
  StreamStep step;
  std::size_t at = 0;
  bool decided = false;
  // The subtraction cannot wrap: `at` only advances past records already known to fit in `input`.
  while (!decided && input->size() - at >= kHeaderBytes) {
    const auto* header = reinterpret_cast<const unsigned char*>(input->data() + at);
    // A version other than 1 ends the connection at once, with nothing erased.
    if (header[0] != 1) {
      step.kind = StreamStep::kClose;
      return step;
    }
    const std::size_t length = (static_cast<std::size_t>(header[4]) << 8) | header[5];
    // header[6] is the padding length: padding is skipped with the record but is not content, e.g.
    // length 3 with padding 5 makes a 16-byte record.
    const std::size_t record_size = kHeaderBytes + length + header[6];
    if (input->size() - at < record_size) break;
    const std::string_view content(input->data() + at + kHeaderBytes, length);
    decided = Take(header[1], static_cast<std::uint16_t>((header[2] << 8) | header[3]), content,
                   &step);
    at += record_size;
  }
  // Only consumed records are removed, so bytes after a deciding record (a kept connection's next
  // request) wait for the next Read.
  input->erase(0, at);
  return step;
}

bool FastCgiProtocol::Take(std::uint8_t type, std::uint16_t id, std::string_view content,
                           StreamStep* step) {
  if (id == 0) {
    // Management records: no variables are offered, and other kinds are unknown here.
    if (type == kFastCgiGetValues) {
      step->output += FastCgiRecord(kFastCgiGetValuesResult, 0, "");
    } else {
      step->output += FastCgiRecord(kFastCgiUnknownType, 0,
                                    std::string(1, static_cast<char>(type)) + std::string(7, '\0'));
    }
    return false;
  }
  if (type == kFastCgiBeginRequest) {
    // A BEGIN_REQUEST while a request is under way: the same id again is a protocol error and
    // closes; another id is turned away with kCannotMultiplex while the current request goes on.
    if (stage_ != Stage::kBegin) {
      if (id == request_id_) {
        step->kind = StreamStep::kClose;
        return true;
      }
      step->output += EndRequest(id, kCannotMultiplex);
      return false;
    }
    // The begin body is 8 bytes (role, flags, reserved); anything shorter ends the connection.
    if (content.size() < 8) {
      step->kind = StreamStep::kClose;
      return true;
    }
    const auto role = static_cast<std::uint16_t>((static_cast<unsigned char>(content[0]) << 8) |
                                                 static_cast<unsigned char>(content[1]));
    // Only the responder role is served; other roles get END_REQUEST with kUnknownRole and the
    // connection stays usable.
    if (role != kResponderRole) {
      step->output += EndRequest(id, kUnknownRole);
      return false;
    }
    request_id_ = id;
    // The flag is kept for Answer, PeerIsDone and Refuse's close decision; Render's reset clears
    // it after each answer.
    keep_connection_ = (static_cast<unsigned char>(content[2]) & kKeepConnection) != 0;
    stage_ = Stage::kParams;
    return false;
  }
  // Records of no request in progress are passed over.
  if (stage_ == Stage::kBegin || id != request_id_) return false;
  // The front end gave up on the request, so the connection is closed rather than answered.
  if (type == kFastCgiAbortRequest) {
    step->kind = StreamStep::kClose;
    return true;
  }
  if (type == kFastCgiParams) {
    if (stage_ != Stage::kParams) {
      step->kind = StreamStep::kClose;
      return true;
    }
    // The empty params record marks the end of the parameters.
    if (content.empty()) return EndParams(step);
    // Checked before appending, so an endless stream is refused as soon as the total would pass
    // twice max_header_bytes (512 bytes with a limit of 256), not when it ends; the connection is
    // closed after the answer.
    if (params_.size() + content.size() > 2 * limits_.max_header_bytes) {
      return Refuse(431, "the request's headers are too large", true, step);
    }
    params_.append(content);
    return false;
  }
  if (type == kFastCgiStdin) {
    if (stage_ != Stage::kStdin) {
      step->kind = StreamStep::kClose;
      return true;
    }
    // The empty stdin record marks the end of the body.
    if (content.empty()) {
      // The whole body has been read by now, so a kept connection can stay open after the 413.
      if (body_too_large_) {
        return Refuse(413, "the request body is larger than this server accepts",
                      !keep_connection_, step);
      }
      step->kind = StreamStep::kRequest;
      // request_ is moved out here; Render's reset later gives a fresh one for the next request.
      step->request = std::move(request_);
      stage_ = Stage::kAnswering;
      return true;
    }
    // Past the limit the rest is read and dropped: the answer waits for the body's end.
    if (!body_too_large_ && request_.body.size() + content.size() > limits_.max_body_bytes) {
      body_too_large_ = true;
      // Dropping what was gathered frees its memory; later pieces are passed over by the check
      // below.
      request_.body.clear();
      request_.body.shrink_to_fit();
    }
    if (!body_too_large_) request_.body.append(content);
    return false;
  }
  return false;  // data for a filter role, and kinds a responder is not sent
}

// Decodes params_ as length-prefixed name-value pairs, copying the few the request needs and
// ignoring the rest, then checks Content-Length and opens the stdin stage. A malformed pair, or
// more than max_header_count + kFrontEndVariables pairs (68 with a header count of 4), is refused
// and the connection closed.
bool FastCgiProtocol::EndParams(StreamStep* step) {
  std::string_view rest = params_;
  std::size_t count = 0;
  std::string length_text;
  while (!rest.empty()) {
    std::size_t name_length = 0;
    std::size_t value_length = 0;
    if (!TakeLength(&rest, &name_length) || !TakeLength(&rest, &value_length) ||
        rest.size() < name_length || rest.size() - name_length < value_length) {
      return Refuse(400, "the request's parameters are malformed", true, step);
    }
    if (++count > limits_.max_header_count + kFrontEndVariables) {
      return Refuse(431, "the request has too many header lines", true, step);
    }
    const std::string_view name = rest.substr(0, name_length);
    const std::string_view value = rest.substr(name_length, value_length);
    rest.remove_prefix(name_length + value_length);
    if (name == "REQUEST_METHOD") {
      request_.method = std::string(value);
    } else if (name == "REQUEST_URI") {
      request_.target = std::string(value);
    } else if (name == "HTTP_HOST") {
      request_.host = std::string(value);
    } else if (name == "REMOTE_ADDR") {
      request_.remote_addr = std::string(value);
    } else if (name == "HTTPS") {
      request_.https = value == "on";
    } else if (name == "HTTP_COOKIE") {
      request_.cookie_header = std::string(value);
    } else if (name == "CONTENT_TYPE") {
      request_.content_type = std::string(value);
    } else if (name == "CONTENT_LENGTH") {
      length_text = std::string(value);
    }
  }
  params_.clear();
  params_.shrink_to_fit();
  // An empty or absent Content-Length passes this check and counts as 0.
  if (length_text.find_first_not_of("0123456789") != std::string_view::npos) {
    return Refuse(400, "the request's Content-Length is not one number", true, step);
  }
  // Digits beyond the limit's make the body too large without being counted.
  std::size_t length = 0;
  for (const char digit : length_text) {
    // Stopping once past the limit keeps the multiplication from overflowing: with max_body_bytes
    // 16, "1700" stops at 17 and is refused all the same.
    if (length > limits_.max_body_bytes) break;
    length = length * 10 + static_cast<std::size_t>(digit - '0');
  }
  // A declared length over the limit brings the 413 at the body's end even if fewer bytes come;
  // Take sets the same flag when the bytes themselves exceed it.
  body_too_large_ = length > limits_.max_body_bytes;
  head_only_ = request_.method == "HEAD";
  stage_ = Stage::kStdin;
  return false;
}

// Answers from the protocol itself with a short plain-text body; Render ends the request and
// resets the state, so `close_after` alone decides whether the connection goes on.
bool FastCgiProtocol::Refuse(int status, std::string_view why, bool close_after,
                             StreamStep* step) {
  HttpResponse response;
  response.status = status;
  response.reason = std::string(StandardReason(status));
  response.content_type = "text/plain; charset=utf-8";
  response.body = std::to_string(status) + " " + response.reason + ": " + std::string(why) + "\n";
  step->kind = StreamStep::kAnswer;
  step->output += Render(response, true);
  step->close_after = close_after;
  return true;
}

// Writes a CGI response head: a Status line, then only the fields IsCleanHeaderField accepts
// (others are dropped whole), and Content-Length of the full body even when with_body is false for
// HEAD.
std::string FastCgiProtocol::Render(const HttpResponse& response, bool with_body) {
  std::string reason = response.reason.empty() ? std::string(StandardReason(response.status))
                                                : response.reason;
  // A reason that can't go into the Status line is replaced by the standard one for the code.
  if (!IsCleanHeaderField("Status", reason)) reason = StandardReason(response.status);
  std::string answer = "Status: " + std::to_string(response.status) + " " + reason + "\r\n";
  if (IsCleanHeaderField("Content-Type", response.content_type)) {
    answer += "Content-Type: " + response.content_type + "\r\n";
  }
  for (const auto& [name, value] : response.headers) {
    if (IsCleanHeaderField(name, value)) answer += name + ": " + value + "\r\n";
  }
  answer += "Content-Length: " + std::to_string(response.body.size()) + "\r\n\r\n";
  if (with_body) answer += response.body;
  std::string records;
  // e.g. a 70000-byte answer goes out as records of 65535 and 4465 bytes, then the empty stdout
  // record that ends the stream.
  for (std::size_t at = 0; at < answer.size(); at += kMaxContent) {
    records += FastCgiRecord(kFastCgiStdout, request_id_,
                             std::string_view(answer).substr(at, kMaxContent));
  }
  records += FastCgiRecord(kFastCgiStdout, request_id_, "");
  records += EndRequest(request_id_, kRequestComplete);
  // Ready for the next request on a kept connection.
  const ConnectionLimits limits = limits_;
  *this = FastCgiProtocol(limits);
  return records;
}

// Maps the stages onto the connection's deadlines; kAnswering counts as body time.
StreamPhase FastCgiProtocol::phase() const {
  switch (stage_) {
    case Stage::kBegin: return begun_ ? StreamPhase::kRequestLine : StreamPhase::kIdle;
    case Stage::kParams: return StreamPhase::kHeaders;
    case Stage::kStdin:
    case Stage::kAnswering: return StreamPhase::kBody;
  }
  return StreamPhase::kIdle;
}

// *close_after is read from keep_connection_ before Render resets it; a HEAD request's body is
// left out while its Content-Length stays.
std::string FastCgiProtocol::Answer(const HttpResponse& response, bool* close_after) {
  *close_after = !keep_connection_;
  return Render(response, !head_only_);
}

std::string FastCgiProtocol::TimedOut() {
  // Outside the params and body stages there is nothing to answer: idle, awaiting the begin
  // record, or already in the handler's hands.
  if (stage_ != Stage::kParams && stage_ != Stage::kStdin) return "";
  HttpResponse response;
  response.status = 408;
  response.reason = std::string(StandardReason(408));
  response.content_type = "text/plain; charset=utf-8";
  response.body = "408 Request Timeout: the request did not arrive in time\n";
  return Render(response, true);
}

}  // namespace quarnix::platform
