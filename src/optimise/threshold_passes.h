// The passes of falling thresholds that run beside the best-first rounds
// (search_rounds.h): depth-first searches of the whole tree, each bounded
// at an artificial cutoff below the root's bound, the cutoff falling from
// pass to pass. They reach good selections long before the rounds do; the
// rounds keep the bound.
//
// The passes run on a thread of their own but are paced by work granted
// round by round (ExactSearch::work), never by time: after every round the
// driver waits until they have used their grant and merges their incumbent
// into the rounds'. So what they find, and when the rounds learn of it,
// depends only on the problem, never on the number of threads or the
// machine's speed. They take nothing back from the rounds: handing them
// the rounds' incumbents changed their course, for the better on some
// problems and for the worse on others, while on their own they search as
// the depth-first method did before there were rounds and so find, in the
// same work, at least the selections it found.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "optimise/exact_search_state.h"

namespace qor {

class ThresholdPasses : public PassPacer {
 public:
  // search has been prepared and holds the first incumbent; it is kept
  // until this is destroyed.
  explicit ThresholdPasses(ExactSearch* search);
  ~ThresholdPasses() override;

  // Lets the passes do `work` more; returns at once.
  void Grant(long long work);
  // Waits until they have used every grant or ended.
  void Wait();
  // After Wait(): they ran to their end without a stop, which proves
  // their incumbent the optimum.
  bool finished() const { return finished_; }
  bool ended() const { return ended_; }
  Incumbent incumbent() const { return search_->incumbent(); }
  long long work() const { return search_->work(); }

  long long granted() const override;
  bool Park(ExactSearch* search) override;

 private:
  void Run();

  ExactSearch* const search_;
  mutable std::mutex mu_;
  std::condition_variable wake_, parked_;
  long long granted_ = 0;
  bool quit_ = false;
  bool waiting_ = false;  // parked in Park() or not yet started
  bool ended_ = false, finished_ = false;
  std::thread thread_;
};

}  // namespace qor
