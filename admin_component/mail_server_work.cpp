#include "admin_component/mail_server_work.h"

#include "admin_component/box_state.h"
#include "platform/socket/network_params.h"
#include "platform/text/text.h"
#include "shared/registry_store.h"
#include "shared/server_probes.h"
#include "shared/vendor_key.h"

namespace quarnix::admin {

using shared::RegistryStore;

int ParseServerSelector(std::string_view word, int current) {
  // Any other word yields kKindInvalid, which the caller is left to reject.
  if (word.empty()) return current;
  if (platform::EqualsNoCase(word, "First")) return kSelectFirst;
  if (platform::EqualsNoCase(word, "Second")) return kSelectSecond;
  if (platform::EqualsNoCase(word, "Others")) return kSelectOthers;
  return kKindInvalid;
}

std::string GetSmtpWork(int selector, std::string* part) {
  std::string servers;
  if (!RegistryStore::ReadString(shared::kVendorRoot, shared::kVendorKey, shared::kMailServersInfo,
                                 &servers)) {
    // On a failed read, ReadString leaves the failure text in `servers`, and that text is returned
    // as it is.
    return servers;
  }
  std::string_view rest = platform::TrimView(servers);
  // Pass over the parts before the selected one; the first and second parts end at their
  // ";", the others keep theirs.
  for (int passed = 0; passed < selector; ++passed) {
    const std::size_t separator = rest.find(';');
    rest = separator == std::string_view::npos ? std::string_view() : rest.substr(separator + 1);
  }
  // "Others" keeps the whole remainder, separators included. Example: "a; b; c" with one part
  // skipped becomes " b; c", is cut to " b", and is trimmed to "b".
  if (selector != kSelectOthers) rest = rest.substr(0, rest.find(';'));
  *part = platform::Trim(rest);
  return "";
}

std::string GetDnsWork(std::string* server) {
  if (!RegistryStore::ReadString(shared::kVendorRoot, shared::kVendorKey, shared::kDnsServer,
                                 server)) {
    return *server;
  }
  // An empty setting means the machine's own DNS server is used.
  if (server->empty()) *server = platform::SystemDnsServer();
  return "";
}

bool VerifySmtpWork(std::string_view server, std::string* outcome) {
  const shared::ServerAddress address = shared::SplitServerAddress(server, shared::kMailServerPort);
  std::string detail;  // a diagnostic only: the page sees the outcome text
  const bool passed = shared::ProbeMailServer(address.host, address.port, &detail);
  *outcome = passed ? shared::kMailServerVerified : shared::kMailServerUnverified;
  return passed;
}

bool VerifyDnsWork(std::string_view server, std::string* outcome) {
  std::string detail;
  const bool passed = shared::ProbeDnsServer(server, shared::kDnsServerPort, &detail);
  *outcome = passed ? shared::kDnsServerVerified : shared::kDnsServerUnverified;
  return passed;
}

}  // namespace quarnix::admin
