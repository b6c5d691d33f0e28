/*
 * Starts threads through a replaceable starter, keeps the first exception their work throws, and
 * joins them. RunTogether combines these: it launches up to n - 1 bodies, runs body 0 itself, lets
 * the group's destructor join the rest, and only then rethrows.
 */
#include "optimise/worker_threads.h"

#include <new>
#include <system_error>
#include <utility>

namespace qor {
namespace {

class SystemThreadStarter : public ThreadStarter {
 public:
  std::thread Start(std::function<void()> body) const override {
    return std::thread(std::move(body));
  }
};

}  // namespace

const ThreadStarter& SystemThreads() {
  static const SystemThreadStarter starter;
  return starter;
}

void FirstFailure::Keep(std::exception_ptr e) noexcept {
  std::lock_guard<std::mutex> lock(mu_);
  if (!first_) first_ = std::move(e);
  failed_.store(true, std::memory_order_release);
}

void FirstFailure::Rethrow() {
  std::exception_ptr e;
  {
    std::lock_guard<std::mutex> lock(mu_);
    e = first_;
  }
  if (e) std::rethrow_exception(e);
}

int WorkerThreads::StartUpTo(int n, const std::function<void(int index)>& body) {
  int started = 0;
  for (int i = 0; i < n; ++i) {
    try {
      // Room is made before the thread exists: if push_back threw afterwards, destroying the
      // running std::thread would end the process.
      threads_.reserve(threads_.size() + 1);
      threads_.push_back(starter_.Start([body, i] { body(i); }));
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
    ++started;
  }
  return started;
}

void WorkerThreads::Join() {
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

int RunTogether(int n, const std::function<void(int worker)>& body, const ThreadStarter* starter) {
  // Declared outside the block so that it outlives the threads that refer to it.
  FirstFailure failure;
  int ran = 1;
  {
    WorkerThreads threads(starter);
    if (n > 1) {
      // With n = 4 and two threads made, bodies 1 and 2 run beside body 0 and ran is 3.
      ran += threads.StartUpTo(n - 1, [&](int i) { failure.Run([&] { body(i + 1); }); });
    }
    failure.Run([&] { body(0); });
  }  // every thread has ended
  failure.Rethrow();
  return ran;
}

}  // namespace qor
