/*
 * Answers one request with the cheap refusals first (method, body size, malformed target, input
 * limits), then the site folder from SiteMap, then every lookup and read through a ConfinedFolder
 * opened on that folder. A folder resolves to its index page. An .asp page runs in RunAspPage
 * through the script host, with a ResponseCollector catching its output and a VisitorSession over
 * the shared SessionStore. Any other file is sent only when StaticContentType knows its type.
 */
#include "page_server/page_server.h"

#include <algorithm>

#include "page_server/content_types.h"
#include "page_server/request_target.h"
#include "platform/file_system/confined_folder.h"
#include "platform/file_system/file_system.h"
#include "platform/http/web_input.h"
#include "platform/path/path.h"
#include "platform/text/text.h"
#include "script_host/page_runner.h"
#include "script_host/server_object.h"
#include "script_host/virtual_paths.h"

namespace quarnix::page_server {
namespace {

// Catches a page's response whole: a front end learns its status and headers before the body.
class ResponseCollector : public script_host::ResponseSink {
 public:
  void BeginBody(const script_host::ResponseHead& head) override { head_ = head; }
  void WriteBody(std::string_view bytes) override { body_.append(bytes); }

  HttpResponse Take() {
    HttpResponse response;
    const std::string& status = head_.status;
    int code = 0;
    std::size_t at = 0;
    // Up to three leading digits make the code: "201 Created" gives 201 and reason "Created"; a
    // status that does not start with three digits, or a code under 100, falls back to status 200.
    while (at < status.size() && at < 3 && status[at] >= '0' && status[at] <= '9') {
      code = code * 10 + (status[at++] - '0');
    }
    response.status = at == 3 && code >= 100 ? code : 200;
    response.reason = at == 3 ? std::string(platform::TrimView(status.substr(3))) : "OK";
    response.content_type = head_.content_type;
    response.headers = head_.headers;
    // The body is moved out rather than copied.
    response.body = std::move(body_);
    return response;
  }

 private:
  script_host::ResponseHead head_;
  std::string body_;
};

// The value of the named cookie in a Cookie header, or "".
std::string CookieValue(std::string_view header, std::string_view name) {
  const platform::WebFields cookies =
      platform::ParseWebFields(header, platform::FieldSyntax::kCookie);
  const platform::WebField* cookie = cookies.Find(name);
  // Only an exact, case-sensitive name match counts, whatever Find returns; when the name repeats,
  // the first value is used.
  return cookie != nullptr && cookie->name == name ? cookie->values.front() : "";
}

}  // namespace

std::size_t MaxSessionsPerAddress(const ServerSettings& settings) {
  // Split into hundreds and remainder so max_sessions times the percent is never formed whole:
  // 50000 at 1% gives 500*1 + 0 = 500; 10 at 20% gives 0 + 10*20/100 = 2; 5 at 1% gives 0, raised
  // to 1 below.
  const std::size_t share =
      settings.max_sessions / 100 * settings.session_share_percent +
      settings.max_sessions % 100 * settings.session_share_percent / 100;
  return std::max<std::size_t>(share, 1);
}

// sites_ and sessions_ read settings_, not the moved-from parameter; this relies on settings_
// being declared before them.
PageServer::PageServer(ServerSettings settings, Log log)
    : settings_(std::move(settings)),
      // Lines carry what visitors and pages wrote (paths, errors): each stays one line.
      log_([log = std::move(log)](const std::string& line) { log(platform::EscapeForLog(line)); }),
      sites_(settings_.installation_folder),
      sessions_(settings_.session_timeout_minutes, settings_.max_sessions,
                MaxSessionsPerAddress(settings_)) {}

HttpResponse PageServer::Serve(const HttpRequest& request) {
  // The checks that need no file system run first, in this order; HEAD goes wherever GET goes.
  const bool get = request.method == "GET" || request.method == "HEAD";
  if (!get && request.method != "POST") {
    HttpResponse response = StatusResponse(405, "only GET, HEAD and POST are served");
    response.headers.emplace_back("Allow", "GET, HEAD, POST");
    return response;
  }
  if (request.body.size() > settings_.max_body_bytes) {
    return StatusResponse(413, "the request body is larger than this server accepts");
  }
  RequestTarget target;
  if (!ParseRequestTarget(request.target, &target)) {
    return StatusResponse(400, "the request path is malformed or not allowed");
  }
  // The query is the parsed target's, so the limits are checked only once the target has parsed.
  const InputRefusal refusal = CheckInputLimits(settings_.input_limits, request, target.query);
  if (refusal.status != 0) return StatusResponse(refusal.status, refusal.message);
  SiteLocation location;
  if (!sites_.Locate(request.host, target.segments, &location)) {
    return StatusResponse(404, "no site is served under this host name");
  }
  const std::string root = script_host::NormalPhysicalPath(location.root);
  std::string path = root;
  std::string url_path = location.url_prefix;
  std::string escaped_url_path = location.url_prefix;  // as a Location header carries it
  // Each remaining segment extends three things together: the physical path under the root, the
  // plain URL path used for messages, the script name and the content type, and its escaped form.
  for (const std::string& segment : location.segments) {
    path = platform::JoinPath(path, segment);
    url_path += "/" + segment;
    escaped_url_path += "/" + platform::Escape(segment, platform::WebText::kPathSegment);
  }
  // Everything served is looked at and read beneath the site's folder, from its descriptor:
  // a link that leads out of the site is not followed, whenever it appears.
  platform::ConfinedFolder site;
  platform::FileVersion version;
  // A missing file and one reached only through a link out of the site both fail here with the
  // same 404.
  if (site.Open(root) != 0 || site.VersionOf(path, &version) != 0) {
    return StatusResponse(404, "the page or file does not exist");
  }
  if (version.folder) {
    // A folder named without its trailing slash is redirected to it, so "/QuarnixAdmin" answers
    // 301 to "/QuarnixAdmin/".
    if (!target.names_folder) {
      HttpResponse response = StatusResponse(301, "the folder is at " + url_path + "/");
      response.headers.emplace_back("Location", escaped_url_path + "/");
      return response;
    }
    std::string index;
    // index.asp is tried before index.htm; index.empty() keeps the first match, a folder of either
    // name is skipped, and version becomes the index file's.
    for (const char* name : {"index.asp", "index.htm"}) {
      platform::FileVersion found;
      if (index.empty() && site.VersionOf(platform::JoinPath(path, name), &found) == 0 &&
          !found.folder) {
        index = name;
        version = found;
      }
    }
    if (index.empty()) return StatusResponse(404, "the folder has no index page");
    path = platform::JoinPath(path, index);
    url_path += "/" + index;
  }
  if (platform::EndsWithNoCase(path, ".asp")) {
    return RunAspPage(request, root, path, version, url_path.empty() ? "/" : url_path,
                      target.query);
  }
  // The type comes from the URL path, so a hidden or backup name anywhere in it, or an unknown
  // extension, answers the same 404 as a missing file.
  const std::string_view content_type = StaticContentType(url_path);
  if (content_type.empty()) return StatusResponse(404, "the page or file does not exist");
  // A POST to a file of a known type is refused only here, so a POST to an unknown type still
  // answers 404.
  if (!get) return StatusResponse(405, "a file can only be read with GET");
  HttpResponse response;
  if (site.ReadFile(path, &response.body) != 0) {
    return StatusResponse(403, "the file cannot be read");
  }
  response.content_type = std::string(content_type);
  return response;
}

HttpResponse PageServer::RunAspPage(const HttpRequest& request, const std::string& root,
                                    const std::string& page,
                                    const platform::FileVersion& page_version,
                                    const std::string& script_name, const std::string& query) {
  script_host::PageRun run;
  run.page = page;
  run.page_version = page_version;
  run.root = root;
  run.script_name = script_name;
  run.query = query;
  // The body becomes Request.Form only when it is a url-encoded POST; any other body is not passed
  // to the page.
  run.has_form = HasUrlEncodedForm(request);
  if (run.has_form) run.form = request.body;
  run.time_limit = settings_.script_time_limit;
  run.time_ceiling = settings_.script_time_ceiling;
  run.heap_limit = settings_.script_heap_bytes;
  run.max_output_bytes = settings_.max_response_bytes;
  run.request.method = request.method;
  run.request.host = request.host;
  run.request.server_name = HostName(request.host);
  run.request.remote_addr = request.remote_addr;
  run.request.https = request.https;
  run.request.cookie_header = request.cookie_header;
  // A visitor's first page starts a session only when it stores a value in Session.
  VisitorSession session(&sessions_, root, request.remote_addr,
                         CookieValue(request.cookie_header, kSessionCookie),
                         settings_.session_timeout_minutes);
  // run.session points at this local, so the session must outlive RunPage.
  run.session = &session;

  ResponseCollector collector;
  const script_host::PageResult result = script_host::RunPage(run, collector);
  // Finish runs after the page and before refused() and NewCookie are asked, whether or not the
  // page completed.
  session.Finish();
  // A page that did not complete while its session was refused answers 503 with Retry-After and is
  // not logged as a failure.
  if (!result.completed && session.refused()) {
    HttpResponse busy = StatusResponse(503, "too many visitors at once; try again later");
    busy.headers.emplace_back("Retry-After", "60");
    return busy;
  }
  if (!result.completed) {
    // The log wrapper set up in the constructor escapes this line, so the page's error cannot
    // split it.
    log_(request.method + " " + script_name + ": " + result.error);
    return StatusResponse(500, "the page could not be run; the server's log says why");
  }
  HttpResponse response = collector.Take();
  // Set-Cookie is added only when NewCookie returns a value; the request's https flag is passed
  // along to it.
  if (const std::optional<std::string> cookie = session.NewCookie(request.https)) {
    response.headers.emplace_back("Set-Cookie", *cookie);
  }
  return response;
}

}  // namespace quarnix::page_server
