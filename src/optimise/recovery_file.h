// The checkpoint of the total enumeration, as it is held in the recovery
// file "RCV.$$$": 168 bytes from the start of the file, little-endian
// (layout in doc/recovery-file.md), followed by the fingerprint of the
// problem it was made for. Whoever resumes from a checkpoint compares that
// fingerprint with the one of the problem in hand.
//
// A write survives a kill at any moment: the checkpoint is written twice,
// first as a copy in records 3 and 4, then at the start of the file, each
// copy sealed with a sequence number and a CRC-32 in bytes the 168 leave
// unused. A reader takes the sealed copy with the higher sequence number, so
// it finds the previous checkpoint or the new one, never a mix; a file
// without an intact copy holds no checkpoint.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace qor {

class File;

inline constexpr int kCheckpointCandidates = 20;
inline constexpr int kCheckpointBytes = 168;

// A 128-bit hash of everything that decides the search (see
// checkpoint_fingerprint.h), as its 16 bytes.
using CheckpointFingerprint = std::array<unsigned char, 16>;

struct Checkpoint {
  std::int32_t dataPointCount = 0;
  float bestNpv = 0.0f;
  std::array<std::int32_t, kCheckpointCandidates> bestPosition{};
  std::array<std::int32_t, kCheckpointCandidates> position{};
  // nullopt in a checkpoint sealed by a build that kept no fingerprint: it
  // cannot be told to belong to any problem.
  std::optional<CheckpointFingerprint> fingerprint;
};

// The 168 bytes of the layout; the fingerprint is not part of them.
std::array<unsigned char, kCheckpointBytes> EncodeCheckpoint(const Checkpoint& c);
Checkpoint DecodeCheckpoint(const std::array<unsigned char, kCheckpointBytes>& bytes);

// REQUIRES: c.fingerprint has a value.
// Writes the checkpoint with its fingerprint (both copies, each flushed and
// synced to the disk), so that it outlives an abnormal end. False when the
// bytes could not be written.
bool WriteCheckpoint(File& file, const Checkpoint& c);
// The newest intact copy; nullopt when there is none (an empty file, a file
// of another program, a copy torn by a kill that no intact copy backs up).
std::optional<Checkpoint> ReadCheckpoint(File& file);

}  // namespace qor
