#include "optimise/exact/incumbent_neighbourhood.h"

#include <gtest/gtest.h>

#include <map>

namespace qor {
namespace {

// Candidate 0 agrees with the LP, which takes its key whole: fixed.
// Candidate 1's LP splits between its key and a basic alternative: both
// and the incumbent's stay. Candidate 2 disagrees: the LP's key and the
// incumbent's stay. Candidate 3 has two alternatives and keeps both:
// nothing to say about it.
TEST(IncumbentNeighbourhood, KeepsTheIncumbentAndWhatTheLpUses) {
  constexpr int kStride = 17;
  LpBasis root;
  root.key = {2, 0, 4, 0};
  root.slot = {MckpLp::Slack(0), 1 * kStride + 3};
  const std::vector<int> counts = {5, 5, 5, 2};
  const std::vector<std::int32_t> incumbent = {0, 3, 2, 1, 2};  // 1-based at 1..4
  const OpenNode node = IncumbentNeighbourhood(root, kStride, counts, incumbent, 0.5);
  ASSERT_NE(node.parent, nullptr);
  EXPECT_EQ(node.k, -1);
  EXPECT_EQ(node.parent->err, 0.5);
  std::map<int, std::uint32_t> masks;
  for (std::uint32_t v : node.parent->masks) masks[static_cast<int>((v & ~NodeSnapshot::kFixed) >> 17)] = v;
  ASSERT_EQ(masks.size(), 3u);
  EXPECT_EQ(masks[0], (0u << 17) | NodeSnapshot::kFixed | (1u << 2));
  EXPECT_EQ(masks[1], (1u << 17) | (1u << 0) | (1u << 1) | (1u << 3));
  EXPECT_EQ(masks[2], (2u << 17) | (1u << 4) | (1u << 0));
  // The LP starts from the root's basis.
  EXPECT_EQ(std::vector<std::int16_t>(node.parent->slots.begin(), node.parent->slots.end()),
            (std::vector<std::int16_t>{static_cast<std::int16_t>(MckpLp::Slack(0)),
                                       static_cast<std::int16_t>(1 * kStride + 3)}));
  EXPECT_EQ(node.parent->keys.size(), 2u);
}

}  // namespace
}  // namespace qor
