// A script heap that runs pages' JScript, one page after another. The host defines the globals
// a program sees (its own objects, as HostObject), runs the program, and learns how it ended:
// run to its end, stopped by the host (Response.End), stopped at the time limit, or failed
// with a message and the program line that raised it. Reset then gives the next page what a
// fresh heap would: a new global object with only the built-ins on it. Making a heap costs far
// more than running a small page, so one is kept as long as its pages leave the built-ins as
// they found them; a page that changed one (or kept a host object alive past its end) gets
// the next page a new heap.
//
// A page cannot raise or escape the limits it runs under: its heap holds at most its memory
// limit (a page that needs more ends as failed, "Out of memory: ..."), no time limit it sets
// goes past the engine's ceiling, the time limit holds inside built-in functions and regular
// expressions too, and StopAll ends every page of the process.
//
// Every host object the script still holds is released when the script lets go of it and, at
// the latest, at Reset or when the engine is destroyed; a global's object (SetGlobal) is held
// until then in any case. The engine belongs to the thread that made it.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/script_engine/host_object.h"
#include "platform/script_engine/script_value.h"

namespace quarnix::platform {

struct ScriptOutcome {
  // kFailed also ends a page the engine ended on its own: past its memory limit, failed by the
  // host (Fail), or stopped with the whole process (StopAll); the message says which.
  enum class Status { kCompleted, kStopped, kTimedOut, kFailed };
  Status status = Status::kCompleted;
  // For kFailed (and kTimedOut): the program line, 0 when it is not known.
  int line = 0;
  // For kFailed: "SyntaxError: unterminated string", "TypeError: ...", or the message of an
  // error a host member raised followed by its number: "...text (0x80070057)".
  std::string message;
};

class ScriptEngine {
 public:
  // The memory limit of a heap unless SetHeapLimit says otherwise, as PHP's memory_limit.
  static constexpr std::size_t kDefaultHeapLimit = std::size_t{128} << 20;

  // A fresh heap; the program may run for `time_limit` once started.
  explicit ScriptEngine(std::chrono::duration<double> time_limit);
  ~ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  void SetGlobal(std::string_view name, const ScriptValue& value);

  // Compiles and runs `program`, whose lines are counted from 1. A later Run runs another
  // program on the same heap, with what the earlier one left in it, until Reset.
  ScriptOutcome Run(std::string_view program);

  // Ends the page: its global object and everything only it reached are released (finalizers
  // the script set run now, within what is left of its time limit), and the next program
  // starts from the built-ins alone, on this heap when the page left them unchanged and on a
  // new one otherwise.
  void Reset();
  // How many heaps this engine has made, its first included.
  int heaps_made() const;

  // Stops the running program: nothing of it runs on, no host member is called again, and Run
  // reports kStopped.
  void Stop();
  // Ends the running program as failed with `message` (the first such message wins): nothing
  // of it runs on, no host member is called again, whatever the script catches.
  void Fail(std::string message);
  // Ends the running program of every engine of this process, and every later one, as failed:
  // for a process that is stopping. Safe to call from any thread.
  static void StopAll();

  // The time limit, counted from the start of Run; may be changed while the program runs, up
  // to the ceiling.
  std::chrono::duration<double> time_limit() const;
  void SetTimeLimit(std::chrono::duration<double> time_limit);
  // No time limit goes past the ceiling (none by default); one set already is lowered to it.
  void SetTimeCeiling(std::chrono::duration<double> ceiling);

  // The bytes the heap may hold, the built-ins' few hundred KiB and each block's bookkeeping
  // included. A page that needs more even after a collection ends as failed; Reset then gives
  // the next page a new heap. The bytes held are those of the running page (and its
  // built-ins): what the page before it left behind is collected before any page is refused.
  std::size_t heap_limit() const;
  void SetHeapLimit(std::size_t bytes);
  std::size_t heap_bytes() const;

  // Whether the running program must stop now: the host stopped it or its time is up. The
  // engine asks every few thousand instructions and before and after each host call.
  bool Interrupted();
  // The same, asked by the built-ins as they go, with the work done since they last asked:
  // answers from the clock only once enough work is done, and only while a program runs.
  bool InterruptedInBuiltin(std::size_t work);

  // The heap and the running page's state (engine_state.h).
  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace quarnix::platform
