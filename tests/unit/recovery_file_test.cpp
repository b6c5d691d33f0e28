// The crash-safe checkpoint of the recovery file: a write cut off at any
// byte leaves the previous checkpoint or the new one, never a mix, and a
// file without an intact copy holds none. Each checkpoint carries the
// fingerprint of its problem, and only a checkpoint of the problem in hand
// is resumed.
#include "optimise/recovery_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <optional>
#include <string>

#include "base/channels.h"
#include "base/env.h"
#include "optimise/checkpoint_fingerprint.h"
#include "optimise/enumeration.h"
#include "optimiser_fixture.h"

namespace qor {
namespace {

// A file in a string whose writes stop after a budget of bytes, as a kill
// or a power cut in the middle of a write leaves it; the byte where it
// stopped is garbage. The bytes of one write land front to back, or back to
// front (the system need not keep the order within a write).
class TornFile : public File {
 public:
  explicit TornFile(std::string bytes, long budget = -1, bool backwards = false)
      : bytes_(std::move(bytes)), budget_(budget), backwards_(backwards) {}
  const std::string& bytes() const { return bytes_; }

  bool ReadLine(std::string*) override { return false; }
  bool Write(std::string_view) override { return false; }
  bool ReadAt(std::uint64_t offset, void* data, std::size_t size) override {
    if (offset + size > bytes_.size()) return false;
    std::memcpy(data, bytes_.data() + offset, size);
    return true;
  }
  bool WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
    if (bytes_.size() < offset + size) bytes_.resize(offset + size, '\0');
    const char* p = static_cast<const char*>(data);
    for (std::size_t j = 0; j < size; ++j) {
      const std::size_t i = backwards_ ? size - 1 - j : j;
      if (budget_ == 0) {
        bytes_[offset + i] = static_cast<char>(bytes_[offset + i] ^ 0x5A);
        budget_ = -2;  // dead: nothing more is written
      }
      if (budget_ == -2) return false;
      bytes_[offset + i] = p[i];
      if (budget_ > 0) --budget_;
    }
    return true;
  }
  bool Rewind() override { return true; }
  bool Flush() override { return budget_ != -2; }
  bool Close() override { return true; }

 private:
  std::string bytes_;
  long budget_;  // bytes still written; -1 without limit
  bool backwards_;
};

// The bytes of one sealed copy: the checkpoint, its fingerprint, the
// sequence number and the CRC.
constexpr long kSealedBytes = kCheckpointBytes + 16 + 8;

Checkpoint Sample(int n) {
  Checkpoint c;
  c.dataPointCount = 1000000 * n;
  c.bestNpv = 100.5f * static_cast<float>(n);
  for (int k = 0; k < kCheckpointCandidates; ++k) {
    c.bestPosition[k] = (k + n) % 7 + 1;
    c.position[k] = (3 * k + n) % 5 + 1;
  }
  CheckpointFingerprint f;
  for (int i = 0; i < 16; ++i) f[i] = static_cast<unsigned char>(17 * n + 31 * i);
  c.fingerprint = f;
  return c;
}

bool Same(const Checkpoint& a, const Checkpoint& b) {
  return EncodeCheckpoint(a) == EncodeCheckpoint(b) && a.fingerprint == b.fingerprint;
}

void PutLittleEndian(std::string* bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<char>(value >> (8 * i));
}

// A file as builds before the fingerprint left it: the 168 bytes at 0 and
// at 240, each sealed by its sequence number and the CRC-32 of the 168
// bytes and that number.
std::string Unfingerprinted(const Checkpoint& c, std::uint32_t sequence) {
  std::string file(416, '\0');
  const auto layout = EncodeCheckpoint(c);
  for (std::size_t at : {0u, 240u}) {
    std::memcpy(&file[at], layout.data(), layout.size());
    PutLittleEndian(&file, at + 168, sequence);
    const auto* p = reinterpret_cast<const Bytef*>(&file[at]);
    PutLittleEndian(&file, at + 172, static_cast<std::uint32_t>(crc32(0L, p, 172)));
  }
  return file;
}

TEST(RecoveryFile, StartOfTheFileKeepsTheCheckpointLayout) {
  TornFile f("");
  ASSERT_TRUE(WriteCheckpoint(f, Sample(1)));
  ASSERT_TRUE(WriteCheckpoint(f, Sample(2)));
  const auto layout = EncodeCheckpoint(Sample(2));
  EXPECT_EQ(f.bytes().substr(0, kCheckpointBytes), std::string(layout.begin(), layout.end()));
  // The fingerprint follows the 168 bytes, in each copy.
  const CheckpointFingerprint fingerprint = *Sample(2).fingerprint;
  const std::string shown(fingerprint.begin(), fingerprint.end());
  EXPECT_EQ(f.bytes().substr(168, 16), shown);
  EXPECT_EQ(f.bytes().substr(240 + 168, 16), shown);
  EXPECT_EQ(f.bytes().size(), static_cast<std::size_t>(240 + kSealedBytes));
  const std::optional<Checkpoint> back = ReadCheckpoint(f);
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(Same(*back, Sample(2)));
}

TEST(RecoveryFile, WriteCutOffAnywhereLeavesThePreviousOrTheNew) {
  TornFile whole("");
  ASSERT_TRUE(WriteCheckpoint(whole, Sample(1)));
  ASSERT_TRUE(WriteCheckpoint(whole, Sample(2)));
  const std::string before = whole.bytes();
  TornFile after(before);
  ASSERT_TRUE(WriteCheckpoint(after, Sample(3)));
  const long total = 2 * kSealedBytes;
  for (bool backwards : {false, true}) {
    int previous = 0, next = 0;
    for (long budget = 0; budget <= total; ++budget) {
      TornFile f(before, budget, backwards);
      WriteCheckpoint(f, Sample(3));
      const std::optional<Checkpoint> c = ReadCheckpoint(f);
      ASSERT_TRUE(c.has_value()) << "cut after " << budget << " bytes";
      if (Same(*c, Sample(2))) {
        ++previous;
      } else {
        EXPECT_TRUE(Same(*c, Sample(3))) << "a mix after " << budget << " bytes";
        ++next;
      }
    }
    EXPECT_GT(previous, 0);
    EXPECT_GT(next, 0);
  }
}

TEST(RecoveryFile, FirstWriteCutOffLeavesNone) {
  for (long budget = 0; budget < kSealedBytes; ++budget) {
    TornFile f("", budget);
    WriteCheckpoint(f, Sample(1));
    EXPECT_FALSE(ReadCheckpoint(f).has_value()) << budget;
  }
}

TEST(RecoveryFile, UnsealedOrForeignBytesHoldNoCheckpoint) {
  const auto layout = EncodeCheckpoint(Sample(4));
  for (const std::string& content :
       {std::string(), std::string(100, '\0'), std::string(432, '\0'),
        std::string(layout.begin(), layout.end()), std::string(432, '\xFF')}) {
    TornFile f(content);
    EXPECT_FALSE(ReadCheckpoint(f).has_value()) << content.size();
  }
}

TEST(RecoveryFile, DamagedStartFallsBackToTheCopy) {
  TornFile f("");
  ASSERT_TRUE(WriteCheckpoint(f, Sample(1)));
  ASSERT_TRUE(WriteCheckpoint(f, Sample(2)));
  // A byte of the checkpoint, of its fingerprint, of the sequence number.
  for (int at : {10, 168, 183, 184}) {
    std::string bytes = f.bytes();
    bytes[at] = static_cast<char>(bytes[at] ^ 1);
    TornFile damaged(bytes);
    const std::optional<Checkpoint> c = ReadCheckpoint(damaged);
    ASSERT_TRUE(c.has_value()) << at;
    EXPECT_TRUE(Same(*c, Sample(2))) << at;
  }
}

TEST(RecoveryFile, UnfingerprintedCheckpointReadsWithoutFingerprint) {
  Checkpoint old = Sample(4);
  old.fingerprint.reset();
  TornFile f(Unfingerprinted(old, 9));
  const std::optional<Checkpoint> c = ReadCheckpoint(f);
  ASSERT_TRUE(c.has_value());
  EXPECT_TRUE(Same(*c, old));
  EXPECT_FALSE(c->fingerprint.has_value());
}

// The first write of this build over a file of an earlier one: cut off
// anywhere, it leaves the old checkpoint (still without a fingerprint) or
// the new one, and its sequence number follows the old one's, so the new
// copy wins over the old one beside it.
TEST(RecoveryFile, WriteOverAnUnfingerprintedFileCutOffAnywhere) {
  Checkpoint old = Sample(2);
  old.fingerprint.reset();
  const std::string before = Unfingerprinted(old, 0x7FFFFFF0u);
  for (bool backwards : {false, true}) {
    int previous = 0, next = 0;
    for (long budget = 0; budget <= 2 * kSealedBytes; ++budget) {
      TornFile f(before, budget, backwards);
      WriteCheckpoint(f, Sample(3));
      const std::optional<Checkpoint> c = ReadCheckpoint(f);
      ASSERT_TRUE(c.has_value()) << "cut after " << budget << " bytes";
      if (Same(*c, old)) {
        ++previous;
      } else {
        EXPECT_TRUE(Same(*c, Sample(3))) << "a mix after " << budget << " bytes";
        ++next;
      }
    }
    EXPECT_GT(previous, 0);
    EXPECT_GT(next, 0);
  }
}

// Whether EnumerateSelections resumes from what the file holds. The
// candidates' best is (3,2), worth 32; the stored checkpoint has already
// passed every combination with it, and names (1,2), worth 3, as its best.
// It fits these wheels and budgets, so only its fingerprint tells whether
// it was made for them.
class RecoveryFileResume : public OptimiserFixture {
 protected:
  void SetUp() override {
    OptimiserFixture::SetUp();
    SetCandidates({{1, 2, 30}, {1, 2}}, {{{1}, {2}, {5}}, {{1}, {3}}}, {10});
    s->optimiser.combinationCount = 6.0f;
    s->optimiser.methodState = 3;
    s->optimiser.recoveryMode = 1;
    stored.dataPointCount = 5;
    stored.bestNpv = 3.0f;
    stored.bestPosition[0] = 1;
    stored.bestPosition[1] = 2;
    stored.position[0] = 1;
    stored.position[1] = 1;
  }
  CheckpointFingerprint Fingerprint() const {
    return SearchFingerprint(s->optimiser, 1, s->problem.directory);
  }
  void Resume(const std::string& file) {
    env.SetFile("RCV.$$$", file);
    ASSERT_TRUE(s->channels.Open(kRecoveryChannel, "RCV.$$$", OpenStatus::kReuse));
    env.ClearOutput();
    s->problem.solution.selectedAlternative.Fill(0);
    EnumerateSelections(*s);
  }
  std::string Written(const Checkpoint& c) {
    TornFile f("");
    EXPECT_TRUE(WriteCheckpoint(f, c));
    return f.bytes();
  }
  static constexpr const char* kOtherData =
      "*** RECOVERY CHECKPOINT BELONGS TO OTHER DATA: ENUMERATION STARTS FROM THE BEGINNING ***\n";
  Checkpoint stored;
};

TEST_F(RecoveryFileResume, CheckpointOfThisProblemIsResumed) {
  stored.fingerprint = Fingerprint();
  Resume(Written(stored));
  EXPECT_TRUE(Shows("RECOVERY FROM DATA POINT =          5"));
  EXPECT_FALSE(Shows(kOtherData));
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));  // the stored best stands
  EXPECT_TRUE(Shows("DATA POINTS CHECKED =           6 OUT OF              6."));
}

TEST_F(RecoveryFileResume, CheckpointOfOtherDataIsSetAside) {
  std::vector<std::pair<const char*, std::string>> files;
  // Made on the same candidates with a budget of 9 instead of 10.
  s->optimiser.slack(1) = 9.0f;
  stored.fingerprint = Fingerprint();
  s->optimiser.slack(1) = 10.0f;
  files.emplace_back("other budget", Written(stored));
  // Written before checkpoints carried a fingerprint.
  files.emplace_back("no fingerprint", Unfingerprinted(stored, 3));
  for (const auto& [what, file] : files) {
    Resume(file);
    EXPECT_TRUE(Shows(kOtherData)) << what;
    EXPECT_FALSE(Shows("RECOVERY FROM DATA POINT")) << what;
    EXPECT_FALSE(Shows("NO VALID RECOVERY CHECKPOINT")) << what;
    EXPECT_EQ(Selected(), (std::vector<int>{3, 2})) << what;
    EXPECT_TRUE(Shows("DATA POINTS CHECKED =           6 OUT OF              6.")) << what;
  }
}

}  // namespace
}  // namespace qor
