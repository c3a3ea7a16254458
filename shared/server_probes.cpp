/*
 * Connects to a mail server, checks the first receive for 220, sends HELO with the local host name
 * and checks the next receive for 250. ReadReply turns a failed receive into the system text, and
 * a wrong code into the server's text or a fixed message. ReadDecimal reads a leading number the
 * way %d does, for both reply codes and ports.
 */
#include "shared/server_probes.h"

#include <cstddef>

#include "platform/errors/error_text.h"
#include "platform/socket/tcp_socket.h"
#include "platform/text/text.h"

namespace quarnix::shared {

namespace {

// One receive takes at most this many bytes; the rest of a longer reply is left for the next
// receive.
constexpr std::size_t kReplyBuffer = 1024;
constexpr const char* kGreetingMessage = "SMTP server not available";
constexpr const char* kHeloMessage = "SMTP server error";

// The number a C "%d" reads from the start of `text`: blanks, a sign, digits. None: false.
bool ReadDecimal(std::string_view text, long* number) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size() || text[i] < '0' || text[i] > '9') return false;
  // Digits stop adding once the value reaches 100000000, so "99999999999" reads as 999999999 and
  // the result still fits an int.
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value < 100000000) value = value * 10 + (text[i] - '0');  // "%d" would overflow; cap
  }
  *number = negative ? -value : value;
  return true;
}

// Only the first receive of each step is examined; a reply in pieces is not collected further.
bool ReadReply(platform::TcpSocket* socket, int expected, const char* message, std::string* detail) {
  std::string reply;
  if (const int code = socket->Receive(kReplyBuffer, &reply); code != 0) {
    *detail = platform::ErrorText(code);
    return false;
  }
  long code = 0;
  // Only the first three characters are parsed: "220-first" reads 220 and passes, while a first
  // receive of just "2" reads 2 and fails.
  if (ReadDecimal(std::string_view(reply).substr(0, 3), &code) && code == expected) return true;
  *detail = reply.size() > 4 ? platform::Trim(std::string_view(reply).substr(4)) : "";
  if (detail->empty()) *detail = message;
  return false;
}

}  // namespace

ServerAddress SplitServerAddress(std::string_view text, int default_port) {
  // Uses the last colon, so "a:b:587" keeps "a:b" as the host.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return {std::string(text), default_port};
  long port = 0;
  if (!ReadDecimal(text.substr(colon + 1), &port)) port = 0;
  return {std::string(text.substr(0, colon)), static_cast<int>(port)};
}

bool ProbeMailServer(std::string_view host, int port, std::string* detail) {
  platform::TcpSocket socket;
  if (const int code = socket.Connect(host, port); code != 0) {
    *detail = platform::ErrorText(code);
    return false;
  }
  if (!ReadReply(&socket, 220, kGreetingMessage, detail)) return false;
  if (const int code = socket.Send("HELO " + platform::LocalHostName() + "\r\n"); code != 0) {
    *detail = platform::ErrorText(code);
    return false;
  }
  return ReadReply(&socket, 250, kHeloMessage, detail);
}

bool ProbeDnsServer(std::string_view host, int port, std::string* detail) {
  platform::TcpSocket socket;
  if (const int code = socket.Connect(host, port); code != 0) {
    *detail = platform::ErrorText(code);
    return false;
  }
  return true;
}

}  // namespace quarnix::shared
