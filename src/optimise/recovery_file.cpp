#include "optimise/recovery_file.h"

#include <bit>
#include <cstring>

#include "interpreter/env.h"

namespace qor {
namespace {

void PutInt(unsigned char* p, std::int32_t value) {
  const std::uint32_t u = static_cast<std::uint32_t>(value);
  p[0] = static_cast<unsigned char>(u);
  p[1] = static_cast<unsigned char>(u >> 8);
  p[2] = static_cast<unsigned char>(u >> 16);
  p[3] = static_cast<unsigned char>(u >> 24);
}

std::int32_t GetInt(const unsigned char* p) {
  const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                          static_cast<std::uint32_t>(p[2]) << 16 |
                          static_cast<std::uint32_t>(p[3]) << 24;
  return static_cast<std::int32_t>(u);
}

constexpr int kBestNpvOffset = 4;
constexpr int kBestPositionOffset = 8;
constexpr int kPositionOffset = 88;

}  // namespace

std::array<unsigned char, kCheckpointBytes> EncodeCheckpoint(const Checkpoint& c) {
  std::array<unsigned char, kCheckpointBytes> b{};
  PutInt(&b[0], c.dataPointCount);
  PutInt(&b[kBestNpvOffset], std::bit_cast<std::int32_t>(c.bestNpv));
  for (int k = 0; k < kCheckpointCandidates; ++k) {
    PutInt(&b[kBestPositionOffset + 4 * k], c.bestPosition[k]);
    PutInt(&b[kPositionOffset + 4 * k], c.position[k]);
  }
  return b;
}

Checkpoint DecodeCheckpoint(const std::array<unsigned char, kCheckpointBytes>& b) {
  Checkpoint c;
  c.dataPointCount = GetInt(&b[0]);
  c.bestNpv = std::bit_cast<float>(GetInt(&b[kBestNpvOffset]));
  for (int k = 0; k < kCheckpointCandidates; ++k) {
    c.bestPosition[k] = GetInt(&b[kBestPositionOffset + 4 * k]);
    c.position[k] = GetInt(&b[kPositionOffset + 4 * k]);
  }
  return c;
}

bool WriteCheckpoint(File& file, const Checkpoint& c) {
  const auto bytes = EncodeCheckpoint(c);
  return file.WriteAt(0, bytes.data(), bytes.size()) && file.Flush();
}

std::optional<Checkpoint> ReadCheckpoint(File& file) {
  std::array<unsigned char, kCheckpointBytes> bytes{};
  if (!file.ReadAt(0, bytes.data(), bytes.size())) return std::nullopt;
  return DecodeCheckpoint(bytes);
}

}  // namespace qor
