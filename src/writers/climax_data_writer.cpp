#include "writers/climax_data_writer.h"

#include <cerrno>
#include <cstdlib>

#include "writers/description_text.h"

namespace {

bool I16Word(const std::string& word, int16_t* out) {
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || errno != 0 || value < INT16_MIN || value > INT16_MAX) return false;
  *out = static_cast<int16_t>(value);
  return true;
}

// A record's words (the format's file order) as pointers.
template <typename Record, int32_t kCount>
struct Words {
  int16_t* f[kCount];
  Words(Record& record, int16_t* (*word)(Record&, int32_t)) {
    for (int32_t i = 0; i < kCount; ++i) f[i] = word(record, i);
  }
};
using SlotWords = Words<ClimaxSlotRecord, kClimaxSlotWords>;
using ReplayWords = Words<ClimaxReplayPage, kClimaxReplayWords>;
using PieceWords = Words<ClimaxPieceRecord, kClimaxPieceWords>;

// The words after the keyword into `fields`, exactly `count` of them.
bool Fields(const std::vector<std::string>& words, int32_t count, int16_t* const* fields) {
  if (static_cast<int32_t>(words.size()) != count + 1) return false;
  for (int32_t i = 0; i < count; ++i) {
    if (!I16Word(words[i + 1], fields[i])) return false;
  }
  return true;
}

void Line(std::string* out, const char* keyword, const int16_t* const* fields, int32_t count) {
  *out += keyword;
  for (int32_t i = 0; i < count; ++i) {
    *out += ' ';
    *out += std::to_string(*fields[i]);
  }
  *out += "\n";
}

}  // namespace

bool ClimaxDataFromText(const std::string& text, ClimaxData* out, std::string* error) {
  ClimaxData data;
  ClimaxHeader& h = data.header;
  bool has_time = false, has_pages = false;
  DescriptionLines lines(text);
  std::vector<std::string> words;
  while (lines.Next(&words)) {
    const std::string& key = words[0];
    bool ok = true;
    if (key == "time" || key == "pages") {
      int16_t* field = key == "time" ? &h.time_limit : &h.page_count;
      ok = Fields(words, 1, &field);
      (key == "time" ? has_time : has_pages) = true;
    } else if (key == "slot") {
      if (h.slot_count == ClimaxData::kMaxSlots) return lines.Fail(error, "more than 14 slots");
      ok = Fields(words, kClimaxSlotWords, SlotWords(data.slots[h.slot_count++], ClimaxSlotWord).f);
    } else if (key == "replay") {
      if (h.replay_page_count == ClimaxData::kMaxReplayPages) return lines.Fail(error, "more than 20 replay pages");
      ok = Fields(words, kClimaxReplayWords, ReplayWords(data.replay[h.replay_page_count++], ClimaxReplayWord).f);
    } else if (key == "piece") {
      if (h.piece_count == ClimaxData::kMaxPieces) return lines.Fail(error, "more than 14 pieces");
      ok = Fields(words, kClimaxPieceWords, PieceWords(data.pieces[h.piece_count++], ClimaxPieceWord).f);
    } else {
      return lines.Fail(error, "unknown statement \"" + key + "\"");
    }
    if (!ok) return lines.Fail(error, "\"" + key + "\" needs its numbers, each a 16-bit signed decimal");
  }
  if (!has_time || !has_pages) {
    if (error != nullptr) *error = "the description needs a \"time\" and a \"pages\" line";
    return false;
  }
  h.piece_record_count = h.piece_count;
  char reason[160] = {};
  if (!CheckClimaxData(data, reason, sizeof(reason))) {
    if (error != nullptr) *error = reason;
    return false;
  }
  *out = data;
  return true;
}

std::string ClimaxDataToText(const ClimaxData& data) {
  ClimaxData d = data;
  std::string out = "# closing-argument comic data (q7tool climax build reads this)\n";
  out += "time " + std::to_string(d.header.time_limit) + "\n";
  out += "pages " + std::to_string(d.header.page_count) + "\n";
  for (int32_t s = 0; s < d.header.slot_count && s < ClimaxData::kMaxSlots; ++s)
    Line(&out, "slot", SlotWords(d.slots[s], ClimaxSlotWord).f, kClimaxSlotWords);
  for (int32_t r = 0; r < d.header.replay_page_count && r < ClimaxData::kMaxReplayPages; ++r)
    Line(&out, "replay", ReplayWords(d.replay[r], ClimaxReplayWord).f, kClimaxReplayWords);
  for (int32_t p = 0; p < d.header.piece_count && p < ClimaxData::kMaxPieces; ++p)
    Line(&out, "piece", PieceWords(d.pieces[p], ClimaxPieceWord).f, kClimaxPieceWords);
  return out;
}

bool ClimaxBuildFromText(const std::string& text, std::vector<uint8_t>* out, std::string* error) {
  ClimaxData data;
  if (!ClimaxDataFromText(text, &data, error)) return false;
  out->assign(data.FileSize(), 0);
  return WriteClimaxData(data, out->data(), out->size()) == out->size();
}
