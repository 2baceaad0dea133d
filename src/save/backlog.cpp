#include "save/backlog.h"

#include <cstring>

#include "kernel/byte_order.h"
#include "kernel/log.h"
#include "save/save_data.h"
#include "tables/character_tables.h"

static_assert(sizeof(BacklogRing::buffer) == 2 * kBacklogWords);

namespace {

constexpr uint32_t kMask = kBacklogWords - 1;
enum HeaderWord { kWrite = 0, kOldest = 1, kUsed = 2 };
// Head words of a record: voice length, speaker, portrait; then the voice, the
// text and its 0 word.
constexpr uint32_t kHeadWords = 3;

uint16_t Word(const BacklogRing& ring, uint32_t i) {
  i &= kMask;
  return ReadLe16(ring.buffer + 2 * i);
}

void SetWord(BacklogRing* ring, uint32_t i, uint16_t value) {
  i &= kMask;
  WriteLe16(ring->buffer + 2 * i, value);
}

BacklogFault HeaderFault(const BacklogRing& ring) {
  const uint32_t* h = ring.header;
  if (h[kWrite] > kMask || h[kOldest] > kMask || h[kUsed] > kBacklogWords) return BacklogFault::kHeaderOutside;
  if (((h[kOldest] + h[kUsed]) & kMask) != h[kWrite]) return BacklogFault::kHeaderMismatch;
  return BacklogFault::kNone;
}

// Steps over the records from the oldest, spending one of the words in use per
// word; whatever the header says, it never leaves the ring or runs longer than
// the ring's words.
class RecordWalk {
 public:
  explicit RecordWalk(const BacklogRing& ring)
      : ring_(ring),
        position_(ring.header[kOldest] & kMask),
        budget_(ring.header[kUsed] < kBacklogWords ? ring.header[kUsed] : kBacklogWords) {}

  // Steps over one whole record, whose first word is `*start`; false (and the
  // walk ends) at the end of the words in use, or when they end inside a
  // record, which `fault` (when given) then names.
  bool Next(uint32_t* start, BacklogFault* fault = nullptr) {
    if (budget_ == 0) return false;
    *start = position_;
    const uint32_t fixed = kHeadWords + (Word(ring_, position_) + 1u) / 2u;
    if (budget_ <= fixed) {  // no room for the 0 word
      if (fault != nullptr)
        *fault = budget_ <= kHeadWords ? BacklogFault::kRecordCut : BacklogFault::kVoiceTooLong;
      return _End();
    }
    position_ = (position_ + fixed) & kMask;
    budget_ -= fixed;
    while (budget_ > 0) {
      const uint16_t unit = Word(ring_, position_);
      position_ = (position_ + 1) & kMask;
      --budget_;
      if (unit == 0) return true;
    }
    if (fault != nullptr) *fault = BacklogFault::kNoTextEnd;
    return false;
  }
  uint32_t GetPosition() const { return position_; }
  uint32_t GetBudget() const { return budget_; }

 private:
  bool _End() {
    budget_ = 0;
    return false;
  }

  const BacklogRing& ring_;
  uint32_t position_;
  uint32_t budget_;
};

// The first word of record n; false when there is no record n.
bool FindRecord(const BacklogRing& ring, int32_t n, uint32_t* start) {
  if (n < 0) return false;
  RecordWalk walk(ring);
  for (int32_t i = 0;; ++i) {
    if (!walk.Next(start)) return false;
    if (i == n) return true;
  }
}

// Drops the oldest record; a record cut off by the words in use empties the ring.
void DropOldest(BacklogRing* ring) {
  RecordWalk walk(*ring);
  uint32_t start = 0;
  if (walk.Next(&start)) {
    ring->header[kOldest] = walk.GetPosition();
    ring->header[kUsed] = walk.GetBudget();
  } else {
    ring->header[kOldest] = ring->header[kWrite];
    ring->header[kUsed] = 0;
  }
}

// Units before the terminator, counting no further than `limit`.
template <typename Char>
uint32_t BoundedLength(const Char* text, uint32_t limit) {
  uint32_t length = 0;
  while (length < limit && text[length] != 0) ++length;
  return length;
}

BacklogRing* LiveRing(int32_t line) {
  SaveData* data = SaveData::GetInstance();
  if (data == nullptr || line < 0 || line >= kBacklogLineCount) return nullptr;
  return &data->live.backlog[line];
}

}  // namespace

bool BacklogAppend(BacklogRing* ring, uint16_t speaker, const char16_t* text, const char* voice,
                   uint16_t portrait) {
  if (ring == nullptr || text == nullptr) return false;
  // Anything longer than the ring cannot be kept: the scans stop past it.
  const uint32_t t = BoundedLength(text, kBacklogWords + 1);
  const uint32_t v = voice != nullptr ? BoundedLength(voice, 2 * kBacklogWords + 1) : 0;
  const uint32_t w = (v + 1) / 2;
  const uint32_t need = kHeadWords + w + t + 1;
  if (need > kBacklogWords) return false;
  // A damaged ring (a loaded image the check let through) starts afresh rather
  // than mixing new records into broken ones.
  if (!BacklogIsValid(*ring)) BacklogClear(ring);
  while (ring->header[kUsed] + need > kBacklogWords) DropOldest(ring);

  uint32_t position = ring->header[kWrite];
  auto put = [&](uint16_t word) {
    SetWord(ring, position, word);
    position = (position + 1) & kMask;
  };
  put(static_cast<uint16_t>(v));
  put(speaker);
  put(portrait);
  for (uint32_t k = 0; k < w; ++k) {
    const uint8_t high = static_cast<uint8_t>(voice[2 * k]);
    const uint8_t low = 2 * k + 1 < v ? static_cast<uint8_t>(voice[2 * k + 1]) : 0;
    put(static_cast<uint16_t>(high << 8 | low));
  }
  for (uint32_t i = 0; i < t; ++i) put(static_cast<uint16_t>(text[i]));
  put(0);
  ring->header[kWrite] = position;
  ring->header[kUsed] += need;
  return true;
}

void BacklogClear(BacklogRing* ring) {
  if (ring != nullptr) std::memset(ring, 0, sizeof(*ring));
}

int32_t BacklogCount(const BacklogRing& ring) {
  RecordWalk walk(ring);
  uint32_t start = 0;
  int32_t count = 0;
  while (walk.Next(&start)) ++count;
  return count;
}

bool BacklogRecord(const BacklogRing& ring, int32_t n, BacklogRecordHead* head) {
  uint32_t start = 0;
  if (head == nullptr || !FindRecord(ring, n, &start)) return false;
  head->voice_length = Word(ring, start);
  head->speaker = Word(ring, start + 1);
  head->portrait = Word(ring, start + 2);
  return true;
}

int32_t BacklogCopyVoice(const BacklogRing& ring, int32_t n, char* buffer, uint32_t size) {
  uint32_t start = 0;
  if (buffer == nullptr || size == 0 || !FindRecord(ring, n, &start)) return 0;
  const uint32_t v = Word(ring, start);
  const uint32_t count = v < size - 1 ? v : size - 1;
  for (uint32_t k = 0; k < count; ++k) {
    const uint16_t word = Word(ring, start + kHeadWords + k / 2);
    buffer[k] = static_cast<char>(k % 2 == 0 ? word >> 8 : word & 0xFF);
  }
  buffer[count] = '\0';
  return static_cast<int32_t>(count);
}

int32_t BacklogCopyText(const BacklogRing& ring, int32_t n, char16_t* buffer, uint32_t size) {
  uint32_t start = 0;
  if (buffer == nullptr || size == 0 || !FindRecord(ring, n, &start)) return 0;
  // The record was walked whole, so its 0 word comes before the words in use end.
  uint32_t position = start + kHeadWords + (Word(ring, start) + 1u) / 2u;
  uint32_t count = 0;
  while (count < size - 1) {
    const uint16_t unit = Word(ring, position++);
    if (unit == 0) break;
    buffer[count++] = unit;
  }
  buffer[count] = 0;
  return static_cast<int32_t>(count);
}

BacklogCheck CheckBacklogRing(const BacklogRing& ring) {
  BacklogCheck check;
  check.fault = HeaderFault(ring);
  if (check.fault != BacklogFault::kNone) return check;
  RecordWalk walk(ring);
  uint32_t start = 0;
  for (; walk.GetBudget() > 0; ++check.record) {
    if (!walk.Next(&start, &check.fault)) return check;
  }
  return check;
}

bool BacklogIsValid(const BacklogRing& ring) { return CheckBacklogRing(ring).fault == BacklogFault::kNone; }

std::mutex& GetBacklogLock() {
  static std::mutex lock;
  return lock;
}

bool AddBacklogMessage(int32_t line, const char* speaker_label, const char16_t* text, const char* voice,
                       uint16_t portrait) {
  // Looked up before the lock: the tables are the resident data's, not the ring's.
  const uint16_t speaker = PersonTable::GetSaveNo(PersonTable::FindRow(speaker_label));
  std::lock_guard<std::mutex> hold(GetBacklogLock());
  BacklogRing* ring = LiveRing(line);
  if (ring == nullptr || text == nullptr) return false;
  if (!BacklogAppend(ring, speaker, text, voice, portrait)) {
    KtLog(KtLogLevel::kWarning, "backlog: a line of %s is longer than the backlog and is not kept",
          speaker_label != nullptr ? speaker_label : "(no speaker)");
    return false;
  }
  return true;
}

int32_t GetBacklogCount(int32_t line) {
  std::lock_guard<std::mutex> hold(GetBacklogLock());
  const BacklogRing* ring = LiveRing(line);
  return ring != nullptr ? BacklogCount(*ring) : 0;
}

namespace {

BacklogRecordHead RecordHead(int32_t line, int32_t n) {
  BacklogRecordHead head;
  std::lock_guard<std::mutex> hold(GetBacklogLock());
  if (const BacklogRing* ring = LiveRing(line)) BacklogRecord(*ring, n, &head);
  return head;
}

}  // namespace

const char* GetBacklogSpeakerLabel(int32_t line, int32_t n) {
  BacklogRecordHead head;
  {
    std::lock_guard<std::mutex> hold(GetBacklogLock());
    const BacklogRing* ring = LiveRing(line);
    if (ring == nullptr || !BacklogRecord(*ring, n, &head)) return nullptr;
  }
  for (DataTableRow row = PersonTable::FirstRow(); row.IsValid(); row.Next()) {
    if (PersonTable::GetSaveNo(row) == head.speaker) return PersonTable::GetLabel(row);
  }
  return nullptr;
}

uint16_t GetBacklogPortrait(int32_t line, int32_t n) { return RecordHead(line, n).portrait; }

uint16_t GetBacklogVoiceLength(int32_t line, int32_t n) { return RecordHead(line, n).voice_length; }

int32_t GetBacklogVoice(int32_t line, char* buffer, uint32_t size, int32_t n) {
  std::lock_guard<std::mutex> hold(GetBacklogLock());
  const BacklogRing* ring = LiveRing(line);
  return ring != nullptr ? BacklogCopyVoice(*ring, n, buffer, size) : 0;
}

int32_t GetBacklogText(int32_t line, char16_t* buffer, uint32_t size, int32_t n) {
  std::lock_guard<std::mutex> hold(GetBacklogLock());
  const BacklogRing* ring = LiveRing(line);
  return ring != nullptr ? BacklogCopyText(*ring, n, buffer, size) : 0;
}

void ClearBacklog(int32_t line) {
  std::lock_guard<std::mutex> hold(GetBacklogLock());
  BacklogClear(LiveRing(line));
}
