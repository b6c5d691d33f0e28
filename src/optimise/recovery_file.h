// The checkpoint of the total enumeration, as it is held in the recovery
// file "RCV.$$$": 168 bytes from the start of the file, little-endian
// (layout in doc/recovery-file.md). A checkpoint carries no identification
// of the problem; whoever resumes from one checks that it fits.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace qor {

class File;

inline constexpr int kCheckpointCandidates = 20;
inline constexpr int kCheckpointBytes = 168;

struct Checkpoint {
  std::int32_t dataPointCount = 0;
  float bestNpv = 0.0f;
  std::array<std::int32_t, kCheckpointCandidates> bestPosition{};
  std::array<std::int32_t, kCheckpointCandidates> position{};
};

std::array<unsigned char, kCheckpointBytes> EncodeCheckpoint(const Checkpoint& c);
Checkpoint DecodeCheckpoint(const std::array<unsigned char, kCheckpointBytes>& bytes);

// Writes the checkpoint at the start of the file and flushes it, so that it
// outlives an abnormal end. False when the bytes could not be written.
bool WriteCheckpoint(File& file, const Checkpoint& c);
// nullopt when the file holds fewer than 168 bytes.
std::optional<Checkpoint> ReadCheckpoint(File& file);

}  // namespace qor
