// The ASP request as a page's script sees it through the object context: a script host sets,
// for the thread that runs a page, a context whose Request answers the server variable
// PATH_TRANSLATED with the page's absolute physical path. Outside any page there is no
// context, exactly as outside ASP.
//
//   const ObjectContext* context = nullptr;
//   if (Succeeded(GetObjectContext(&context)))
//     path = context->GetRequest()->ServerVariables("PATH_TRANSLATED");
//
// The context is per thread and one per process: this library is a shared object (as MTxEx.dll
// is on Windows), so a host and the component libraries it loads see the same context.
#pragma once

#include <string>
#include <string_view>

#include "platform/automation/hresult.h"

namespace quarnix::platform {

class Request {
 public:
  Request(std::string path_translated, std::string remote_addr)
      : path_translated_(std::move(path_translated)), remote_addr_(std::move(remote_addr)) {}

  // Request.ServerVariables(name): PATH_TRANSLATED and REMOTE_ADDR (the client's address; empty
  // outside a web server). Names compare without regard to ASCII letter case; a variable the
  // request does not have is the empty text, as in ASP.
  std::string ServerVariables(std::string_view name) const;

 private:
  std::string path_translated_;
  std::string remote_addr_;
};

class ObjectContext {
 public:
  explicit ObjectContext(Request request) : request_(std::move(request)) {}

  // The context property "Request".
  const Request* GetRequest() const { return &request_; }

 private:
  Request request_;
};

// The context of the page running on this thread: S_OK and the context, or
// CONTEXT_E_NOCONTEXT and null when the thread runs no page.
automation::HRESULT GetObjectContext(const ObjectContext** context);

// Runs the current thread as the page `page_path` while it lives (drivers' --page PATH), asked
// for by the client at `remote_addr` when a web server runs it. A relative path is taken from
// the current folder, so that PATH_TRANSLATED is absolute. Scopes nest: the previous page (or
// none) is back when the scope ends.
class PageScope {
 public:
  explicit PageScope(std::string_view page_path, std::string remote_addr = "");
  PageScope(const PageScope&) = delete;
  PageScope& operator=(const PageScope&) = delete;
  ~PageScope();

 private:
  ObjectContext context_;
  const ObjectContext* previous_;
};

}  // namespace quarnix::platform
