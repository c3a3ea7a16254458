// What the bytes of one connection mean (HTTP/1.1, FastCGI records), for the connection loop
// (stream_server.h) that reads and writes them. One object per connection, used by the loop's
// thread only; it never blocks and holds no more than its limits allow.
#pragma once

#include <string>

#include "platform/http_server/http_exchange.h"

namespace quarnix::platform {

// Where the connection stands in its current request; each part has its own deadline.
enum class StreamPhase { kIdle, kRequestLine, kHeaders, kBody };

struct StreamStep {
  enum Kind {
    kNeedMore,  // the request is not complete yet; `output` (if any) goes out meanwhile
    kRequest,   // `request` is complete: a page worker answers it, then Answer renders that
    kAnswer,    // the protocol answers itself with `output` (a refusal), no page runs
    kClose,     // the connection ends now
  };
  Kind kind = kNeedMore;
  HttpRequest request;
  std::string output;
  bool close_after = false;  // kAnswer: the connection ends once `output` is sent
};

class StreamProtocol {
 public:
  virtual ~StreamProtocol() = default;
  // Takes what it can from the start of *input (bytes received and not yet used), erasing what
  // it used. After kRequest it is called again only once Answer has been.
  virtual StreamStep Read(std::string* input) = 0;
  virtual StreamPhase phase() const = 0;
  // The bytes answering the request of the last kRequest; *close_after when the connection
  // ends once they are sent.
  virtual std::string Answer(const HttpResponse& response, bool* close_after) = 0;
  // The bytes to send when the current part's deadline has passed; "" to close silently.
  virtual std::string TimedOut() = 0;
  // Whether the peer has sent all it ever will on this connection (its request read whole and
  // no other to follow), so that closing after the answer leaves nothing unread for the kernel
  // to answer with a reset: the connection then closes at once instead of reading on first.
  virtual bool PeerIsDone() const { return false; }
};

}  // namespace quarnix::platform
