#include "page_server/page_server.h"

#include "page_server/content_types.h"
#include "page_server/request_target.h"
#include "platform/file_system/file_system.h"
#include "platform/path/path.h"
#include "platform/path_resolution/path_resolution.h"
#include "platform/text/text.h"
#include "script_host/form_data.h"
#include "script_host/page_runner.h"
#include "script_host/server_object.h"
#include "script_host/virtual_paths.h"

namespace quarnix::page_server {
namespace {

std::string_view ReasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Object moved";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    default: return "";
  }
}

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
    while (at < status.size() && at < 3 && status[at] >= '0' && status[at] <= '9') {
      code = code * 10 + (status[at++] - '0');
    }
    response.status = at == 3 && code >= 100 ? code : 200;
    response.reason = at == 3 ? std::string(platform::TrimView(status.substr(3))) : "OK";
    response.content_type = head_.content_type;
    response.headers = head_.headers;
    response.body = std::move(body_);
    return response;
  }

 private:
  script_host::ResponseHead head_;
  std::string body_;
};

// The value of the named cookie in a Cookie header, or "".
std::string CookieValue(std::string_view header, std::string_view name) {
  for (const script_host::FormField& field : script_host::ParseCookieHeader(header)) {
    if (field.name == name) return field.values.front();
  }
  return "";
}

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() &&
         platform::EqualsNoCase(text.substr(text.size() - end.size()), end);
}

}  // namespace

HttpResponse StatusResponse(int status, std::string_view message) {
  HttpResponse response;
  response.status = status;
  response.reason = std::string(ReasonOf(status));
  response.content_type = "text/plain; charset=utf-8";
  response.body = std::to_string(status) + " " + response.reason + ": " + std::string(message) + "\n";
  return response;
}

PageServer::PageServer(ServerSettings settings, Log log)
    : settings_(std::move(settings)),
      log_(std::move(log)),
      sites_(settings_.installation_folder),
      sessions_(settings_.session_timeout_minutes, settings_.max_sessions) {}

HttpResponse PageServer::Serve(const HttpRequest& request) {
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
  SiteLocation location;
  if (!sites_.Locate(request.host, target.segments, &location)) {
    return StatusResponse(404, "no site is served under this host name");
  }
  const std::string root = script_host::NormalPhysicalPath(location.root);
  std::string path = root;
  std::string url_path = location.url_prefix;
  for (const std::string& segment : location.segments) {
    path = platform::JoinPath(path, segment);
    url_path += "/" + segment;
  }
  bool followed_link = false;
  const std::optional<std::string> real_path = platform::ResolveExistingPrefix(path, &followed_link);
  // Without a link on the way to the file, the root (a prefix of its path) is its own resolved
  // form; with one, it is resolved on its own.
  const std::optional<std::string> real_root =
      followed_link ? platform::ResolveExistingPrefix(root) : std::optional<std::string>(root);
  platform::FileVersion version;
  if (!real_root || !real_path || !script_host::LiesInside(*real_path, *real_root) ||
      platform::VersionOf(path, &version) != 0) {
    return StatusResponse(404, "the page or file does not exist");
  }
  if (version.folder) {
    if (!target.names_folder) {
      HttpResponse response = StatusResponse(301, "the folder is at " + url_path + "/");
      response.headers.emplace_back("Location", url_path + "/");
      return response;
    }
    std::string index;
    for (const char* name : {"index.asp", "index.htm"}) {
      platform::FileVersion found;
      if (index.empty() && platform::VersionOf(platform::JoinPath(path, name), &found) == 0 &&
          !found.folder) {
        index = name;
        version = found;
      }
    }
    if (index.empty()) return StatusResponse(404, "the folder has no index page");
    path = platform::JoinPath(path, index);
    url_path += "/" + index;
  }
  if (EndsWithNoCase(path, ".asp")) {
    return RunAspPage(request, root, path, version, url_path.empty() ? "/" : url_path,
                      target.query);
  }
  if (IsServerOnlyFile(path)) return StatusResponse(404, "the page or file does not exist");
  if (!get) return StatusResponse(405, "a file can only be read with GET");
  HttpResponse response;
  if (platform::ReadFileBytes(path, &response.body) != 0) {
    return StatusResponse(403, "the file cannot be read");
  }
  response.content_type = std::string(ContentTypeOf(path));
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
  run.has_form = request.method == "POST" &&
                 platform::EqualsNoCase(
                     platform::TrimView(std::string_view(request.content_type)
                                            .substr(0, request.content_type.find(';'))),
                     "application/x-www-form-urlencoded");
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
  // A visitor's first page starts a session only when it uses Session.
  std::shared_ptr<script_host::SessionState> session =
      sessions_.Find(root, CookieValue(request.cookie_header, kSessionCookie));
  bool started = false;
  bool refused = false;
  run.session = [&] {
    if (!session && !refused) {
      session = sessions_.Start(root);
      started = session != nullptr;
      refused = !started;
    }
    return session;
  };

  ResponseCollector collector;
  const script_host::PageResult result = script_host::RunPage(run, collector);
  if (session && session->Ended(std::chrono::steady_clock::now())) sessions_.Close(root, *session);
  if (!result.completed && refused) {
    HttpResponse busy = StatusResponse(503, "too many visitors at once; try again later");
    busy.headers.emplace_back("Retry-After", "60");
    return busy;
  }
  if (!result.completed) {
    log_(request.method + " " + script_name + ": " + result.error);
    return StatusResponse(500, "the page could not be run; the server's log says why");
  }
  HttpResponse response = collector.Take();
  if (started) {
    response.headers.emplace_back(
        "Set-Cookie", std::string(kSessionCookie) + "=" + session->id() +
                          "; Path=/; HttpOnly; SameSite=Strict");
  }
  return response;
}

}  // namespace quarnix::page_server
