// Interrupts the searches of a fuzzed run that goes on too long, as Ctrl-C
// would, so that every run of a fuzz target ends within seconds.
#pragma once

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include "base/env.h"

namespace qor::fuzz {

// A fuzzed problem can make a search that runs for years (OPTI TOTE on
// twenty projects of seventeen alternatives). Past a few seconds the run's
// searches are interrupted, as Ctrl-C would: each reports its best so far
// and the run goes on to its end.
class SearchWatchdog {
 public:
  static constexpr auto kGrace = std::chrono::seconds(3);
  static constexpr auto kRepeat = std::chrono::milliseconds(20);

  explicit SearchWatchdog(qor::Env& env)
      : thread_([this, &env] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (done_.wait_for(lock, kGrace, [this] { return finished_; })) return;
          while (!done_.wait_for(lock, kRepeat, [this] { return finished_; })) {
            env.signals().Raise(SIGINT);
          }
        }) {}
  ~SearchWatchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace qor::fuzz
