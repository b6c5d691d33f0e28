#include "optimise/recovery_file.h"

#include <zlib.h>

#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <optional>

#include "base/env.h"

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

// The two copies of the checkpoint: the one at the start of the file that
// the layout describes, and its copy from record 3 on (records are 120
// bytes). Each is followed, in bytes of its second record that the
// checkpoint leaves unused, by the fingerprint and the seal: the sequence
// number of the write and the CRC-32 of everything before it.
//
// Builds before the fingerprint sealed the 168 bytes alone (sequence number
// at 168, CRC at 172); such a copy is still read, so that its checkpoint can
// be told apart from damaged bytes, but it carries no fingerprint.
constexpr std::uint64_t kRecordBytes = 120;
constexpr std::uint64_t kCopyOffsets[2] = {0, 2 * kRecordBytes};
constexpr int kFingerprintBytes = static_cast<int>(sizeof(CheckpointFingerprint));
constexpr int kSequenceOffset = kCheckpointBytes + kFingerprintBytes;
constexpr int kCrcOffset = kSequenceOffset + 4;
constexpr int kSealedBytes = kCrcOffset + 4;
constexpr int kUnfingerprintedBytes = kCheckpointBytes + 8;
static_assert(kSealedBytes <= 2 * kRecordBytes);

using Sealed = std::array<unsigned char, kSealedBytes>;

std::uint32_t Crc32(const unsigned char* p, std::size_t n) {
  return static_cast<std::uint32_t>(::crc32(::crc32(0L, Z_NULL, 0), p, static_cast<uInt>(n)));
}

Sealed Seal(const std::array<unsigned char, kCheckpointBytes>& bytes,
            const CheckpointFingerprint& fingerprint, std::uint32_t sequence) {
  Sealed sealed{};
  std::memcpy(sealed.data(), bytes.data(), bytes.size());
  std::memcpy(&sealed[kCheckpointBytes], fingerprint.data(), fingerprint.size());
  PutInt(&sealed[kSequenceOffset], static_cast<std::int32_t>(sequence));
  PutInt(&sealed[kCrcOffset], static_cast<std::int32_t>(Crc32(sealed.data(), kCrcOffset)));
  return sealed;
}

// An intact copy and its sequence number.
struct Copy {
  std::array<unsigned char, kCheckpointBytes> bytes;
  std::optional<CheckpointFingerprint> fingerprint;
  std::uint32_t sequence;
};

bool CrcMatches(const unsigned char* sealed, int crcOffset) {
  return Crc32(sealed, static_cast<std::size_t>(crcOffset)) ==
         static_cast<std::uint32_t>(GetInt(sealed + crcOffset));
}

std::optional<Copy> ReadCopy(File& file, std::uint64_t offset) {
  Sealed sealed{};
  Copy copy;
  if (file.ReadAt(offset, sealed.data(), kSealedBytes) && CrcMatches(sealed.data(), kCrcOffset)) {
    CheckpointFingerprint fingerprint;
    std::memcpy(fingerprint.data(), &sealed[kCheckpointBytes], fingerprint.size());
    copy.fingerprint = fingerprint;
    copy.sequence = static_cast<std::uint32_t>(GetInt(&sealed[kSequenceOffset]));
  } else if (file.ReadAt(offset, sealed.data(), kUnfingerprintedBytes) &&
             CrcMatches(sealed.data(), kCheckpointBytes + 4)) {
    copy.sequence = static_cast<std::uint32_t>(GetInt(&sealed[kCheckpointBytes]));
  } else {
    return std::nullopt;
  }
  std::memcpy(copy.bytes.data(), sealed.data(), kCheckpointBytes);
  return copy;
}

// The newer of two intact copies; at equal numbers the one at the start.
// Sequence numbers are compared as a serial number, so wrapping is harmless.
std::optional<Copy> Newest(File& file) {
  std::optional<Copy> first = ReadCopy(file, kCopyOffsets[0]);
  std::optional<Copy> second = ReadCopy(file, kCopyOffsets[1]);
  if (!first) return second;
  if (!second) return first;
  return static_cast<std::int32_t>(second->sequence - first->sequence) > 0 ? second : first;
}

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
  assert(c.fingerprint.has_value());
  if (!c.fingerprint) return false;
  const std::optional<Copy> previous = Newest(file);
  const std::uint32_t sequence = previous ? previous->sequence + 1 : 1;
  const Sealed sealed = Seal(EncodeCheckpoint(c), *c.fingerprint, sequence);
  // The copy first: while the start of the file is being rewritten, the
  // copy holds the new checkpoint whole; while the copy is being written,
  // the start still holds the previous one. Each copy is on the disk
  // before the other is touched, so not even a power cut leaves both torn.
  for (std::uint64_t offset : {kCopyOffsets[1], kCopyOffsets[0]}) {
    if (!file.WriteAt(offset, sealed.data(), sealed.size()) || !file.Sync()) return false;
  }
  return true;
}

std::optional<Checkpoint> ReadCheckpoint(File& file) {
  const std::optional<Copy> copy = Newest(file);
  if (!copy) return std::nullopt;
  Checkpoint c = DecodeCheckpoint(copy->bytes);
  c.fingerprint = copy->fingerprint;
  return c;
}

}  // namespace qor
