/*
 * Maps channel numbers to slots that each own at most one open file, while console channels go
 * straight to Env. Open() fills a slot and Close() empties it; between BeginGroup() and
 * CommitGroup() a kept file that replaces its name moves from its slot into group_, which then
 * owns it. Write and flush failures stay in the slot until the next successful Open(), so they can
 * be asked about even after the close.
 */
#include "base/channels.h"

namespace qor {

Channels::~Channels() { CloseAll(); }

// Gives nullptr for numbers outside 1 to 90, the console channels and the keyboard, so one null
// test in a caller rejects them all. A slot returned here may still hold no file.
Channels::Slot* Channels::SlotFor(int channel) {
  if (channel < 1 || channel >= kSlots || IsConsole(channel) || channel == kKeyboard)
    return nullptr;
  return &slots_[static_cast<std::size_t>(channel)];
}

const Channels::Slot* Channels::SlotFor(int channel) const {
  return const_cast<Channels*>(this)->SlotFor(channel);
}

bool Channels::Open(int channel, const std::string& name, OpenStatus status,
                    std::string* error) {
  Slot* slot = SlotFor(channel);
  if (slot == nullptr) {
    if (error) *error = "not a file channel";
    return false;
  }
  // Comes before the new open, so that reopening a name on the same channel finishes the earlier
  // file first; inside a group, a replacing file joins the waiting ones.
  Close(channel, true);
  std::string reason;
  slot->file = env_.Open(name, status, &reason);
  if (!slot->file) {
    if (error) *error = reason;
    return false;
  }
  slot->name = name;
  slot->linesRead = 0;
  slot->failed = false;
  slot->failureShown = false;
  return true;
}

bool Channels::Close(int channel, bool keep) {
  Slot* slot = SlotFor(channel);
  if (slot == nullptr || !slot->file) return true;
  bool ok = true;
  if (keep && grouping_ && slot->file->Replaces()) {
    ok = slot->file->Prepare();
    if (ok) {
      // Ownership passes to the group, which leaves the slot free for another Open() before the
      // commit.
      group_.push_back({std::move(slot->file), slot->name});
    } else {
      slot->file->Discard();
    }
  } else if (keep) {
    ok = slot->file->Close();
  } else if (!slot->file->Discard()) {
    // Discard() refused, so the file is closed and then removed by name; the slot's name must last
    // until here.
    slot->file->Close();
    env_.Delete(slot->name);
  }
  slot->file.reset();
  slot->name.clear();
  return ok;
}

void Channels::DiscardReplacements() {
  AbandonGroup();
  for (int c = 1; c < kSlots; ++c) {
    if (Replaces(c)) Close(c, false);
  }
}

void Channels::BeginGroup() {
  AbandonGroup();
  grouping_ = true;
}

// Names are taken in closing order up to the first refusal. With three waiting files and the third
// refusing, named ends at 2, group_[2] gives *failedName, and all three are discarded.
bool Channels::CommitGroup(std::string* failedName) {
  grouping_ = false;
  std::size_t named = 0;
  while (named < group_.size() && group_[named].file->TakeName()) ++named;
  if (named < group_.size()) {
    if (failedName) *failedName = group_[named].name;
    AbandonGroup();  // puts back those already named
    return false;
  }
  // Every file has its name: the old ones go, then the files are closed.
  for (Waiting& w : group_) w.file->DropOldFile();
  bool ok = true;
  // Close() stands left of && so that it runs for every file, even after one has failed.
  for (Waiting& w : group_) ok = w.file->Close() && ok;
  group_.clear();
  return ok;
}

void Channels::AbandonGroup() {
  grouping_ = false;
  // The last named first, so every old file is back as it was.
  for (auto w = group_.rbegin(); w != group_.rend(); ++w) w->file->Discard();
  group_.clear();
}

std::vector<std::string> Channels::GroupNames() const {
  std::vector<std::string> names;
  for (const Waiting& w : group_) names.push_back(w.name);
  return names;
}

bool Channels::Replaces(int channel) const {
  const Slot* slot = SlotFor(channel);
  return slot != nullptr && slot->file != nullptr && slot->file->Replaces();
}

void Channels::CloseAll() {
  // Ends grouping first; otherwise the closes below would add files to a group that nobody
  // commits.
  AbandonGroup();
  for (int c = 1; c < kSlots; ++c) Close(c, true);
  env_.FlushOutput();
}

bool Channels::IsOpen(int channel) const {
  const Slot* slot = SlotFor(channel);
  return slot != nullptr && slot->file != nullptr;
}

const std::string& Channels::Name(int channel) const {
  static const std::string kNone;
  const Slot* slot = SlotFor(channel);
  return slot == nullptr ? kNone : slot->name;
}

File* Channels::GetFile(int channel) {
  Slot* slot = SlotFor(channel);
  return slot == nullptr ? nullptr : slot->file.get();
}

bool Channels::Write(int channel, const Records& records) {
  if (IsConsole(channel)) {
    // The carriage-control column is not shown; an open last record keeps
    // the cursor on its line.
    for (std::size_t i = 0; i < records.lines.size(); ++i) {
      const std::string& line = records.lines[i];
      // A record of one character or none prints as an empty line. Records " A" and " B" with open
      // set give A, a newline and B.
      if (line.size() > 1) env_.WriteOutput(std::string_view(line).substr(1));
      if (!(records.open && i + 1 == records.lines.size())) env_.WriteOutput("\n");
    }
    return true;
  }
  Slot* slot = SlotFor(channel);
  if (slot == nullptr || !slot->file) return false;
  bool ok = true;
  for (const std::string& line : records.lines) {
    ok = slot->file->Write(line) && ok;
    ok = slot->file->Write("\n") && ok;
  }
  if (!ok) slot->failed = true;
  return ok;
}

bool Channels::Failed(int channel) const {
  const Slot* slot = SlotFor(channel);
  return slot != nullptr && slot->failed;
}

bool Channels::NewFailure(int channel) {
  Slot* slot = SlotFor(channel);
  if (slot == nullptr || !slot->failed || slot->failureShown) return false;
  slot->failureShown = true;
  return true;
}

bool Channels::ReadLine(int channel, std::string* line) {
  if (channel == kKeyboard || channel == kDefaultConsole) {
    env_.FlushOutput();
    if (!env_.ReadInputLine(line)) return false;
    ++inputLinesRead_;
    return true;
  }
  Slot* slot = SlotFor(channel);
  if (slot == nullptr || !slot->file || !slot->file->ReadLine(line)) return false;
  ++slot->linesRead;
  return true;
}

std::int32_t Channels::LinesRead(int channel) const {
  if (channel == kKeyboard || channel == kDefaultConsole) return inputLinesRead_;
  const Slot* slot = SlotFor(channel);
  return slot == nullptr ? 0 : slot->linesRead;
}

bool Channels::Rewind(int channel) {
  Slot* slot = SlotFor(channel);
  if (slot == nullptr || !slot->file || !slot->file->Rewind()) return false;
  slot->linesRead = 0;
  return true;
}

bool Channels::Flush(int channel) {
  if (IsConsole(channel)) {
    env_.FlushOutput();
    return true;
  }
  Slot* slot = SlotFor(channel);
  if (slot == nullptr || !slot->file) return false;
  // The flag outlasts a flush that succeeds: after a failed write this returns false until the
  // channel is opened again.
  if (!slot->file->Flush()) slot->failed = true;
  return !slot->failed;
}

}  // namespace qor
