#include "optimise/checkpoint_fingerprint.h"

#include <xxhash.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "optimise/optimiser_state.h"
#include "problem/problem_data.h"

namespace qor {
namespace {

// The hashed bytes are laid out little-endian whatever the machine, so the
// fingerprint of a problem is the same wherever the checkpoint was made.
class Bytes {
 public:
  void Int(std::int32_t value) {
    const std::uint32_t u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<unsigned char>(u >> shift));
  }
  void Float(float value) { Int(std::bit_cast<std::int32_t>(value)); }
  void Text(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
  const std::vector<unsigned char>& bytes() const { return bytes_; }

 private:
  std::vector<unsigned char> bytes_;
};

}  // namespace

CheckpointFingerprint SearchFingerprint(const OptimiserState& o, int budgets,
                                        const ProjectDirectory& dir) {
  Bytes b;
  // Names what follows, so that a later change of the contents cannot
  // produce the fingerprint of a different problem by accident.
  b.Text("QOR-32 enumeration checkpoint 1");
  b.Int(o.methodState);
  b.Int(o.recoveryMode);
  b.Int(budgets);
  b.Int(o.candidateCount);
  for (int k = 1; k <= o.candidateCount; ++k) {
    const std::int32_t alternatives = o.candidateAlternatives(k);
    b.Int(o.candidateProject(k));
    b.Int(alternatives);
    const int used = std::clamp<std::int32_t>(alternatives, 0, kMaxAlternatives);
    for (int a = 1; a <= used; ++a)
      for (int i = 0; i <= budgets; ++i) b.Float(o.Candidate(k, a, i));
  }
  for (int i = 1; i <= budgets; ++i) b.Float(o.slack(i));
  b.Int(dir.projectCount);
  const int projects = std::clamp<std::int32_t>(dir.projectCount, 0, kMaxProjects);
  for (int p = 1; p <= projects; ++p) b.Int(dir.predeterminedChoice(p));

  const XXH128_hash_t hash = XXH3_128bits(b.bytes().data(), b.bytes().size());
  XXH128_canonical_t canonical;
  XXH128_canonicalFromHash(&canonical, hash);
  CheckpointFingerprint fingerprint;
  static_assert(sizeof canonical.digest == sizeof fingerprint);
  std::memcpy(fingerprint.data(), canonical.digest, fingerprint.size());
  return fingerprint;
}

}  // namespace qor
