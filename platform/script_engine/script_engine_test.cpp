/*
 * Tests ScriptEngine through Probe, a HostObject that appends each Put to a shared log and keeps a
 * shared count of living instances. A test reads from the log what the script did, and checks from
 * the count that the probes were released. ScriptEngineTest::Run gives each program a fresh engine
 * with a probe global and logs the program's `result`. ScriptEngineResetTest runs pages on one
 * engine, ending each with Reset, and compares what a later page sees with what a fresh heap
 * shows. The limits tests build their own engines to set memory, time and ceiling limits.
 */
#include "platform/script_engine/script_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace quarnix::platform {
namespace {

using namespace std::chrono_literals;
using Status = ScriptOutcome::Status;

// A host object that records what the script did with it, and counts the living ones. Probes
// made `of_one_kind` share their method set, as a page's intrinsic objects do.
class Probe : public HostObject {
 public:
  // Each Probe counts itself in *living while it exists, so a count of 0 after a test shows that
  // no probe, given or made by the script, is still held.
  explicit Probe(int* living, std::string* log, bool of_one_kind = false)
      : living_(living), log_(log), of_one_kind_(of_one_kind) {
    ++*living_;
  }
  ~Probe() override { --*living_; }

  // Every probe of one kind returns the same address, typeid(Probe)'s, so the engine treats them
  // as one method set and keeps a global's slot from page to page; the others return null and
  // nothing is kept for them.
  const void* MethodSet() const override { return of_one_kind_ ? &typeid(Probe) : nullptr; }

  // Known names become values or method numbers. An unknown name throws a ScriptError whose
  // number, -2147352570, shows in the failure message as its 32-bit hex form, 0x80020006.
  ScriptValue Get(std::string_view name) override {
    if (name == "Value") return ScriptValue(42);
    // Two characters, the second taking two UTF-8 bytes, so the script sees a length of 2.
    if (name == "Text") return ScriptValue("z\xC3\xA9");
    if (name == "Add" || name == "Fail" || name == "Child" || name == "Stop") {
      return ScriptValue::Method(name == "Add" ? 1 : name == "Fail" ? 2 : name == "Child" ? 3 : 4);
    }
    throw ScriptError("no member " + std::string(name), -2147352570);
  }
  void Put(std::string_view name, const ScriptValue& value) override {
    *log_ += std::string(name) + "=" + value.ToText() + ";";
  }
  ScriptValue Call(std::span<const ScriptValue> args) override {
    return ScriptValue("called with " + std::to_string(args.size()));
  }
  // Runs the method Get announced, by number: 1 adds its first two arguments (it expects two), 2
  // throws, 3 returns a new probe of no shared kind that counts in the same place, and any other
  // number stops the engine, which needs engine_ set.
  ScriptValue CallMethod(int id, std::span<const ScriptValue> args) override {
    switch (id) {
      case 1:
        return ScriptValue(args[0].number() + args[1].number());
      case 2:
        throw ScriptError("it failed", -2147024809);
      case 3:
        return ScriptValue(std::make_shared<Probe>(living_, log_));
      default:
        engine_->Stop();
        return ScriptValue();
    }
  }
  // Set only where the script may call probe.Stop; null otherwise.
  ScriptEngine* engine_ = nullptr;

 private:
  int* living_;
  std::string* log_;
  bool of_one_kind_;
};

class ScriptEngineTest : public ::testing::Test {
 protected:
  // The engine goes when this returns, so living_ is back to 0 unless something else holds a
  // probe. The added line follows a newline, so the program's line numbers stay as written, and it
  // logs `result` (or '' when the program set none) only if the program got that far.
  ScriptOutcome Run(const std::string& program, std::chrono::duration<double> limit = 30s) {
    ScriptEngine engine(limit);
    auto probe = std::make_shared<Probe>(&living_, &log_);
    probe->engine_ = &engine;
    engine.SetGlobal("probe", ScriptValue(probe));
    probe.reset();
    return engine.Run(program + "\nprobe.Result = typeof result == 'undefined' ? '' : result;");
  }

  int living_ = 0;
  std::string log_;
};

TEST_F(ScriptEngineTest, HostMembersAreReadWrittenAndCalled) {
  const ScriptOutcome outcome =
      Run("probe.Size = 3; var result = probe.Value + ':' + probe.Add(2, 5) + ':' + probe.Text +"
          " ':' + probe(1, 2) + ':' + probe.Text.length");
  EXPECT_EQ(outcome.status, Status::kCompleted) << outcome.message;
  // Put logs Size=3 as the script writes it. Result then joins Get's 42, Add's 2 + 5, the text,
  // Call's two arguments and the text's length of 2.
  EXPECT_EQ(log_, "Size=3;Result=42:7:z\xC3\xA9:called with 2:2;");
  EXPECT_EQ(living_, 0);
}

TEST_F(ScriptEngineTest, HostErrorsCanBeCaughtWithTheirNumber) {
  const ScriptOutcome outcome = Run(
      "var result;\ntry { probe.Fail(); } catch (e) {\n"
      "  result = (e instanceof Error) + '|' + e.number + '|' + e.description + '|' + e.message;\n}");
  EXPECT_EQ(outcome.status, Status::kCompleted) << outcome.message;
  // The caught Error carries the thrown number, with the host's message as both its description
  // and its message.
  EXPECT_EQ(log_, "Result=true|-2147024809|it failed|it failed;");
}

TEST_F(ScriptEngineTest, FailuresNameTheirLine) {
  struct Case {
    const char* name;
    const char* program;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"syntax error", "var a = 1;\nvar s = 'open;\n", 2, "SyntaxError: unterminated string"},
      {"reference error", "var a = 1;\n\nmissing();\n", 3,
       "ReferenceError: identifier 'missing' undefined"},
      {"host error", "var a = 1;\nprobe.Fail();\n", 2, "it failed (0x80070057)"},
      {"unknown member", "\n\nvar x = probe.Nothing;\n", 3, "no member Nothing (0x80020006)"},
      {"thrown text", "var a;\n\n\nthrow 'plain';\n", 4, "uncaught exception: plain"},
  };
  // Each case runs on its own engine. The line is where the error was raised, and a host error's
  // message ends with its number in hex, -2147024809 being 0x80070057.
  for (const Case& c : cases) {
    const ScriptOutcome outcome = Run(c.program);
    EXPECT_EQ(outcome.status, Status::kFailed) << c.name;
    EXPECT_EQ(outcome.line, c.line) << c.name;
    EXPECT_EQ(outcome.message, c.message) << c.name;
  }
  EXPECT_EQ(living_, 0);
}

TEST_F(ScriptEngineTest, ARunawayScriptStopsAtItsTimeLimit) {
  const ScriptOutcome outcome =
      Run("var n = 0;\nwhile (true) { try { n++; } catch (e) {} finally { n++; } }", 200ms);
  // The try, catch and finally around each step cannot keep the loop going once the time is up,
  // and the line reported is the loop's, 2.
  EXPECT_EQ(outcome.status, Status::kTimedOut);
  EXPECT_EQ(outcome.line, 2);
  EXPECT_EQ(living_, 0);
}

TEST_F(ScriptEngineTest, StopEndsTheProgramAndNoHostMemberRunsAfterIt) {
  const ScriptOutcome outcome =
      Run("probe.Before = 1;\ntry { probe.Stop(); } catch (e) { probe.Caught = 1; }\nprobe.After = 1;");
  EXPECT_EQ(outcome.status, Status::kStopped);
  // The engine is stopped from inside probe.Stop, so neither the catch block, the later line nor
  // Run's added Result line reaches the log.
  EXPECT_EQ(log_, "Before=1;");
}

TEST_F(ScriptEngineTest, HostObjectsAreReleasedWhenTheScriptLetsGo) {
  {
    ScriptEngine engine(30s);
    auto probe = std::make_shared<Probe>(&living_, &log_);
    engine.SetGlobal("probe", ScriptValue(probe));
    probe.reset();
    ASSERT_EQ(engine.Run("var kept = probe.Child(); var cycle = {}; cycle.self = cycle;"
                         "cycle.child = probe.Child();"
                         "for (var i = 0; i < 100; i++) probe.Child();").status,
              Status::kCompleted);
    // The loop's children went as soon as they were dropped; the others live with the engine.
    EXPECT_EQ(living_, 3);
  }
  // Destroying the engine releases the global probe and both children still held, the one in the
  // cycle included.
  EXPECT_EQ(living_, 0);
}

// What a page could leave behind for the next one: every channel is read by one program.
constexpr char kLookAround[] =
    "probe.Seen = [typeof left, typeof leftover, typeof kept, typeof Math, typeof JSON.stringify,"
    " [].extra, 'a'.toUpperCase(), Object.isFrozen(Math), Math.leak, Array.prototype.length,"
    " typeof Object.prototype.keep, globalThis === this, Object.prototype.toString.call(this),"
    " typeof Duktape.errThrow, typeof Enumerator,"
    " typeof Object.getOwnPropertyDescriptor(probe, 'left'), Object.isExtensible(probe),"
    " Object.getPrototypeOf(probe) === Function.prototype, typeof probe.Add.left,"
    " typeof probe.Add.prototype, Object.isExtensible(probe.Add)].join();";

class ScriptEngineResetTest : public ScriptEngineTest {
 protected:
  // Runs `program` with a probe as a page would, then ends the page.
  Status RunPage(ScriptEngine& engine, const std::string& program) {
    // The engine holds the only reference once the test's own is dropped, so Reset alone decides
    // whether the probe lives on.
    auto probe = std::make_shared<Probe>(&living_, &log_, of_one_kind_);
    probe->engine_ = &engine;
    engine.SetGlobal("probe", ScriptValue(probe));
    probe.reset();
    const Status status = engine.Run(program).status;
    engine.Reset();
    return status;
  }

  // Runs kLookAround as a page of its own and returns the log, which then holds only its Seen=...;
  // entry.
  std::string LookAround(ScriptEngine& engine) {
    log_.clear();
    EXPECT_EQ(RunPage(engine, kLookAround), Status::kCompleted);
    return log_;
  }

  bool of_one_kind_ = false;
};

TEST_F(ScriptEngineResetTest, TheNextPageSeesWhatAFreshHeapShows) {
  struct Case {
    const char* name;
    const char* program;
    bool new_heap;  // the page changed a built-in, so its heap cannot be kept
  };
  const Case cases[] = {
      {"nothing", "", false},
      {"globals", "var left = 1; leftover = 2; globalThis.kept = 3; this.four = 4;", false},
      {"built-in globals replaced", "Math = null; JSON = 1; Enumerator = 5;", false},
      {"a global through a new function", "Function('return this')().kept = 1;", false},
      {"a prototype extended", "Array.prototype.extra = 1;", true},
      {"a method replaced", "String.prototype.toUpperCase = function () { return 'x'; };", true},
      {"a built-in frozen", "Object.freeze(Math);", true},
      {"a method deleted", "delete JSON.stringify;", true},
      {"a prototype changed", "Object.setPrototypeOf(Math, {leak: 1});", true},
      {"an array length", "Array.prototype.length = 3;", true},
      {"a hook replaced", "Duktape.errThrow = null;", true},
      {"changed and put back", "var f = Array.prototype.push; Array.prototype.push = 1;"
                               "Array.prototype.push = f;", false},
      {"a host object on a prototype", "Object.prototype.keep = probe.Child();", true},
      // Whatever the script can reach of a global's object or its methods.
      {"a property defined on a global's object",
       "try { Object.defineProperty(probe, 'left', {value: 1}); } catch (e) {}", false},
      {"a global's object made inextensible", "try { Object.preventExtensions(probe); } catch (e) {}",
       false},
      {"a global's object given a prototype",
       "try { Object.setPrototypeOf(probe, {}); } catch (e) {}", false},
      {"a property on a method", "try { probe.Add.left = 1; } catch (e) {}", false},
      {"a method made inextensible", "try { Object.preventExtensions(probe.Add); } catch (e) {}",
       false},
  };
  // Every case runs once with a probe of no shared kind and once with one whose global keeps its
  // slot across pages.
  for (const bool of_one_kind : {false, true}) {
    of_one_kind_ = of_one_kind;
    std::string fresh;
    {
      ScriptEngine engine(30s);
      fresh = LookAround(engine);
    }
    // A fresh heap has no page globals, so typeof left and its neighbours read undefined; without
    // that, the comparison could not tell a leak.
    ASSERT_NE(fresh.find("undefined"), std::string::npos) << fresh;
    for (const Case& c : cases) {
      // A new engine per case, so heaps_made is 1 for its first heap and 2 only when Reset
      // replaced it.
      ScriptEngine engine(30s);
      EXPECT_EQ(RunPage(engine, c.program), Status::kCompleted) << c.name << of_one_kind;
      EXPECT_EQ(living_, 0) << c.name << of_one_kind;
      // Writing a global, even over a built-in's name, touches only the page's own global object
      // and keeps the heap. Changing a built-in object, prototype or hook replaces the heap,
      // unless the change is put back before Reset.
      EXPECT_EQ(engine.heaps_made(), c.new_heap ? 2 : 1) << c.name << of_one_kind;
      // Whether the heap was kept or replaced, the next page sees exactly what a fresh engine
      // showed.
      EXPECT_EQ(LookAround(engine), fresh) << c.name << of_one_kind;
    }
  }
}

TEST_F(ScriptEngineResetTest, GlobalsOfOneKindActOnTheirOwnPagesObject) {
  ScriptEngine engine(30s);
  std::string logs[5];
  // Each call binds a new probe of one kind, logging to logs[log], to a global of the engine.
  auto global = [&](const char* name, int log) {
    engine.SetGlobal(name, ScriptValue(std::make_shared<Probe>(&living_, &logs[log], true)));
  };
  // Each page's global gets that page's object; the method the first page asked for is kept
  // for the second and acts on the second's object.
  for (int page = 0; page < 2; ++page) {
    global("probe", page);
    ASSERT_EQ(engine.Run("probe.Sum = probe.Add(1, 2);").status, Status::kCompleted);
    engine.Reset();
    EXPECT_EQ(logs[page], "Sum=3;") << page;
    EXPECT_EQ(living_, 0) << page;
  }
  // One name set twice in a page: what the script took of the first stays the first.
  global("probe", 2);
  ASSERT_EQ(engine.Run("var first = probe, add = probe.Add;").status, Status::kCompleted);
  global("probe", 3);
  // add.call(first, ...) acts on the first object (A=2 in logs[2]), while probe.Add acts on the
  // rebound one (B=4 in logs[3]).
  ASSERT_EQ(engine.Run("first.A = add.call(first, 1, 1); probe.B = probe.Add(2, 2);").status,
            Status::kCompleted);
  // A method of one global called on another of its kind is refused.
  global("other", 4);
  const ScriptOutcome outcome = engine.Run("probe.Add.call(other, 1, 1);");
  EXPECT_EQ(outcome.status, Status::kFailed);
  EXPECT_EQ(outcome.message, "Error: Object expected");
  engine.Reset();
  EXPECT_EQ(logs[2], "A=2;");
  EXPECT_EQ(logs[3], "B=4;");
  EXPECT_EQ(logs[4], "");
  EXPECT_EQ(living_, 0);
  // Every probe was released and no built-in changed, so the first heap served all the pages.
  EXPECT_EQ(engine.heaps_made(), 1);
}

TEST_F(ScriptEngineResetTest, HostObjectsInCyclesAreReleasedAndTheHeapKept) {
  ScriptEngine engine(30s);
  EXPECT_EQ(RunPage(engine, "var c = {}; c.self = c; c.child = probe.Child();"
                            "function f() {} f.child = probe.Child();"),
            Status::kCompleted);
  // The children held by a self-referencing object and by a function's property are found by
  // Reset's collections, and the heap is kept.
  EXPECT_EQ(living_, 0);
  EXPECT_EQ(engine.heaps_made(), 1);
}

TEST_F(ScriptEngineResetTest, AFinalizerThatNeverEndsIsStoppedAtThePagesTimeLimit) {
  ScriptEngine engine(300ms);
  // Reset runs the finalizer while the 300 ms limit is still counted from Run's start, so the
  // endless loop is interrupted there. RunPage already holds Run's status.
  EXPECT_EQ(RunPage(engine, "var o = {}; Duktape.fin(o, function () { for (;;) {} });"
                            "var kept = probe.Child();"),
            Status::kCompleted);
  EXPECT_EQ(living_, 0);
  // A page with a new limit then writes Next=1, so nothing of the interrupted finalizer is left in
  // its way.
  engine.SetTimeLimit(30s);
  EXPECT_EQ(RunPage(engine, "probe.Next = 1;"), Status::kCompleted);
  EXPECT_EQ(log_, "Next=1;");
}

TEST_F(ScriptEngineResetTest, AStoppedOrTimedOutPageLeavesTheNextOneUntouched) {
  ScriptEngine engine(200ms);
  EXPECT_EQ(RunPage(engine, "probe.Stop();"), Status::kStopped);
  EXPECT_EQ(RunPage(engine, "for (;;) {}"), Status::kTimedOut);
  log_.clear();
  // Reset must clear both the stop and the timeout, so this third page completes and its host
  // members are called.
  EXPECT_EQ(RunPage(engine, "probe.After = probe.Add(1, 2);"), Status::kCompleted);
  EXPECT_EQ(log_, "After=3;");
}

TEST_F(ScriptEngineResetTest, AProgramRunAgainDoesWhatItDidTheFirstTime) {
  // The second run of a text is loaded from the bytecode kept of the first.
  const std::string program =
      "var hoisted = typeof later;\n"
      "function later(a, b) { return arguments.length + ':' + (this === globalThis); }\n"
      "var counter = (function () { var n = 0; return function named() { return ++n; }; })();\n"
      "counter(); counter();\n"
      "var strict = (function () { 'use strict'; return this === undefined; })();\n"
      "var caught; try { null.x; } catch (e) { caught = e.name + '@' + e.lineNumber; }\n"
      "var match = /b(c+)/.exec('abccd')[1];\n"
      "probe.Out = [hoisted, later(1), counter(), strict, caught, match, typeof named].join();\n"
      "\n"
      "probe.Fail();\n";
  ScriptEngine engine(30s);
  std::vector<std::string> logs;
  // The engine's own Run adds no line, so all three runs pass the identical text.
  for (int run = 0; run < 3; ++run) {
    log_.clear();
    auto probe = std::make_shared<Probe>(&living_, &log_);
    engine.SetGlobal("probe", ScriptValue(probe));
    probe.reset();
    const ScriptOutcome outcome = engine.Run(program);
    EXPECT_EQ(outcome.status, Status::kFailed) << run;
    EXPECT_EQ(outcome.line, 10) << run;
    EXPECT_EQ(outcome.message, "it failed (0x80070057)") << run;
    engine.Reset();
    logs.push_back(log_);
  }
  // hoisted reads the function declared later. later(1) has one argument and this as globalThis,
  // the counter's third call gives 3, and named stays out of the outer scope.
  EXPECT_EQ(logs[0], "Out=function,1:true,3,true,TypeError@6,cc,undefined;");
  EXPECT_EQ(logs[1], logs[0]);
  EXPECT_EQ(logs[2], logs[0]);
  EXPECT_EQ(living_, 0);
}

// A page cannot go past its memory limit, however it allocates and whatever it catches; it
// ends with the limit's message, and the next page on the same engine runs on a heap of the
// usual size.
TEST(ScriptEngineLimitsTest, APagePastItsMemoryLimitEndsAndTheNextPageRuns) {
  struct Case {
    const char* name;
    const char* program;
  };
  const Case cases[] = {
      {"many small strings", "var a = []; for (;;) a.push('x' + a.length);"},
      {"one doubling string", "var s = 'x'; for (;;) s += s;"},
      {"caught and tried again",
       "var a = []; for (;;) { try { for (;;) a.push([a.length]); } catch (e) { a.push(e); } }"},
      {"inside a built-in", "'x'.repeat(64 * 1024 * 1024);"},
      {"typed array", "var b = new Uint8Array(64 * 1024 * 1024);"},
  };
  // 16 MiB, which the failure message gives as heap_limit >> 20 = 16.
  constexpr std::size_t kLimit = std::size_t{16} << 20;
  ScriptEngine engine(30s);
  engine.SetHeapLimit(kLimit);
  for (const Case& c : cases) {
    const ScriptOutcome outcome = engine.Run(c.program);
    EXPECT_EQ(outcome.status, Status::kFailed) << c.name;
    EXPECT_EQ(outcome.message,
              "Out of memory: the page needs more than its script memory limit of 16 MiB")
        << c.name;
    // The refused allocation is not counted, so the heap stays within the limit.
    EXPECT_LE(engine.heap_bytes(), kLimit) << c.name;
    engine.Reset();
    // kLimit / 8 is 2 MiB, and the exhausted heap was replaced at Reset.
    EXPECT_LT(engine.heap_bytes(), kLimit / 8) << c.name;
    const ScriptOutcome next = engine.Run("var t = []; for (var i = 0; i < 1000; i++) t.push(i);");
    EXPECT_EQ(next.status, Status::kCompleted) << c.name << ": " << next.message;
    engine.Reset();
  }
}

// The limit counts what the running page holds: pages that each use most of it, in garbage
// cycles too, run one after another on the same kept heap.
TEST(ScriptEngineLimitsTest, EachPageOnAKeptHeapHasTheWholeLimit) {
  ScriptEngine engine(30s);
  engine.SetHeapLimit(std::size_t{16} << 20);
  // Each page keeps over 8 million bytes of text, each piece in an object that refers to itself.
  for (int page = 0; page < 5; ++page) {
    const ScriptOutcome outcome = engine.Run(
        "var keep = []; for (var i = 0; i < 8000; i++) {"
        " var o = { text: 'x'.repeat(1000) + i }; o.self = o; keep.push(o); }");
    EXPECT_EQ(outcome.status, Status::kCompleted) << "page " << page << ": " << outcome.message;
    engine.Reset();
  }
  // No page ran out of memory or changed a built-in, so the heap was never replaced.
  EXPECT_EQ(engine.heaps_made(), 1);
}

// The time limit holds inside a single call of a built-in function or a regular expression
// whose work the memory limit does not bound: each case would run for minutes or longer.
TEST(ScriptEngineLimitsTest, TheTimeLimitHoldsInsideBuiltIns) {
  struct Case {
    const char* name;
    const char* program;
  };
  const Case cases[] = {
      {"indexOf over a long sparse array", "var a = []; a.length = 2147483647; a.indexOf(1);"},
      {"lastIndexOf", "var a = []; a.length = 2147483647; a.lastIndexOf(1);"},
      {"join of holes", "var a = []; a.length = 4294967295; a.join('');"},
      {"forEach over holes", "var a = []; a.length = 4294967295; a.forEach(function () {});"},
      {"sort", "var a = []; a.length = 2147483647; a[5] = 1; a[7] = 0; a.sort();"},
      {"reverse", "var a = []; a.length = 4294967295; a[0] = 1; a.reverse();"},
      {"backtracking test", "/(x+x+)+y/.test(new Array(40).join('x'));"},
      {"string search", "var s = 'a'.repeat(1 << 20); s.repeat(16).indexOf(s + 'b');"},
      {"string replace", "var s = 'a'.repeat(1 << 20); s.repeat(16).replace(s + 'b', '');"},
      {"string split", "var s = 'a'.repeat(1 << 20); s.repeat(16).split(s + 'b');"},
      {"eval of a long text", "eval('1+'.repeat(20000000) + '1');"},
      {"JSON of a long sparse array", "JSON.stringify(new Array(10000000));"},
      {"replace", "new Array(200001).join('a').replace(/a*b/g, 'c');"},
      {"split", "new Array(200001).join('a').split(/a*b/);"},
  };
  for (const Case& c : cases) {
    // A fresh engine with 0.2 s for each case. Huge sparse lengths, backtracking patterns and long
    // searches keep one built-in call busy, and only the checks the built-ins make every 1024
    // units of work can interrupt it.
    ScriptEngine engine(0.2s);
    const ScriptOutcome outcome = engine.Run(c.program);
    EXPECT_EQ(outcome.status, Status::kTimedOut) << c.name << ": " << outcome.message;
  }
}

// No time limit a page sets goes past the ceiling.
TEST(ScriptEngineLimitsTest, TheTimeLimitCannotBeRaisedPastTheCeiling) {
  ScriptEngine engine(0.1s);
  // The 0.1 s limit already lies under the 0.3 s ceiling, and the request for 100000 s is then
  // lowered to min(100000 s, 0.3 s) = 0.3 s.
  engine.SetTimeCeiling(0.3s);
  engine.SetTimeLimit(100000s);
  EXPECT_DOUBLE_EQ(engine.time_limit().count(), 0.3);
  EXPECT_EQ(engine.Run("for (;;) {}").status, Status::kTimedOut);
  // Lowering the ceiling also lowers the limit already set: min(0.3 s, 0.2 s) = 0.2 s.
  engine.SetTimeCeiling(0.2s);
  EXPECT_DOUBLE_EQ(engine.time_limit().count(), 0.2);
}

// A host that fails the page (an output limit, say) ends it whatever the script catches, with
// the host's message.
TEST_F(ScriptEngineTest, AProgramTheHostFailsEndsWithItsMessage) {
  class Failer : public HostObject {
   public:
    explicit Failer(ScriptEngine& engine) : engine_(engine) {}
    // Every name reads as method 1, so host.Write() reaches CallMethod.
    ScriptValue Get(std::string_view) override { return ScriptValue::Method(1); }
    void Put(std::string_view, const ScriptValue&) override {}
    ScriptValue CallMethod(int, std::span<const ScriptValue>) override {
      // Two failures in a row, of which only the first message is kept.
      engine_.Fail("too much output");
      engine_.Fail("a later reason");
      return ScriptValue();
    }

   private:
    ScriptEngine& engine_;
  };
  ScriptEngine engine(30s);
  engine.SetGlobal("host", ScriptValue(std::make_shared<Failer>(engine)));
  const ScriptOutcome outcome =
      engine.Run("for (;;) { try { host.Write(); } catch (e) { } }");
  EXPECT_EQ(outcome.status, Status::kFailed);
  EXPECT_EQ(outcome.message, "too much output");
  // Reset clears the failure, so the next program on the same engine completes.
  engine.Reset();
  EXPECT_EQ(engine.Run("1 + 1").status, Status::kCompleted);
}

}  // namespace
}  // namespace quarnix::platform
