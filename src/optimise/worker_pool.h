// Worker threads that run the tasks of one round at a time, for a method
// that works in rounds (the exact search): the caller starts a round,
// waits for it, and reads what its tasks left before it starts the next.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "optimise/worker_threads.h"

namespace qor {

// A task is handed to whichever worker is free. Where no thread could be made, the
// calling thread runs the round's tasks itself as it waits. A worker whose
// task runs out of memory leaves it to the others and ends; a task starts
// from nothing each time, so the answer stays the same. When the last one
// ends so, the round fails with std::bad_alloc.
class WorkerPool {
 public:
  WorkerPool(int threads, const ThreadStarter* starter,
             std::function<void(int worker, int task)> work)
      : work_(std::move(work)), threads_(starter) {
    // Under the lock, so that no worker counts itself out before all are
    // counted in.
    std::lock_guard<std::mutex> lock(mu_);
    live_ = threads_.StartUpTo(threads, [this](int w) { Loop(w); });
  }
  ~WorkerPool() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      quit_ = true;
    }
    wake_.notify_all();
    threads_.Join();
  }

  // Hands out tasks 0 .. tasks - 1 of a new round.
  void Start(int tasks);

  // True when every task of the round is done (or none can be any more);
  // waits at most `seconds`.
  bool WaitFor(double seconds);

  // Throws what a task threw, once the round is done.
  void RethrowFailure() { failure_.Rethrow(); }

 private:
  void Loop(int worker);

  std::function<void(int, int)> work_;
  FirstFailure failure_;
  std::mutex mu_;
  std::condition_variable wake_, done_;
  int tasks_ = 0, next_ = 0, finished_ = 0;
  std::vector<int> retry_;  // tasks left by a worker that ran out of memory
  int live_ = 0;            // workers that have not ended so
  bool quit_ = false;
  WorkerThreads threads_;  // last: its threads use everything above
};

}  // namespace qor
