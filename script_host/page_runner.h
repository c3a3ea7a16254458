// Runs one .asp page as a web server's script host would: compiles it, sets the page's object
// context for this thread (so components see PATH_TRANSLATED), gives the script Server,
// Request, Response, Enumerator and (with a session) Session, runs it within its time limit, and streams the response to
// the sink. When the page ends, every object it created is released and component libraries
// that say they can go (DllCanUnloadNow) are unloaded.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system/file_version.h"
#include "platform/script_engine/script_engine.h"
#include "script_host/request_object.h"
#include "script_host/response_object.h"
#include "script_host/session_object.h"

namespace quarnix::script_host {

struct PageRun {
  std::string page;  // the .asp file, as named
  std::string root;  // the site's root folder; empty: the page's folder
  std::string query;
  bool has_form = false;
  std::string form;
  std::chrono::duration<double> time_limit{30};
  // What the page may not go past, whatever it sets or does: no time limit beyond the ceiling
  // (Server.ScriptTimeout is lowered to it), no more script memory than the heap limit, no
  // more output than max_output_bytes (a page past one ends with the error that names it).
  std::chrono::duration<double> time_ceiling = std::chrono::duration<double>::max();
  std::size_t heap_limit = platform::ScriptEngine::kDefaultHeapLimit;
  std::size_t max_output_bytes = SIZE_MAX;
  // Set by a web server: the page's virtual path when it is not the path below `root` (a
  // page of a virtual directory), the rest of the request, and the visitor's session.
  std::string script_name;
  RequestData request;  // method, host, remote address, https, cookies
  SessionSource* session = nullptr;  // null: the page has no Session object
  // The page file's version, when the caller has just looked at it (saves looking again).
  std::optional<platform::FileVersion> page_version;
};

struct PageResult {
  // The page ran to its end, or to Response.End or Response.Redirect.
  bool completed = false;
  // Otherwise: "FILE:LINE: text".
  std::string error;
};

PageResult RunPage(const PageRun& run, ResponseSink& sink);

// The time limit of a page, from the environment variable QUARNIX_SCRIPT_TIMEOUT (seconds, a
// positive number, fractions allowed), 30 s when it is not set. False, with a message, for
// a value that is not such a number.
bool ReadScriptTimeout(std::chrono::duration<double>* limit, std::string* error);

// For a program that runs pages and then ends: components still at work on threads of their
// own (the update fetch a Login starts) are given up to the network time-out to finish before
// their libraries are unloaded.
void AwaitComponentsBeforeExit();

// For a server that stops: ends every page running now, and every later one, as failed (through
// the same interrupt as the time limit), and ends the process after `grace` should it still be
// running then (a component's call that does not return, say). Safe to call from any thread.
void StopAllPages(std::chrono::duration<double> grace);

}  // namespace quarnix::script_host
