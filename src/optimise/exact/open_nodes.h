// The open nodes of the exact search: the nodes made but not yet searched,
// handed out highest bound first.
//
// A node left for later keeps what it needs of its parent (the allowed
// alternatives and the LP basis) in a snapshot that its siblings share, and
// the one alternative that it fixes on top. A snapshot holds only what
// differs from the snapshot of the nearest ancestor that has one, which it
// keeps alive: a few candidates' masks and LP keys, 4 bytes each, and the
// basis rows, some 200 bytes in all for 400 candidates and 24 budgets,
// where a full copy took 1 KB plus 4 bytes per free candidate. Each node
// takes 64 bytes besides. The nodes count in OpenNodes and the snapshots,
// which live as long as any node or snapshot below them, in a ledger of
// their own, so the search can stop making nodes when the two reach its
// budget.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace qor {

struct NodeSnapshot {
  NodeSnapshot() = default;
  NodeSnapshot(const NodeSnapshot&) = delete;
  NodeSnapshot& operator=(const NodeSnapshot&) = delete;
  ~NodeSnapshot() {
    if (ledger != nullptr) ledger->fetch_sub(counted, std::memory_order_relaxed);
  }
  // Adds Bytes() to *ledger until this is destroyed.
  void Count(std::atomic<std::size_t>* ledger);

  static constexpr std::uint32_t kFixed = 1u << 31;
  static constexpr std::uint32_t kMask = 0x1FFFFu;
  // What this one differs from; null: the root's state, every alternative
  // allowed and every LP key 0.
  std::shared_ptr<const NodeSnapshot> base;
  int depth = 0;      // of the parent in the tree; the root is 0
  double err = 0.0;   // how far a binary32 total of its selections can lie above the exact one
  // Per candidate changed since base: k << 17 | allowed alternatives, with
  // kFixed when it is fixed.
  std::vector<std::uint32_t> masks;
  std::vector<std::uint32_t> keys;   // per LP key changed since base: k << 8 | key
  std::vector<std::int16_t> slots;   // the LP basis: variable code per row
  std::size_t Bytes() const;

 private:
  std::atomic<std::size_t>* ledger = nullptr;
  std::size_t counted = 0;
};

struct OpenNode {
  // No selection of the node totals more in binary32: bound plus the
  // parent's rounding allowance.
  double top = std::numeric_limits<double>::infinity();
  double bound = std::numeric_limits<double>::infinity();  // from the parent's evaluation
  std::shared_ptr<const NodeSnapshot> parent;              // null for the root
  int k = -1, a = -1;  // the parent's candidate k takes alternative a (-1: the root)
  // Or, when it has more than one bit, keeps only the alternatives in mask.
  std::uint32_t mask = 0;
  std::uint32_t bytes = sizeof(OpenNode);  // besides its snapshot
  std::uint64_t order = 0;  // made earlier comes first among equal tops
};

class OpenNodes {
 public:
  void Push(OpenNode node);
  // REQUIRES: !empty().
  OpenNode Pop();
  bool empty() const { return heap_.empty(); }
  std::size_t size() const { return heap_.size(); }
  // The highest top; -infinity when empty.
  double Top() const;
  std::size_t bytes() const { return bytes_; }
  void Clear();

 private:
  std::vector<OpenNode> heap_;
  std::uint64_t made_ = 0;
  std::size_t bytes_ = 0;
};

}  // namespace qor
