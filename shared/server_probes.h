// The mail-server and DNS-server probes the setup pages and the administration component share.
// The mail probe connects, reads the greeting (220), says HELO with the computer's name and
// reads the answer (250); no QUIT is sent. The DNS probe only connects to port 53 and closes.
// Each probe makes its own connection and closes it on every path; connecting and every
// receive are bounded by the socket time-out setting.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::shared {

inline constexpr int kMailServerPort = 25;
inline constexpr int kDnsServerPort = 53;

inline constexpr const char* kMailServerVerified =
    "Successfully connected with your mail server. Verification completed without error.";
inline constexpr const char* kMailServerUnverified = "Unable to connect with specified mail server.";
inline constexpr const char* kDnsServerVerified =
    "Successfully connected with your DNS server. Verification completed without error.";
inline constexpr const char* kDnsServerUnverified = "Unable to connect with specified DNS server.";

struct ServerAddress {
  std::string host;
  int port;
};

// "host" or "host:port": the port is the text after the last ":" read as a decimal number
// (text that is not one gives 0), the host the text before it; without ":" the default port.
ServerAddress SplitServerAddress(std::string_view text, int default_port);

// True when the server greets with 220 and answers HELO with 250. Otherwise false, and
// `*detail` is the server's own text after the code, the step's fixed message when it sent
// none, or the system's text for the failed network call.
bool ProbeMailServer(std::string_view host, int port, std::string* detail);

// True when a TCP connection to host and port can be made; otherwise false with the system's
// text in `*detail`. Nothing is sent or received.
bool ProbeDnsServer(std::string_view host, int port, std::string* detail);

}  // namespace quarnix::shared
