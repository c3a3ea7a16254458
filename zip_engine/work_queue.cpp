/*
 * Runs submitted work on worker threads or on the owner's thread. Submit puts a Task in the now or
 * ahead deque under one mutex, and workers take from now first. Wait runs a task nobody has taken
 * inline with slot 0; otherwise it blocks on task_done_ until a worker marks the task done. It
 * then rethrows the exception the work raised.
 */
#include "zip_engine/work_queue.h"

#include <algorithm>

namespace quarnix::zip {

// At least one thread, the owner's, so a count of 0 or less behaves like 1, with no workers.
WorkQueue::WorkQueue(int threads) : threads_(std::max(threads, 1)) {}

WorkQueue::~WorkQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    now_.clear();
    ahead_.clear();
  }
  work_ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

WorkQueue::TaskPtr WorkQueue::Submit(Work work, Urgency urgency) {
  auto task = std::make_shared<Task>(std::move(work));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    (urgency == Urgency::kNow ? now_ : ahead_).push_back(task);
    if (workers_.empty()) {
      // Workers start once, on the first submission; with threads_ at 3 they get slots 1 and 2.
      for (int slot = 1; slot < threads_; ++slot) workers_.emplace_back(&WorkQueue::RunWorker, this, slot);
    }
  }
  work_ready_.notify_one();
  return task;
}

void WorkQueue::Wait(const TaskPtr& task) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (task->state_ == Task::State::kQueued) {
    // Not taken yet: run it here rather than wait for a worker to be free.
    std::erase(now_, task);
    std::erase(ahead_, task);
    task->state_ = Task::State::kRunning;
    // The lock is released while the work runs, so workers and submissions are not held up.
    lock.unlock();
    Run(*task, 0);
    lock.lock();
    task->state_ = Task::State::kDone;
  }
  task_done_.wait(lock, [&] { return task->state_ == Task::State::kDone; });
  if (task->error_) std::rethrow_exception(task->error_);
}

void WorkQueue::RunWorker(int slot) {
  // For its whole life, each worker runs under the confinement the owner had when the queue was
  // built.
  const platform::ConfinementScope confinement(confinement_);
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    work_ready_.wait(lock, [&] { return stopping_ || !now_.empty() || !ahead_.empty(); });
    if (stopping_) return;
    // Urgent tasks are taken before ahead tasks, and each deque is taken in submission order.
    std::deque<TaskPtr>& from = now_.empty() ? ahead_ : now_;
    TaskPtr task = std::move(from.front());
    from.pop_front();
    task->state_ = Task::State::kRunning;
    lock.unlock();
    Run(*task, slot);
    lock.lock();
    task->state_ = Task::State::kDone;
    task_done_.notify_all();
  }
}

void WorkQueue::Run(Task& task, int slot) {
  try {
    task.work_(slot);
  } catch (...) {
    // The exception is kept for Wait to rethrow on the owner's thread rather than ending the
    // worker.
    task.error_ = std::current_exception();
  }
  // The work's captures (buffers, files) go as soon as it has run.
  task.work_ = nullptr;
}

}  // namespace quarnix::zip
