/*
 * Builds the FastCGI responder as a StreamServer that makes a fresh FastCgiProtocol, with the
 * listener's limits, for each connection.
 */
#include "platform/fastcgi/fastcgi_responder.h"

#include <memory>

#include "platform/fastcgi/fastcgi_protocol.h"

namespace quarnix::platform {

FastCgiResponder::FastCgiResponder(ListenerSettings settings, Handler handler)
    : server_(settings,
              [limits = settings.limits] { return std::make_unique<FastCgiProtocol>(limits); },
              std::move(handler)) {}

}  // namespace quarnix::platform
