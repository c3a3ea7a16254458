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
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/script_engine/host_object.h"
#include "platform/script_engine/script_value.h"

namespace quarnix::platform {

namespace engine_internals {
class BuiltinSnapshot;
}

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
  int heaps_made() const { return heaps_made_; }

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
  std::chrono::duration<double> time_limit() const { return time_limit_; }
  void SetTimeLimit(std::chrono::duration<double> time_limit);
  // No time limit goes past the ceiling (none by default); one set already is lowered to it.
  void SetTimeCeiling(std::chrono::duration<double> ceiling);

  // The bytes the heap may hold, the built-ins' few hundred KiB and each block's bookkeeping
  // included. A page that needs more even after a collection ends as failed; Reset then gives
  // the next page a new heap. The bytes held are those of the running page (and its
  // built-ins): what the page before it left behind is collected before any page is refused.
  std::size_t heap_limit() const { return heap_limit_; }
  void SetHeapLimit(std::size_t bytes) { heap_limit_ = bytes; }
  std::size_t heap_bytes() const { return heap_bytes_; }

  // Whether the running program must stop now: the host stopped it or its time is up. The
  // engine asks every few thousand instructions and before and after each host call.
  bool Interrupted();
  // The same, asked by the built-ins as they go, with the work done since they last asked:
  // answers from the clock only once enough work is done, and only while a program runs.
  bool InterruptedInBuiltin(std::size_t work);

  // For the engine's own callbacks.
  struct Internals;

 private:
  friend struct Internals;

  void CreateHeap();
  // Whether the heap may grow from a block of `old_size` bytes to `new_size`.
  bool AdmitGrowth(std::size_t old_size, std::size_t new_size);
  void DestroyHeap();
  // Gives the heap a new global object that inherits the built-in globals from the heap's own.
  void InstallPageGlobal();
  // Pushes the program compiled (0), or the compiler's error (not 0).
  int PushProgram(std::string_view program);

  void* heap_ = nullptr;
  // The heap's own global object, which every page's inherits from (kept in the stash).
  void* heap_global_ = nullptr;
  int heaps_made_ = 0;
  // The built-in objects' state as the heap was made.
  std::unique_ptr<engine_internals::BuiltinSnapshot> builtins_;
  std::chrono::duration<double> time_limit_;
  std::chrono::steady_clock::time_point started_;
  bool running_ = false;
  bool stopped_ = false;
  bool timed_out_ = false;
  std::optional<std::string> failure_;  // why the engine ended the program (Fail, memory)
  std::chrono::duration<double> time_ceiling_ = std::chrono::duration<double>::max();
  std::size_t heap_limit_ = kDefaultHeapLimit;
  std::size_t heap_bytes_ = 0;  // of the blocks the heap holds now
  std::size_t refused_size_ = 0;  // of the last allocation refused, 0 after one admitted
  bool heap_exhausted_ = false;  // refused again after a collection
  std::size_t builtin_work_ = 0;
  int last_throw_line_ = 0;
  // The host objects the script holds, by the address the script keeps.
  struct Held {
    std::shared_ptr<HostObject> object;
    int references = 0;  // the script's values that finalize when they go
    bool for_page = false;  // a global's object: held until Reset
  };
  // Keyed by the handle the script's object carries: the host object's address, or its
  // global's slot (whose entry stays with the slot, without an object while it is unbound).
  std::unordered_map<const void*, Held> held_;
  // The slots of the globals whose objects share a method set (SetGlobal), made once per heap.
  struct GlobalSlot {
    std::string name;
    const void* method_set = nullptr;
    Held* held = nullptr;  // its entry in held_; its object, the running page's, binds it
    void* proxy = nullptr;  // the script's object, and the global's name, kept in the stash
    void* key = nullptr;
  };
  std::vector<std::unique_ptr<GlobalSlot>> slots_;
  // The bytecode of the programs run so far, by their text: a page run again is loaded, not
  // compiled. Up to this many bytes of texts and bytecode; when full, it starts again empty.
  static constexpr std::size_t kMaxCompiledBytes = 4 << 20;
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>()(text);
    }
  };
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> compiled_;
  std::size_t compiled_bytes_ = 0;
};

}  // namespace quarnix::platform
