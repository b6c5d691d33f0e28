// The threads the methods run on several cores. Every method starts its
// threads through here, so that each meets a refusal the same way: the
// system may refuse a thread (std::system_error) or the memory for one
// (std::bad_alloc), as under a limit on the address space, and the method
// then goes on with the threads that could be made, the calling thread at
// least. The methods give the same answer on any number of threads, so
// fewer threads only take longer.
//
// An exception a thread's work throws (memory that ran out in the middle
// of a search, say) would end the process there; it is kept instead, and
// the calling thread throws it again once every thread has ended, so the
// command fails and the run goes on.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qor {

// Starts threads; tests hand the methods one that refuses.
class ThreadStarter {
 public:
  virtual ~ThreadStarter() = default;
  // A thread running body; throws when none can be made.
  virtual std::thread Start(std::function<void()> body) const = 0;
};

// The system's threads.
const ThreadStarter& SystemThreads();

// Keeps the first exception that any of several threads' work throws.
class FirstFailure {
 public:
  // Runs body; false when it threw (what it threw is kept, if it is the
  // first).
  template <class Body>
  bool Run(Body&& body) noexcept {
    try {
      body();
      return true;
    } catch (...) {
      Keep(std::current_exception());
      return false;
    }
  }
  // Keeps e if it is the first.
  void Keep(std::exception_ptr e) noexcept;
  bool failed() const { return failed_.load(std::memory_order_acquire); }
  // Throws what was kept; nothing when nothing was.
  void Rethrow();

 private:

  std::mutex mu_;
  std::exception_ptr first_;
  std::atomic<bool> failed_{false};
};

// Threads joined when the group ends (or at Join).
class WorkerThreads {
 public:
  explicit WorkerThreads(const ThreadStarter* starter = nullptr)
      : starter_(starter != nullptr ? *starter : SystemThreads()) {}
  ~WorkerThreads() { Join(); }
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // Starts body(i) for i = 0..n-1, each on a thread of its own with its own
  // copy of body, up to the first thread the system refuses; returns how
  // many it started.
  int StartUpTo(int n, const std::function<void(int index)>& body);
  int size() const { return static_cast<int>(threads_.size()); }
  void Join();

 private:
  const ThreadStarter& starter_;
  std::vector<std::thread> threads_;
};

// Runs body(w) for w = 0..n-1 together: w = 0 on the calling thread, the
// others on threads as far as they can be made. The bodies share the work
// out among themselves (taking it from a common counter, say), so those
// that run do all of it. Returns once all have ended, the number that ran;
// throws the first exception a body threw.
int RunTogether(int n, const std::function<void(int worker)>& body,
                const ThreadStarter* starter = nullptr);

}  // namespace qor
