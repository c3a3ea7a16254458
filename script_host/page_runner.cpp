/*
 * Runs one page on the calling thread and reports how it ended. RunPage checks that the page lies
 * under the site root and takes the compiled page from a process-wide cache. It borrows this
 * thread's engine through ThreadEngine, installs the page's globals and runs the program. It then
 * finishes the response and frees unused component libraries once the engine is released. Outcome
 * maps the engine's status to a PageResult, and the remaining functions read the time limit and
 * handle shutdown.
 */
#include "script_host/page_runner.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <thread>

#include "platform/automation/create_object.h"
#include "platform/path/path.h"
#include "platform/request/object_context.h"
#include "platform/script_engine/script_engine.h"
#include "platform/socket/tcp_socket.h"
#include "script_host/enumerator_object.h"
#include "script_host/page_cache.h"
#include "script_host/server_object.h"
#include "script_host/virtual_paths.h"

namespace quarnix::script_host {
namespace {

using platform::ScriptOutcome;

std::string SecondsText(std::chrono::duration<double> limit) {
  return platform::NumberToText(limit.count());
}

// `limit`: the page's time limit as it ended, `ceiling`: the most it could be.
PageResult Outcome(const ScriptOutcome& outcome, const CompiledPage& page,
                   std::chrono::duration<double> limit, std::chrono::duration<double> ceiling) {
  PageResult result;
  switch (outcome.status) {
    case ScriptOutcome::Status::kCompleted:
    case ScriptOutcome::Status::kStopped:
      result.completed = true;
      break;
    case ScriptOutcome::Status::kTimedOut:
      // The hint names the limit that fired: a limit below the ceiling came from the page or the
      // environment, while one equal to the ceiling was the server's own cap.
      result.error = page.Where(outcome.line) +
                     ": Script timed out: the page ran longer than its limit of " +
                     SecondsText(limit) +
                     " seconds and was stopped " +
                     (limit < ceiling ? "(Server.ScriptTimeout, QUARNIX_SCRIPT_TIMEOUT)"
                                      : "(the server's ceiling, --max-script-time)");
      break;
    case ScriptOutcome::Status::kFailed:
      result.error = page.Where(outcome.line) + ": " + outcome.message;
      break;
  }
  return result;
}

// The script heap of this thread's pages, kept from page to page (see ScriptEngine::Reset).
// A page run while another runs on the same thread gets a heap of its own.
class ThreadEngine {
 public:
  explicit ThreadEngine(const PageRun& run) {
    // The kept engine lives as long as the thread, so each later page on it reuses its heap;
    // in_use records that a page holds it now.
    thread_local std::unique_ptr<platform::ScriptEngine> kept;
    thread_local bool in_use = false;
    // A page started while another holds the kept engine gets a fresh engine owned by this object,
    // leaving the kept one to the outer page.
    if (in_use) {
      own_ = std::make_unique<platform::ScriptEngine>(run.time_limit);
      engine_ = own_.get();
    } else {
      if (!kept) kept = std::make_unique<platform::ScriptEngine>(run.time_limit);
      engine_ = kept.get();
      in_use_ = &in_use;
      in_use = true;
    }
    // Limits are set on every borrow because a kept engine still carries the previous page's
    // settings.
    engine_->SetTimeCeiling(run.time_ceiling);
    engine_->SetTimeLimit(run.time_limit);
    engine_->SetHeapLimit(run.heap_limit);
  }
  ~ThreadEngine() {
    // Only the borrower of the kept engine resets it and clears the flag; a nested page's own
    // engine is simply destroyed with own_.
    if (in_use_ == nullptr) return;
    engine_->Reset();
    *in_use_ = false;
  }
  ThreadEngine(const ThreadEngine&) = delete;
  ThreadEngine& operator=(const ThreadEngine&) = delete;

  platform::ScriptEngine& operator*() { return *engine_; }

 private:
  std::unique_ptr<platform::ScriptEngine> own_;
  platform::ScriptEngine* engine_ = nullptr;
  bool* in_use_ = nullptr;
};

}  // namespace

PageResult RunPage(const PageRun& run, ResponseSink& sink) {
  const std::string page_path = NormalPhysicalPath(run.page);
  const std::string page_folder(platform::ParentFolder(page_path));
  // With no root given, the page's own folder is the root, so the containment check below always
  // passes.
  const std::string root = run.root.empty() ? page_folder : NormalPhysicalPath(run.root);
  PageResult result;
  if (!platform::PathLiesInside(page_path, root)) {
    result.error = run.page + ": the page lies outside the site's root folder " + root;
    return result;
  }
  static PageCache pages;
  // The cache is shared by every page run in the process; it writes its message into result.error,
  // which is returned as it stands when no page comes back.
  const std::shared_ptr<const CompiledPage> compiled = pages.Get(run.page, root, &result.error,
                run.page_version ? &*run.page_version : nullptr);
  if (!compiled) return result;
  const CompiledPage& page = *compiled;

  platform::PageScope context(page_path, run.request.remote_addr);
  {
    // This block closes before FreeUnusedLibraries, so the engine is reset or destroyed, and the
    // page's objects with it, before libraries are freed.
    ThreadEngine thread_engine(run);
    platform::ScriptEngine& engine = *thread_engine;
    // A copy, so the page-specific paths and form can be filled in without touching the caller's
    // PageRun.
    RequestData request = run.request;
    request.path_translated = page_path;
    request.script_name =
        run.script_name.empty() ? VirtualPathOf(root, page_path) : run.script_name;
    request.root = root;
    request.query = run.query;
    request.has_form = run.has_form;
    request.form = run.form;
    auto response =
        std::make_shared<ResponseObject>(sink, engine, page.blocks, run.max_output_bytes);
    engine.SetGlobal("Response", ScriptValue(response));
    engine.SetGlobal("Request", ScriptValue(std::make_shared<RequestObject>(request)));
    engine.SetGlobal("Server",
                     ScriptValue(std::make_shared<ServerObject>(engine, root, page_folder)));
    engine.SetGlobal("Enumerator", ScriptValue(std::make_shared<EnumeratorConstructor>()));
    if (run.session) {
      engine.SetGlobal("Session", ScriptValue(std::make_shared<SessionObject>(run.session)));
    }
    const ScriptOutcome outcome = engine.Run(page.program);
    // Finish runs after Run whatever the outcome, including failures and time-outs.
    response->Finish();
    // The limit is read after the run, as the page left it, and that value is what a time-out
    // message reports.
    result = Outcome(outcome, page, engine.time_limit(), run.time_ceiling);
  }
  // Every object of the page went when its engine was reset or destroyed.
  automation::FreeUnusedLibraries();
  return result;
}

bool ReadScriptTimeout(std::chrono::duration<double>* limit, std::string* error) {
  *limit = std::chrono::duration<double>(30);
  const char* text = std::getenv("QUARNIX_SCRIPT_TIMEOUT");
  if (text == nullptr || *text == '\0') return true;
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  // Refuses text that does not parse, trailing text, zero, negatives, NaN (the negated comparison
  // catches it) and infinity: "2.5" gives 2.5 s, while "10s" and "0" fail.
  if (end == text || *end != '\0' || !(seconds > 0) || !std::isfinite(seconds)) {
    *error = std::string("QUARNIX_SCRIPT_TIMEOUT must be a positive number of seconds, not \"") +
             text + "\"";
    return false;
  }
  *limit = std::chrono::duration<double>(seconds);
  return true;
}

void AwaitComponentsBeforeExit() { automation::FreeAllLibraries(platform::SocketTimeout()); }

void StopAllPages(std::chrono::duration<double> grace) {
  platform::ScriptEngine::StopAll();
  // If the process is still alive after grace, the detached thread reports on stderr and ends it
  // with _Exit, which runs no destructors or atexit handlers.
  std::thread([grace] {
    std::this_thread::sleep_for(grace);
    std::fprintf(stderr, "pages still running %s s after the stop: the process ends now\n",
                 SecondsText(grace).c_str());
    std::_Exit(1);
  }).detach();
}

}  // namespace quarnix::script_host
