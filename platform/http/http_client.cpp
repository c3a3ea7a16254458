#include "platform/http/http_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "platform/errors/error_codes.h"

namespace quarnix::platform {
namespace {

// Paired with unique_ptr so the handle is cleaned up on every return from HttpPost.
struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
// Frees the whole chain of header lines from its head.
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Shared by HttpPost and Collect through CURLOPT_WRITEDATA; overflowed lets HttpPost tell its own
// stop from a broken connection.
struct Sink {
  std::string* body;
  std::size_t limit;
  bool overflowed = false;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* context) {
  auto* sink = static_cast<Sink*>(context);
  const std::size_t bytes = size * count;
  // With a limit of 64 and 60 bytes kept, a chunk of 4 fits exactly and is kept, while a chunk of
  // 5 makes 65 and ends the transfer.
  if (sink->body->size() + bytes > sink->limit) {
    sink->overflowed = true;
    return 0;  // ends the transfer
  }
  sink->body->append(data, bytes);
  return bytes;
}

// Any result not listed here counts as an answer that is not valid HTTP.
int CodeOf(CURLcode result) {
  switch (result) {
    case CURLE_OK: return kErrorSuccess;
    case CURLE_OPERATION_TIMEDOUT: return kErrorInternetTimeout;
    case CURLE_URL_MALFORMAT: return kErrorInternetInvalidUrl;
    case CURLE_COULDNT_RESOLVE_HOST: return kErrorInternetNameNotResolved;
    case CURLE_COULDNT_CONNECT: return kErrorInternetCannotConnect;
    // PARTIAL_FILE is what libcurl reports when the body ends before its Content-Length.
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return kErrorInternetConnectionAborted;
    // The server closed the connection without sending a single byte.
    case CURLE_GOT_NOTHING: return kErrorInternetConnectionReset;
    case CURLE_OUT_OF_MEMORY: return kErrorNotEnoughMemory;
    case CURLE_TOO_MANY_REDIRECTS: return kErrorHttpRedirectFailed;
    default: return kErrorHttpInvalidServerResponse;
  }
}

}  // namespace

int HttpPost(const HttpRequest& request, HttpResponse* response) {
  // libcurl's global set-up is not safe to race; every later call shares it.
  static std::once_flag initialised;
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // The request itself is plain HTTP; only a redirect may lead on to HTTPS.
  if (request.url.rfind("http://", 0) != 0) return kErrorInternetInvalidUrl;

  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) return kErrorNotEnoughMemory;
  std::unique_ptr<curl_slist, ListDeleter> headers;
  for (const std::string& line : request.headers) {
    // curl_slist_append hands back the head of the longer list, which still holds the old nodes.
    // The old pointer is released, not freed, before the head is taken over. On failure the old
    // list stays owned and is freed on return.
    curl_slist* longer = curl_slist_append(headers.get(), line.c_str());
    if (longer == nullptr) return kErrorNotEnoughMemory;
    headers.release();
    headers.reset(longer);
  }
  // WinINet was given no accept types: no Accept line either.
  curl_slist* longer = curl_slist_append(headers.get(), "Accept:");
  // A header given with no value makes libcurl leave out the line it would otherwise add.
  if (longer == nullptr) return kErrorNotEnoughMemory;
  headers.release();
  headers.reset(longer);

  // Cleared before the transfer so Collect appends to an empty body; status stays 0 on every
  // failure return, because it is set only at the end.
  response->status = 0;
  response->body.clear();
  Sink sink{&response->body, request.body_limit};
  CURL* handle = easy.get();
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  // These limit the first request and every redirect to HTTP and HTTPS; any other scheme ends with
  // CURLE_UNSUPPORTED_PROTOCOL.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  // Past this count libcurl fails with CURLE_TOO_MANY_REDIRECTS, which CodeOf maps to the redirect
  // failure.
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, static_cast<long>(request.redirect_limit));
  curl_easy_setopt(handle, CURLOPT_PROXY, "");  // direct access, whatever the environment says
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);  // workers run on threads of their own
  // One limit for the whole transfer; running past it gives CURLE_OPERATION_TIMEDOUT.
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.time_limit.count()));
  curl_easy_setopt(handle, CURLOPT_USERAGENT, request.agent.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_POST, 1L);
  // libcurl reads the body from the request's own storage without copying it, and the explicit
  // size means it is never measured as a C string.
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);

  const CURLcode result = curl_easy_perform(handle);
  // Checked before the result, since the stop from Collect reaches libcurl as a write error that
  // CodeOf would map to something else.
  if (sink.overflowed) return kErrorInsufficientBuffer;
  if (result == CURLE_UNSUPPORTED_PROTOCOL) {
    // After a redirect it is the scheme the redirect named; otherwise an answer that is not
    // HTTP at all.
    long status = 0;
    // After a refused redirect, the response code is still the 3xx that named the other scheme.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return status >= 300 && status < 400 ? kErrorHttpRedirectFailed
                                         : kErrorHttpInvalidServerResponse;
  }
  if (result != CURLE_OK) return CodeOf(result);
  // The status is read only after a full answer, so it may be anything from 100 to 599 with
  // success.
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response->status);
  return kErrorSuccess;
}

}  // namespace quarnix::platform
