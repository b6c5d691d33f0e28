#include "optimise/exact/open_nodes.h"

#include <algorithm>

namespace qor {
namespace {

// Heap order: the highest top first, then the node made first, so the
// order never depends on how the heap happens to be laid out.
bool Below(const OpenNode& x, const OpenNode& y) {
  return x.top != y.top ? x.top < y.top : x.order > y.order;
}

}  // namespace

std::size_t NodeSnapshot::Bytes() const {
  // The shared pointer's control block and the allocator's headers: 48.
  return sizeof(NodeSnapshot) + 48 + masks.capacity() * sizeof(std::uint32_t) +
         keys.capacity() * sizeof(std::uint32_t) + slots.capacity() * sizeof(std::int16_t);
}

void NodeSnapshot::Count(std::atomic<std::size_t>* l) {
  ledger = l;
  counted = Bytes();
  ledger->fetch_add(counted, std::memory_order_relaxed);
}

void OpenNodes::Push(OpenNode node) {
  node.order = made_++;
  bytes_ += node.bytes;
  heap_.push_back(std::move(node));
  std::push_heap(heap_.begin(), heap_.end(), Below);
}

OpenNode OpenNodes::Pop() {
  std::pop_heap(heap_.begin(), heap_.end(), Below);
  OpenNode node = std::move(heap_.back());
  heap_.pop_back();
  bytes_ -= node.bytes;
  return node;
}

double OpenNodes::Top() const {
  return heap_.empty() ? -std::numeric_limits<double>::infinity() : heap_.front().top;
}

void OpenNodes::Clear() {
  heap_.clear();
  bytes_ = 0;
}

}  // namespace qor
