#include "optimise/exact/threshold_passes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qor {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

// The root's bound sets the first threshold; each later pass lowers it by a
// step that doubles, and at least to the highest bound the last pass left
// out.
void ThresholdPasses::Start(double rootBound, double errNpv, std::vector<OpenNode> rootChildren,
                            double level) {
  started_ = true;
  errNpv_ = errNpv;
  rootChildren_ = std::move(rootChildren);
  step_ = std::max(tuning_.passFirstStep * std::fabs(rootBound),
                   tuning_.passFirstStepRoundings * errNpv);
  threshold_ = rootBound - step_;
  Begin(level);
}

// A pass from the root's children, which the root's own task has bounded
// and split once for all passes; once the threshold is no higher than the
// level a node must reach, a pass is a plain depth-first search.
void ThresholdPasses::Begin(double level) {
  if (!std::isfinite(threshold_) || threshold_ <= level - errNpv_)
    threshold_ = -kInf;
  deferred_ = deferredTop_ = -kInf;
  stack_.clear();
  for (auto child = rootChildren_.rbegin(); child != rootChildren_.rend(); ++child) {
    if (child->top < level) continue;
    if (child->bound < threshold_) {
      deferred_ = std::max(deferred_, child->bound);
      deferredTop_ = std::max(deferredTop_, child->top);
      continue;
    }
    stack_.push_back(*child);
  }
  if (stack_.empty()) NextPass(level);
}

void ThresholdPasses::Take(std::size_t n, std::vector<OpenNode>* tasks) {
  while (n-- > 0 && !stack_.empty() && !proved_) {
    tasks->push_back(std::move(stack_.back()));
    stack_.pop_back();
  }
}

TaskPlan ThresholdPasses::Plan() const {
  TaskPlan plan;
  plan.pass = true;
  plan.threshold = threshold_;
  plan.workCap = taskWork_;
  plan.nodeCap = tuning_.passTaskNodes;
  return plan;
}

void ThresholdPasses::Merge(std::vector<TaskOutput*>& outputs, double level) {
  // The first task's leftovers come first, so they go on the stack last.
  for (auto out = outputs.rbegin(); out != outputs.rend(); ++out) {
    std::vector<OpenNode>& left = (*out)->children;
    for (auto node = left.rbegin(); node != left.rend(); ++node) stack_.push_back(std::move(*node));
    left.clear();
    deferred_ = std::max(deferred_, (*out)->deferred);
    deferredTop_ = std::max(deferredTop_, (*out)->deferredTop);
  }
  if (stack_.empty()) NextPass(level);
}

// The pass has searched every node it did not defer.
void ThresholdPasses::NextPass(double level) {
  if (deferred_ == -kInf || deferredTop_ < level) {
    proved_ = true;  // nothing left out can beat the incumbent
    return;
  }
  step_ *= 2.0;
  threshold_ = std::min(threshold_ - step_, deferred_);
  Begin(level);
}

}  // namespace qor
