// The crash-safe checkpoint of the recovery file: a write cut off at any
// byte leaves the previous checkpoint or the new one, never a mix, and a
// file without an intact copy holds none.
#include "optimise/recovery_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "interpreter/env.h"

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

Checkpoint Sample(int n) {
  Checkpoint c;
  c.dataPointCount = 1000000 * n;
  c.bestNpv = 100.5f * static_cast<float>(n);
  for (int k = 0; k < kCheckpointCandidates; ++k) {
    c.bestPosition[k] = (k + n) % 7 + 1;
    c.position[k] = (3 * k + n) % 5 + 1;
  }
  return c;
}

bool Same(const Checkpoint& a, const Checkpoint& b) {
  return EncodeCheckpoint(a) == EncodeCheckpoint(b);
}

TEST(RecoveryFile, StartOfTheFileKeepsTheCheckpointLayout) {
  TornFile f("");
  ASSERT_TRUE(WriteCheckpoint(f, Sample(1)));
  ASSERT_TRUE(WriteCheckpoint(f, Sample(2)));
  const auto layout = EncodeCheckpoint(Sample(2));
  EXPECT_EQ(f.bytes().substr(0, kCheckpointBytes), std::string(layout.begin(), layout.end()));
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
  const long total = 2 * (kCheckpointBytes + 8);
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
  for (long budget = 0; budget < kCheckpointBytes + 8; ++budget) {
    TornFile f("", budget);
    WriteCheckpoint(f, Sample(1));
    EXPECT_FALSE(ReadCheckpoint(f).has_value()) << budget;
  }
}

TEST(RecoveryFile, UnsealedOrForeignBytesHoldNoCheckpoint) {
  const auto layout = EncodeCheckpoint(Sample(4));
  for (const std::string& content :
       {std::string(), std::string(100, '\0'), std::string(416, '\0'),
        std::string(layout.begin(), layout.end()), std::string(416, '\xFF')}) {
    TornFile f(content);
    EXPECT_FALSE(ReadCheckpoint(f).has_value()) << content.size();
  }
}

TEST(RecoveryFile, DamagedStartFallsBackToTheCopy) {
  TornFile f("");
  ASSERT_TRUE(WriteCheckpoint(f, Sample(1)));
  ASSERT_TRUE(WriteCheckpoint(f, Sample(2)));
  std::string bytes = f.bytes();
  bytes[10] = static_cast<char>(bytes[10] ^ 1);
  TornFile damaged(bytes);
  const std::optional<Checkpoint> c = ReadCheckpoint(damaged);
  ASSERT_TRUE(c.has_value());
  EXPECT_TRUE(Same(*c, Sample(2)));
}

}  // namespace
}  // namespace qor
