// The answers a server gives of itself (a refusal, a redirect to a folder, a failed page): one
// table of reason texts and one plain-text body, whichever layer gives the answer.
#pragma once

#include <string_view>

#include "platform/http_server/http_exchange.h"

namespace quarnix::platform {

// The reason text of `status` ("" for a status the servers never give of themselves). 302 keeps
// IIS's "Object moved", which the pages' own redirects also carry.
std::string_view StandardReason(int status);

// `status` with its reason, and a plain-text body "STATUS REASON: why".
HttpResponse StatusResponse(int status, std::string_view why);

}  // namespace quarnix::platform
