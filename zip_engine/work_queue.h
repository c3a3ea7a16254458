// Work done ahead on worker threads and collected, in the order the owner chooses, by the one
// thread that submitted it. A task the owner waits for before any worker took it runs on the
// owner's thread instead, so with one thread (no workers) every task runs there, in order,
// when it is needed, and the results never depend on the number of threads.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/file_system/confined_folder.h"

namespace quarnix::zip {

class WorkQueue {
 public:
  // Work receives the slot of the thread that runs it: 0 for the owner, 1 .. threads - 1 for
  // the workers, so that each thread can keep its own compressors.
  using Work = std::function<void(int slot)>;
  class Task;
  using TaskPtr = std::shared_ptr<Task>;
  // Urgent work (what the owner waits for next) is taken before work done ahead.
  enum class Urgency { kNow, kAhead };

  // `threads` counts the owner's thread; the workers start with the first task.
  explicit WorkQueue(int threads);
  // Drops the tasks no thread has taken, waits for the running ones and ends the workers.
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  int threads() const { return threads_; }
  TaskPtr Submit(Work work, Urgency urgency);
  // Returns when the task has run (here, when no worker has taken it yet); raises what the
  // work raised.
  void Wait(const TaskPtr& task);

 private:
  void RunWorker(int slot);
  static void Run(Task& task, int slot);

  const int threads_;
  // The owner's confinement, which every worker's file calls share.
  const platform::ConfinedFolder* const confinement_ = platform::ConfinementScope::Current();
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable task_done_;
  std::deque<TaskPtr> now_;
  std::deque<TaskPtr> ahead_;
  std::vector<std::thread> workers_;
  bool stopping_ = false;
};

class WorkQueue::Task {
 public:
  explicit Task(Work work) : work_(std::move(work)) {}

 private:
  friend class WorkQueue;
  enum class State { kQueued, kRunning, kDone };
  Work work_;
  State state_ = State::kQueued;
  std::exception_ptr error_;
};

}  // namespace quarnix::zip
