#include "optimise/threshold_passes.h"

#include <algorithm>
#include <cmath>

namespace qor {

// The root's bound sets the first threshold; each later pass lowers it by a
// step that doubles, and at least to the highest bound the last pass left
// out. The passes end when one leaves out nothing that could matter, or on
// a stop.
void ExactSearch::SearchInPasses() {
  Restore(nullptr);
  StartRelaxation();
  double root = -kInf;
  bool changed = false;
  if (Propagate(0, &changed)) root = Bound(0, 100000);
  Undo(0);
  double step = std::max(1e-4 * std::fabs(root), 4.0 * errNpv_);
  double threshold = root - step;
  for (;;) {
    if (!std::isfinite(threshold) || (haveBest_ && threshold <= best_ - errNpv_))
      threshold = -kInf;
    threshold_ = threshold;
    deferred_ = deferredTop_ = -kInf;
    Restore(nullptr);
    nodeBound_[0] = kInf;
    Search(0);
    if (stopped_ || deferred_ == -kInf) break;
    if (haveBest_ && deferredTop_ < best_) break;  // all left out are worse
    step *= 2.0;
    threshold = std::min(threshold - step, deferred_);
  }
  threshold_ = -kInf;
}

bool ExactSearch::RunPasses(PassPacer* pacer) {
  pacer_ = pacer;
  out_ = &passOutput_;
  dive_ = -1;
  nodes_ = 0;
  stopped_ = false;
  depthBase_ = 0;
  baseErr_ = errNpv_;
  SearchInPasses();
  pacer_ = nullptr;
  return !stopped_;
}

ThresholdPasses::ThresholdPasses(ExactSearch* search)
    : search_(search), waiting_(true), thread_([this] { Run(); }) {}

ThresholdPasses::~ThresholdPasses() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ThresholdPasses::Run() {
  {
    std::unique_lock<std::mutex> lock(mu_);
    wake_.wait(lock, [this] { return quit_ || granted_ > 0; });
    if (quit_) {
      ended_ = true;
      waiting_ = false;
      parked_.notify_all();
      return;
    }
    waiting_ = false;
  }
  const bool finished = search_->RunPasses(this);
  std::lock_guard<std::mutex> lock(mu_);
  ended_ = true;
  finished_ = finished;
  parked_.notify_all();
}

void ThresholdPasses::Grant(long long work) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    granted_ = std::max(granted_, search_->work()) + std::max(work, 1LL);
  }
  wake_.notify_all();
}

void ThresholdPasses::Wait() {
  std::unique_lock<std::mutex> lock(mu_);
  parked_.wait(lock, [this] { return ended_ || (waiting_ && search_->work() >= granted_); });
}

long long ThresholdPasses::granted() const {
  std::lock_guard<std::mutex> lock(mu_);
  return granted_;
}

// Called by the passes' own thread at a node, with their work at or above
// the grant. The driver reads their incumbent only while they wait here.
bool ThresholdPasses::Park(ExactSearch* search) {
  std::unique_lock<std::mutex> lock(mu_);
  waiting_ = true;
  parked_.notify_all();
  wake_.wait(lock, [&] { return quit_ || search->work() < granted_; });
  waiting_ = false;
  return !quit_;
}

}  // namespace qor
