/*
 * Hands out one round's task numbers under a single mutex and counts them back in. Start resets
 * the counters and wakes the workers, Loop takes numbers until none are left, and WaitFor watches
 * the finished count. A round must be over before the next Start, which overwrites those counters.
 */
#include "optimise/worker_pool.h"

#include <chrono>
#include <exception>
#include <new>

namespace qor {

void WorkerPool::Start(int tasks) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    tasks_ = tasks;
    next_ = finished_ = 0;
    retry_.clear();
    // Room for every task here: a worker out of memory allocates nothing.
    retry_.reserve(static_cast<std::size_t>(tasks));
  }
  wake_.notify_all();
}

bool WorkerPool::WaitFor(double seconds) {
  if (threads_.size() == 0) {
    // A throw is kept for RethrowFailure and the remaining tasks still run.
    for (int task = 0; task < tasks_; ++task) failure_.Run([&] { work_(0, task); });
    finished_ = next_ = tasks_;
    return true;
  }
  std::unique_lock<std::mutex> lock(mu_);
  return done_.wait_for(lock, std::chrono::duration<double>(seconds),
                        [this] { return finished_ == tasks_ || live_ == 0; });
}

void WorkerPool::Loop(int worker) {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || !retry_.empty() || next_ < tasks_; });
    if (quit_) return;
    int task;
    if (!retry_.empty()) {
      task = retry_.back();
      retry_.pop_back();
    } else {
      task = next_++;
    }
    lock.unlock();
    bool outOfMemory = false;
    try {
      work_(worker, task);
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
    } catch (...) {
      failure_.Keep(std::current_exception());
    }
    lock.lock();
    // The task is not counted as finished, so the round stays open until another worker has run
    // it; the last live worker has nobody to leave it to.
    if (outOfMemory) {
      if (--live_ == 0) {
        failure_.Keep(std::make_exception_ptr(std::bad_alloc()));
        done_.notify_all();
      } else {
        retry_.push_back(task);
        wake_.notify_all();
      }
      return;
    }
    if (++finished_ == tasks_) done_.notify_all();
  }
}

}  // namespace qor
