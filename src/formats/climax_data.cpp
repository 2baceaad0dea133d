#include "formats/climax_data.h"

#include "formats/format_error.h"
#include "kernel/byte_order.h"

namespace {

// Every i16 of the file in order, through `visit(word pointer)`.
template <typename Visit>
void ForEachWord(ClimaxData& d, Visit visit) {
  int16_t* header[6] = {&d.header.time_limit,  &d.header.page_count,        &d.header.piece_count,
                        &d.header.slot_count,  &d.header.replay_page_count, &d.header.piece_record_count};
  for (int16_t* w : header) visit(w);
  for (int32_t s = 0; s < d.header.slot_count; ++s)
    for (int32_t i = 0; i < kClimaxSlotWords; ++i) visit(ClimaxSlotWord(d.slots[s], i));
  for (int32_t r = 0; r < d.header.replay_page_count; ++r)
    for (int32_t i = 0; i < kClimaxReplayWords; ++i) visit(ClimaxReplayWord(d.replay[r], i));
  for (int32_t p = 0; p < d.header.piece_count; ++p)
    for (int32_t i = 0; i < kClimaxPieceWords; ++i) visit(ClimaxPieceWord(d.pieces[p], i));
}

bool InRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

bool CheckCounts(const ClimaxHeader& h, char* error, size_t error_size) {
  struct Count {
    const char* name;
    int32_t value, limit;
  };
  const Count counts[] = {{"page count", h.page_count, ClimaxData::kMaxPages},
                          {"piece count", h.piece_count, ClimaxData::kMaxPieces},
                          {"slot count", h.slot_count, ClimaxData::kMaxSlots},
                          {"replay page count", h.replay_page_count, ClimaxData::kMaxReplayPages}};
  for (const Count& c : counts) {
    if (!InRange(c.value, 1, c.limit)) return FormatRefuse(error, error_size, "%s %d is outside 1-%d", c.name, c.value, c.limit);
  }
  if (h.piece_record_count != h.piece_count) {
    return FormatRefuse(error, error_size, "piece record count %d differs from the piece count %d", h.piece_record_count,
                  h.piece_count);
  }
  return true;
}

bool CheckNumbers(const ClimaxData& d, char* error, size_t error_size) {
  const ClimaxHeader& h = d.header;
  for (int32_t s = 0; s < h.slot_count; ++s) {
    const ClimaxSlotRecord& slot = d.slots[s];
    if (!InRange(slot.correct_piece, 0, h.piece_count - 1))
      return FormatRefuse(error, error_size, "slot %d: piece %d is outside 0-%d", s, slot.correct_piece, h.piece_count - 1);
    if (!InRange(slot.page, 0, h.page_count - 1))
      return FormatRefuse(error, error_size, "slot %d: page %d is outside 0-%d", s, slot.page, h.page_count - 1);
    if (!InRange(slot.bubble, 0, ClimaxData::kBubbles - 1))
      return FormatRefuse(error, error_size, "slot %d: bubble %d is outside 0-7", s, slot.bubble);
  }
  for (int32_t r = 0; r < h.replay_page_count; ++r) {
    if (!InRange(d.replay[r].last_panel, 0, ClimaxReplayPage::kPanels - 1))
      return FormatRefuse(error, error_size, "replay page %d: last panel %d is outside 0-8", r, d.replay[r].last_panel);
  }
  return true;
}

}  // namespace

int16_t* ClimaxSlotWord(ClimaxSlotRecord& s, int32_t i) {
  if (i < 3) return i == 0 ? &s.correct_piece : (i == 1 ? &s.page : &s.mark);
  if (i < 11) return &s.corners[(i - 3) / 2][(i - 3) % 2];
  return i == 11 ? &s.bubble : &s.anchor[i - 12];
}
int16_t* ClimaxReplayWord(ClimaxReplayPage& r, int32_t i) { return i == 0 ? &r.last_panel : &r.panels[i - 1]; }
int16_t* ClimaxPieceWord(ClimaxPieceRecord& p, int32_t i) { return i == 0 ? &p.unused : &p.lock[i - 1]; }

size_t ClimaxData::FileSize() const {
  auto count = [](int16_t n) { return n > 0 ? static_cast<size_t>(n) : size_t{0}; };
  return kHeaderSize + count(header.slot_count) * kSlotSize + count(header.replay_page_count) * kReplaySize +
         count(header.piece_count) * kPieceSize;
}

bool ReadClimaxData(const uint8_t* bytes, size_t size, ClimaxData* out, char* error, size_t error_size) {
  if (out == nullptr) return FormatRefuse(error, error_size, "nowhere to read into");
  *out = ClimaxData{};
  if (bytes == nullptr || size < ClimaxData::kHeaderSize)
    return FormatRefuse(error, error_size, "%zu bytes, shorter than the 12-byte header", bytes != nullptr ? size : 0);
  ClimaxHeader& h = out->header;
  int16_t* header[6] = {&h.time_limit, &h.page_count, &h.piece_count, &h.slot_count, &h.replay_page_count,
                        &h.piece_record_count};
  for (int32_t i = 0; i < 6; ++i) *header[i] = static_cast<int16_t>(ReadLe16(bytes + 2 * i));
  if (!CheckCounts(h, error, error_size)) return false;
  if (out->FileSize() != size)
    return FormatRefuse(error, error_size, "%zu bytes where the counts give %zu", size, out->FileSize());
  const uint8_t* p = bytes;
  ForEachWord(*out, [&](int16_t* w) {
    *w = static_cast<int16_t>(ReadLe16(p));
    p += 2;
  });
  return CheckNumbers(*out, error, error_size);
}

bool CheckClimaxData(const ClimaxData& data, char* error, size_t error_size) {
  return CheckCounts(data.header, error, error_size) && CheckNumbers(data, error, error_size);
}

size_t WriteClimaxData(const ClimaxData& data, uint8_t* out, size_t out_size) {
  if (!CheckCounts(data.header, nullptr, 0)) return 0;
  const size_t size = data.FileSize();
  if (out == nullptr || out_size < size) return 0;
  ClimaxData words = data;
  uint8_t* p = out;
  ForEachWord(words, [&](int16_t* w) {
    WriteLe16(p, static_cast<uint16_t>(*w));
    p += 2;
  });
  return size;
}
