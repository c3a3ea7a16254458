// The state behind a ScriptEngine: its heap, the running page's limits and how it is ending,
// the host objects the script holds and the programs compiled so far. Private to this folder:
// the engine's public members and the bridge (engine_bridge.h) work on it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/script_engine/engine_internals.h"
#include "platform/script_engine/script_engine.h"

namespace quarnix::platform {

class ScriptEngine::Impl {
 public:
  explicit Impl(std::chrono::duration<double> time_limit);
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // As ScriptEngine's members of the same names.
  void SetGlobal(std::string_view name, const ScriptValue& value);
  ScriptOutcome Run(std::string_view program);
  void Reset();
  void Stop();
  void Fail(std::string message);
  void SetTimeLimit(std::chrono::duration<double> time_limit);
  void SetTimeCeiling(std::chrono::duration<double> ceiling);
  bool Interrupted();
  bool InterruptedInBuiltin(std::size_t work);

  // The rest is the engine's and its bridge's (engine_bridge.h).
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
