// The page server: answers one HTTP request from the sites and virtual directories of an
// installation (page_server/site_map.h). An .asp page runs through the script host on the
// calling thread, with its object context and the visitor's session; other files are sent
// with their content types; a folder answers with its index.asp or index.htm. Front ends
// call Serve from as many threads as they like.
//
// Nothing outside a site's folder is ever served: the target is checked as text
// (page_server/request_target.h) and the file found must, resolved through symbolic links,
// still lie inside the resolved folder. A page that fails answers 500 with a short message;
// what failed (file, line, text) goes to the server's log only, never to the visitor, with its
// control characters escaped so that no page or request can forge a line of the log.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/file_system/file_version.h"
#include "platform/http_server/http_exchange.h"
#include "platform/http_server/status_response.h"
#include "page_server/input_limits.h"
#include "page_server/session_store.h"
#include "page_server/visitor_session.h"
#include "page_server/site_map.h"

namespace quarnix::page_server {

using platform::HttpRequest;
using platform::HttpResponse;

struct ServerSettings {
  std::string installation_folder;
  std::size_t max_body_bytes = 1024 * 1024;
  InputLimits input_limits;
  std::chrono::duration<double> script_time_limit{30};
  // What no page goes past, whatever it sets or does (script_host/page_runner.h): its time
  // limit (as PHP-FPM's request_terminate_timeout), its script memory (as PHP's memory_limit),
  // and the body it writes, which is held whole until the page ends.
  std::chrono::duration<double> script_time_ceiling{120};
  std::size_t script_heap_bytes = std::size_t{128} << 20;
  std::size_t max_response_bytes = std::size_t{64} << 20;
  int session_timeout_minutes = 20;
  // Live sessions at the most, over all sites; a visitor who would start one more is answered
  // 503 until some end, so that cookieless requests cannot fill the memory.
  std::size_t max_sessions = 50000;
  // The share of max_sessions, in percent, that visitors from one client address (an IPv6
  // address's /64) may hold at once, at least one session: one client cannot take them all.
  int session_share_percent = 1;
};

// Sessions one client address may hold under these settings.
std::size_t MaxSessionsPerAddress(const ServerSettings& settings);

class PageServer {
 public:
  using Log = std::function<void(const std::string& line)>;

  PageServer(ServerSettings settings, Log log);

  HttpResponse Serve(const HttpRequest& request);

  const ServerSettings& settings() const { return settings_; }

 private:
  HttpResponse RunAspPage(const HttpRequest& request, const std::string& root,
                          const std::string& page, const platform::FileVersion& page_version,
                          const std::string& script_name, const std::string& query);

  const ServerSettings settings_;
  const Log log_;
  SiteMap sites_;
  SessionStore sessions_;
};

using platform::StatusResponse;

}  // namespace quarnix::page_server
