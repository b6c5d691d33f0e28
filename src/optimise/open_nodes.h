// The open nodes of the exact search: the nodes made but not yet searched,
// handed out highest bound first.
//
// A node left for later keeps what it needs of its parent (the allowed
// alternatives and the LP basis) in a snapshot that its siblings share, and
// the one alternative that it fixes on top. For 400 candidates and 24
// budgets a snapshot takes about 1 KB plus 4 bytes per free candidate (at
// most about 2.7 KB), and each node 64 bytes besides; OpenNodes counts those
// bytes so the search can stop making nodes when they reach its budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace qor {

struct NodeSnapshot {
  static constexpr std::uint8_t kFree = 0xFF;
  int depth = 0;      // of the parent in the tree; the root is 0
  double err = 0.0;   // how far a binary32 total of its selections can lie above the exact one
  std::vector<std::uint8_t> fixed;   // per candidate: its alternative (0-based) or kFree
  std::vector<std::uint32_t> free;   // per free candidate: k << 17 | allowed alternatives
  std::vector<std::uint8_t> keys;    // the LP basis: key alternative per candidate
  std::vector<std::int16_t> slots;   // the LP basis: variable code per row
  std::size_t Bytes() const;
};

struct OpenNode {
  // No selection of the node totals more in binary32: bound plus the
  // parent's rounding allowance.
  double top = std::numeric_limits<double>::infinity();
  double bound = std::numeric_limits<double>::infinity();  // from the parent's evaluation
  std::shared_ptr<const NodeSnapshot> parent;              // null for the root
  int k = -1, a = -1;  // the parent's candidate k takes alternative a (-1: the root)
  std::uint32_t bytes = 0;  // this node's share of the memory it holds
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
