/*
 * Builds the embedded server's stream server, giving each connection a new HttpProtocol that
 * carries the settings' connection limits.
 */
#include "platform/http_server/http_listener.h"

#include <memory>

#include "platform/http_server/http_protocol.h"

namespace quarnix::platform {

HttpListener::HttpListener(ListenerSettings settings, Handler handler)
    : server_(settings,
              [limits = settings.limits] { return std::make_unique<HttpProtocol>(limits); },
              std::move(handler)) {}

}  // namespace quarnix::platform
