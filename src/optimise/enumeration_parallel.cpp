#include "optimise/enumeration_parallel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "optimise/worker_threads.h"

namespace qor {
namespace {

// Chunks of at most about 2^18 combinations (a millisecond at the slowest
// rate of the odometer, so that the last ones end together and a stop is
// quick), at least 64 per worker so that uneven cut-offs even out, never
// below 2^12 combinations, and at most 2^16 of them so that their results
// stay small.
constexpr double kChunkCombinations = 262144.0;
constexpr double kLeastChunkCombinations = 4096.0;
constexpr double kChunksPerWorker = 64.0;
constexpr double kMostChunks = 65536.0;

bool SamePosition(const EnumerationTables& t, const std::int32_t* a, const std::int32_t* b) {
  return std::equal(a, a + t.levels, b);
}

// The combinations that the odometer visits before position.
double Visited(const EnumerationTables& t, const std::int32_t* position) {
  double done = 0.0;
  for (int j = 0; j < t.levels; ++j) done = done * t.alternatives[j] + (t.alternatives[j] - position[j]);
  return done;
}

double Combinations(const EnumerationTables& t) {
  double total = 1.0;
  for (int j = 0; j < t.levels; ++j) total *= t.alternatives[j];
  return total;
}

// The frontier as a checkpoint holds it, from the count and best of every
// combination before next and the progress the run started from.
EnumerationProgress FrontierBefore(const EnumerationTables& t, const EnumerationProgress& tally,
                                   const std::int32_t* next, const EnumerationProgress& start) {
  if (SamePosition(t, next, start.position.data())) return start;
  EnumerationProgress f = tally;
  std::copy(next, next + kMaxEnumerationLevels, f.position.begin());
  PreviousPosition(t, f.position.data());
  f.stopped = false;
  return f;
}

// A run on the calling thread; checkpoints paced by checkpointWanted.
struct Paced {
  const EnumerationRun* run;
  EnumerationProgress held;
  bool holding = false;
};

void PacedCheckpoint(void* context, const EnumerationProgress& p) {
  auto* c = static_cast<Paced*>(context);
  if (c->run->checkpointWanted == nullptr || c->run->checkpointWanted(c->run->context)) {
    c->holding = false;
    c->run->checkpoint(c->run->context, p);
  } else {
    c->held = p;
    c->holding = true;
  }
}

void RunHere(const EnumerationTables& t, EnumerationProgress* p, const EnumerationRun& run) {
  const EnumerationProgress start = *p;
  const bool checkpoints = run.checkpointEvery > 0 && run.checkpoint != nullptr;
  Paced paced{&run, {}, false};
  RunEnumeration(t, p, checkpoints ? run.checkpointEvery : 0, checkpoints ? &PacedCheckpoint : nullptr,
                 &paced, run.kernel, run.watch);
  if (p->stopped) {
    if (run.frontier != nullptr) *run.frontier = FrontierBefore(t, *p, p->position.data(), start);
  } else if (paced.holding) {
    run.checkpoint(run.context, paced.held);
  }
}

// How the space from the start is cut: chunk i holds the combinations whose
// leading `fixed` wheels are those of prefix first + i in odometer order;
// chunk 0 begins at the start itself.
struct Chunking {
  int fixed = 0;
  std::int64_t first = 0;
  std::int64_t count = 0;
};

Chunking ChooseChunks(const EnumerationTables& t, const std::int32_t* start, int threads) {
  Chunking c;
  double size = Combinations(t), chunks = 1.0;
  const int most = MostFixedLevels(t);
  while (c.fixed < most) {
    const double a = t.alternatives[c.fixed];
    const bool big = size > kChunkCombinations;
    const bool few = chunks < kChunksPerWorker * threads;
    if (!big && !few) break;
    if (chunks * a > kMostChunks) break;
    if (!big && size / a < kLeastChunkCombinations) break;
    size /= a;
    chunks *= a;
    ++c.fixed;
  }
  for (int j = 0; j < c.fixed; ++j) c.first = c.first * t.alternatives[j] + (t.alternatives[j] - start[j]);
  c.count = static_cast<std::int64_t>(chunks) - c.first;
  return c;
}

constexpr std::uint8_t kPending = 0, kFinished = 1, kStopped = 2;

struct ChunkResult {
  std::int64_t count = 0;
  float bestNpv = EnumerationProgress().bestNpv;
  std::array<std::int8_t, kMaxEnumerationLevels> best{};       // 0: none better than the start
  std::array<std::int8_t, kMaxEnumerationLevels> stoppedAt{};  // the next position, when stopped
  std::atomic<std::uint8_t> state{kPending};
};

// Count and best of a prefix of chunks, merged in odometer order: a chunk's
// best replaces the merged one only when strictly higher, as in one run.
void Merge(const ChunkResult& r, int levels, EnumerationProgress* tally) {
  tally->dataPointCount += r.count;
  if (r.bestNpv > tally->bestNpv) {
    tally->bestNpv = r.bestNpv;
    for (int j = 0; j < levels; ++j) tally->bestPosition[j] = r.best[j];
  }
}

class ParallelRun {
 public:
  ParallelRun(const EnumerationTables& t, EnumerationProgress* p, const EnumerationRun& run,
              const Chunking& chunking)
      : t_(t), p_(p), run_(run), c_(chunking), start_(*p), results_(new ChunkResult[c_.count]) {
    checkpoints_ = run.checkpointEvery > 0 && run.checkpoint != nullptr;
    nextDue_ = start_.dataPointCount + run.checkpointEvery;
    if (run.watch != nullptr && run.watch->stop != nullptr) workerWatch_.stop = run.watch->stop;
  }

  // False, having run nothing, when no worker thread could be made.
  bool Run() {
    const int wanted = static_cast<int>(std::min<std::int64_t>(run_.threads, c_.count));
    {
      WorkerThreads pool(run_.threadStarter);
      workers_ = pool.StartUpTo(wanted, [this](int) { Work(); });
      if (workers_ == 0) return false;
      Coordinate();
    }  // every worker has ended
    failure_.Rethrow();
    Finish();
    return true;
  }

 private:
  bool Stopping() const {
    return workerWatch_.stop != nullptr && workerWatch_.stop->load(std::memory_order_relaxed) != 0;
  }

  void ChunkStart(std::int64_t i, std::int32_t* position) const {
    std::copy(start_.position.begin(), start_.position.end(), position);
    if (i == 0) return;
    std::int64_t g = c_.first + i;
    for (int j = c_.fixed - 1; j >= 0; --j) {
      position[j] = t_.alternatives[j] - static_cast<std::int32_t>(g % t_.alternatives[j]);
      g /= t_.alternatives[j];
    }
    for (int j = c_.fixed; j < t_.levels; ++j) position[j] = t_.alternatives[j];
  }

  // A worker: chunks until they run out or a stop. What it throws is kept
  // for the calling thread; the worker ends all the same.
  void Work() {
    failure_.Run([this] { WorkChunks(); });
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++ended_;
    }
    changed_.notify_one();
  }

  void WorkChunks() {
    for (;;) {
      if (Stopping()) break;
      const std::int64_t i = next_.fetch_add(1, std::memory_order_relaxed);
      if (i >= c_.count) break;
      EnumerationProgress q;
      ChunkStart(i, q.position.data());
      RunEnumerationPart(t_, &q, c_.fixed, 0, 0, nullptr, nullptr, run_.kernel, &workerWatch_);
      ChunkResult& r = results_[i];
      r.count = q.dataPointCount;
      r.bestNpv = q.bestNpv;
      for (int j = 0; j < t_.levels; ++j) {
        r.best[j] = static_cast<std::int8_t>(q.bestPosition[j]);
        r.stoppedAt[j] = static_cast<std::int8_t>(q.position[j]);
      }
      r.state.store(q.stopped ? kStopped : kFinished, std::memory_order_release);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ++finished_;
      }
      changed_.notify_one();
    }
  }

  // Merges finished chunks into the frontier, hands over checkpoints and
  // shows the frontier to the watch until the chunks run out or a stop.
  void Coordinate() {
    const int workers = workers_;
    std::int64_t seen = 0;
    std::int32_t next[kMaxEnumerationLevels];
    for (;;) {
      bool allEnded;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(2),
                          [&] { return finished_ != seen || ended_ == workers; });
        seen = finished_;
        allEnded = ended_ == workers;
      }
      AdvanceFrontier();
      if (pending_ && run_.checkpointWanted(run_.context)) HandOverPending();
      if (frontierChunk_ < c_.count && run_.watch != nullptr && run_.watch->look != nullptr) {
        ChunkStart(frontierChunk_, next);
        run_.watch->look(run_.watch->context, next);
      }
      if (allEnded) return;
    }
  }

  void AdvanceFrontier() {
    while (frontierChunk_ < c_.count &&
           results_[frontierChunk_].state.load(std::memory_order_acquire) == kFinished) {
      const ChunkResult& r = results_[frontierChunk_];
      if (checkpoints_ && nextDue_ <= frontier_.dataPointCount + r.count) {
        const std::int64_t after = frontier_.dataPointCount + r.count;
        Due due{frontierChunk_, frontier_, nextDue_,
                nextDue_ + (after - nextDue_) / run_.checkpointEvery * run_.checkpointEvery};
        nextDue_ = due.last + run_.checkpointEvery;
        if (run_.checkpointWanted == nullptr) {
          HandOver(due, false);
        } else {
          due_ = due;
          pending_ = true;
        }
      }
      Merge(r, t_.levels, &frontier_);
      ++frontierChunk_;
    }
  }

  // The checkpoints that fall in chunk `chunk`, which follows `before`.
  struct Due {
    std::int64_t chunk = 0;
    EnumerationProgress before;
    std::int64_t first = 0, last = 0;  // counts of the first and last of them
  };

  struct Rerun {
    const ParallelRun* self;
    const Due* due;
    bool all;
    EnumerationProgress last;
    bool caught = false;
    std::atomic<int> stop{0};
  };

  static void Caught(void* context, const EnumerationProgress& p) {
    auto* r = static_cast<Rerun*>(context);
    if (r->all) r->self->run_.checkpoint(r->self->run_.context, p);
    if (p.dataPointCount == r->due->last) {
      r->last = p;
      r->caught = true;
      r->stop.store(1, std::memory_order_relaxed);
    }
  }

  // Runs the chunk once more from its start up to its checkpoints and hands
  // over all of them, or the last alone.
  void HandOver(const Due& due, bool lastOnly) const {
    Rerun r{this, &due, !lastOnly, {}, false, {}};
    EnumerationProgress q = due.before;
    ChunkStart(due.chunk, q.position.data());
    EnumerationWatch watch;
    watch.stop = &r.stop;
    RunEnumerationPart(t_, &q, c_.fixed, run_.checkpointEvery, due.first - due.before.dataPointCount,
                       &Caught, &r, run_.kernel, &watch);
    if (lastOnly && r.caught) run_.checkpoint(run_.context, r.last);
  }

  void HandOverPending() {
    pending_ = false;
    HandOver(due_, true);
  }

  void Finish() {
    AdvanceFrontier();
    if (frontierChunk_ == c_.count) {
      if (pending_) HandOverPending();
      *p_ = frontier_;
      p_->position = start_.position;
      for (int j = 0; j < t_.levels; ++j) p_->position[j] = t_.alternatives[j];
      p_->stopped = false;
      return;
    }
    // Stopped: a chunk stopped at the frontier still extends it.
    std::int32_t next[kMaxEnumerationLevels];
    ChunkStart(frontierChunk_, next);
    std::int64_t beyond = frontierChunk_;
    const ChunkResult& at = results_[frontierChunk_];
    if (at.state.load(std::memory_order_acquire) == kStopped) {
      Merge(at, t_.levels, &frontier_);
      for (int j = 0; j < t_.levels; ++j) next[j] = at.stoppedAt[j];
      ++beyond;
    }
    if (run_.frontier != nullptr) *run_.frontier = FrontierBefore(t_, frontier_, next, start_);
    EnumerationProgress counted = frontier_;
    for (; beyond < c_.count; ++beyond)
      if (results_[beyond].state.load(std::memory_order_acquire) == kFinished)
        Merge(results_[beyond], t_.levels, &counted);
    *p_ = counted;
    std::copy(next, next + t_.levels, p_->position.begin());
    p_->stopped = true;
  }

  const EnumerationTables& t_;
  EnumerationProgress* p_;
  const EnumerationRun& run_;
  const Chunking c_;
  const EnumerationProgress start_;
  std::unique_ptr<ChunkResult[]> results_;
  EnumerationWatch workerWatch_;
  bool checkpoints_ = false;

  std::atomic<std::int64_t> next_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t finished_ = 0;  // under mutex_
  int ended_ = 0;              // under mutex_
  int workers_ = 0;            // the worker threads made
  FirstFailure failure_;

  // The calling thread's own.
  EnumerationProgress frontier_ = start_;
  std::int64_t frontierChunk_ = 0;
  std::int64_t nextDue_ = 0;
  Due due_;
  bool pending_ = false;
};

}  // namespace

bool PreviousPosition(const EnumerationTables& t, std::int32_t* position) {
  for (int j = t.levels - 1; j >= 0; --j) {
    if (position[j] < t.alternatives[j]) {
      ++position[j];
      for (int k = j + 1; k < t.levels; ++k) position[k] = 1;
      return true;
    }
  }
  return false;
}

void RunEnumerationOn(const EnumerationTables& t, EnumerationProgress* p, const EnumerationRun& run) {
  if (t.levels < 1) return;
  const double left = Combinations(t) - Visited(t, p->position.data());
  if (run.threads > 1 && left >= run.parallelFrom) {
    const Chunking c = ChooseChunks(t, p->position.data(), run.threads);
    if (c.fixed > 0 && c.count > 1) {
      // Where the chunks' results or every worker thread cannot be had,
      // the calling thread runs it all.
      std::unique_ptr<ParallelRun> parallel;
      try {
        parallel = std::make_unique<ParallelRun>(t, p, run, c);
      } catch (const std::bad_alloc&) {
      }
      if (parallel != nullptr && parallel->Run()) return;
    }
  }
  RunHere(t, p, run);
}

}  // namespace qor
