#include "formats/acb_cue_expansion.h"

#include <cstring>

#include "formats/acb_settings_bridge.h"
#include "formats/cri_error.h"
#include "kernel/byte_order.h"

namespace {

constexpr int32_t kMaxNesting = 32;    // synths inside synths; cyclic data stops here
constexpr int32_t kStepBudget = 4096;  // elements one cue start may expand (branching data stops here)
constexpr uint32_t kOldCommandVersion = 0x01220400;
constexpr int32_t kOwnEvents = -2;  // a track plays its own event command list

// What a path through the cue data has gathered so far: the parameters of the
// command lists on the way and the AISACs of the sounds it passed.
struct Chain {
  float volume = 1.0f;
  float pitch = 0.0f;
  float pan = 0.0f;
  bool pan_set = false;
  int32_t delay = 0;
  int32_t start_offset = 0;
  uint8_t category_count = 0;
  uint32_t category_ids[kAcbMaxVoiceCategories]{};
  uint16_t voice_limit_group = 0xFFFF;
  bool zero_99_105 = false;
  bool zero_11_12 = false;
  uint16_t track_row = 0xFFFF;
  uint16_t note_number = 0;
  uint8_t link_depth = 0;
  uint8_t aisac_count = 0;
  uint8_t sound_start = 0;  // first attachment of the current sound
  AcbAisacAttachment aisacs[kAcbMaxVoiceAisacs]{};

  void BeginSound() { sound_start = aisac_count; }
};

void ApplyCommands(const CriAtomTblCsb& sheet, int32_t command_row, Chain* chain) {
  uint32_t size = 0;
  const uint8_t* list_bytes = sheet.GetCommandList(command_row, &size);
  AcbCommandReader reader(list_bytes, size);
  AcbCommand c;
  while (reader.Next(&c)) {
    const uint8_t* p = c.payload;
    switch (c.code) {
      case kAcbCmdVolume:
        if (c.length >= 2) chain->volume *= ReadBe16(p) / 100.0f;
        break;
      case kAcbCmdPitch:
        if (c.length >= 2) chain->pitch += int16_t(ReadBe16(p));
        break;
      case kAcbCmdPan:
        if (c.length >= 2) {
          chain->pan = int16_t(ReadBe16(p));
          chain->pan_set = true;
        }
        break;
      case kAcbCmdDelay:
        if (c.length >= 4) chain->delay += static_cast<int32_t>(ReadBe32(p) & 0x7FFFFFFF);
        break;
      case kAcbCmdStartOffset:
        if (c.length >= 4) chain->start_offset += static_cast<int32_t>(ReadBe32(p) & 0x7FFFFFFF);
        break;
      case kAcbCmdCategory:
        for (uint32_t at = 0; at + 4 <= c.length && chain->category_count < kAcbMaxVoiceCategories; at += 4) {
          chain->category_ids[chain->category_count++] = ReadBe32(p + at);
        }
        break;
      default:
        break;
    }
  }
}

// A command of an element's command list (first match), or false.
bool FindCommand(const CriAtomTblCsb& sheet, int32_t command_row, uint16_t code, uint8_t min_length, AcbCommand* out) {
  uint32_t size = 0;
  const uint8_t* list_bytes = sheet.GetCommandList(command_row, &size);
  AcbCommandReader reader(list_bytes, size);
  while (reader.Next(out)) {
    if (out->code == code && out->length >= min_length) return true;
  }
  return false;
}

const char* LabelOf(const AcbPlaybackState& pb, const char* selector) {
  if (selector == nullptr) return nullptr;
  for (uint32_t i = 0; i < pb.selector_count; ++i) {
    if (pb.selectors[i].selector != nullptr && std::strcmp(pb.selectors[i].selector, selector) == 0) {
      return pb.selectors[i].label;
    }
  }
  return nullptr;
}

bool HasControlValue(const AcbPlaybackState& pb, uint16_t control) {
  for (uint32_t i = 0; i < pb.control_count; ++i) {
    if (pb.controls[i].control_id == control) return true;
  }
  return false;
}

// The items of one selection: a synth's references (4 bytes each) or a list of
// track rows (2 bytes each), with what the rules need.
struct Items {
  uint8_t* list = nullptr;
  uint32_t count = 0;
  uint32_t stride = 2;
  uint8_t* shuffle = nullptr;  // the copy behind the list (rule 2), null when it does not fit
  const uint8_t* weights = nullptr;
  uint32_t weight_count = 0;
  IndexedUtfTable* position_table = nullptr;
  uint32_t position_row = 0;
  uint32_t position_column = 0;
  int32_t command_rows[2] = {-1, -1};  // the element's lists (combo, selector)

  uint16_t Weight(uint32_t i) const { return i < weight_count ? ReadBe16(weights + 2 * i) : 0; }
  int32_t Position() const {
    if (position_table == nullptr) return -1;
    const uint16_t v = position_table->GetUint16(position_row, position_column);
    return v == 0xFFFF ? -1 : v;
  }
  void SetPosition(int32_t position) const {
    if (position_table != nullptr) {
      position_table->SetUint16(position_row, position_column, static_cast<uint16_t>(position));
    }
  }
};

// The tracks of a sequence or block sequence row: the count (column 1), the
// list (column 2) with its shuffled copy behind it, the weights (column 10) and
// the stored position (column 12); `main` and `pre` are its command lists.
template <typename Table, typename Read>
Items TrackItems(CriAtomTblCsb* sheet, Table& table, uint32_t row, uint8_t rule, Read read, int32_t main, int32_t pre) {
  IndexedUtfTable& q = table.view;
  uint32_t size = 0;
  uint8_t* tracks = sheet->Data(table, row, 2, &size);
  Items items;
  items.list = tracks;
  items.stride = 2;
  items.count = q.GetUint16(row, 1);
  if (items.count > size / 2) items.count = size / 2;  // never past the list
  if (rule == kAcbRuleShuffle) {
    if (size >= 4 * items.count) {
      items.shuffle = tracks + 2 * items.count;
    } else {
      items.count = size / 4;  // the copy must fit behind the list
      items.shuffle = tracks != nullptr ? tracks + 2 * items.count : nullptr;
    }
  }
  if (read(10)) items.weights = q.GetData(row, 10, &items.weight_count);
  items.weight_count /= 2;
  if (read(12)) {
    items.position_table = &q;
    items.position_row = row;
    items.position_column = 12;
  }
  items.command_rows[0] = main;
  items.command_rows[1] = pre;
  return items;
}

class Expander {
 public:
  Expander(const AcbPlaybackState& pb, AcbExpansion* out) : pb_(pb), out_(out) {}

  void StartCue(CriAtomTblCsb* sheet, int32_t cue_index);

 private:
  // Every chosen item index goes to `emit`; returns how many were chosen.
  template <typename Emit>
  int32_t Select(const CriAtomTblCsb& sheet, uint8_t rule, const Items& items, Emit emit);
  void ExpandReference(CriAtomTblCsb* sheet, uint16_t kind, uint32_t row, AcbReach reach, Chain chain, int32_t nest);
  void PlayWaveform(CriAtomTblCsb* sheet, uint32_t row, const Chain& chain);
  void SynthSelected(CriAtomTblCsb* sheet, uint32_t row, Chain chain, int32_t nest);
  void SynthAsTrack(CriAtomTblCsb* sheet, uint32_t row, Chain chain, int32_t nest);
  void PlaySequence(CriAtomTblCsb* sheet, uint32_t row, Chain chain, int32_t nest);
  void PlayBlockSequence(CriAtomTblCsb* sheet, uint32_t row, Chain chain, int32_t nest);
  // What a sequence and a block sequence do first: the volume factor (column 0),
  // the command lists, and the element's AISACs (the local list in `aisac_column`,
  // the global range in the two columns after it) when it has them.
  void EnterElement(CriAtomTblCsb* sheet, const IndexedUtfTable& q, uint32_t row, int32_t pre, int32_t main,
                    bool has_aisacs, uint32_t aisac_column, Chain* chain);
  void PlayTrack(CriAtomTblCsb* sheet, uint32_t track_row, int32_t event_row, bool block_track, Chain chain,
                 int32_t nest);
  void PlayEventList(CriAtomTblCsb* sheet, int32_t command_row, Chain chain, int32_t nest);
  void FollowLink(CriAtomTblCsb* sheet, uint16_t kind, uint32_t row, Chain chain, int32_t nest);
  void LinkInto(CriAtomTblCsb* target, int32_t cue_index, bool outside, Chain chain, int32_t nest);
  void AttachAisacs(const CriAtomTblCsb& sheet, const uint8_t* local, uint32_t local_size, uint32_t global_first,
                    uint32_t global_count, const char* local_message, Chain* chain);
  void AttachOne(const CriAtomTblCsb& sheet, const AcbAisacAttachment& attachment, bool has_default,
                 float default_value, const char* message, Chain* chain);
  void FireEvents(CriAtomTblCsb* sheet, uint32_t first, uint32_t count);
  bool TakeCueLimit(CriAtomTblCsb* sheet, int32_t command_row);
  void OldSheetDefaults(const CriAtomTblCsb& sheet, int32_t command_row, Chain* chain) const {
    if (command_row < 0 && sheet.GetFormatVersion() < kOldCommandVersion) chain->zero_99_105 = true;
  }

  bool Step() { return --steps_ >= 0; }
  // Long scans cost steps too.
  bool Charge(uint32_t rows) {
    steps_ -= static_cast<int32_t>(rows / 64);
    return steps_ >= 0;
  }

  const AcbPlaybackState& pb_;
  AcbExpansion* out_;
  int32_t steps_ = kStepBudget;
};

template <typename Emit>
int32_t Expander::Select(const CriAtomTblCsb& sheet, uint8_t rule, const Items& items, Emit emit) {
  const uint32_t n = items.count;
  if (n == 0) return 0;
  const CriAtomRandomSource& random = pb_.random;
  switch (rule) {
    case kAcbRuleAll:
      for (uint32_t i = 0; i < n; ++i) emit(items.list, i);
      return static_cast<int32_t>(n);
    case kAcbRuleSequential:
    case kAcbRuleShuffle:
    case kAcbRuleComboSequential: {
      const int32_t old = items.Position();
      int32_t wrap = 0;
      int32_t next = old + 1;
      if (rule == kAcbRuleComboSequential) {
        AcbCommand combo;
        for (int32_t list : items.command_rows) {
          if (!FindCommand(sheet, list, kAcbCmdCombo, 10, &combo)) continue;
          uint8_t* payload = const_cast<uint8_t*>(combo.payload);  // the stamp lives in the loaded file
          const float seconds = ReadBeF32(payload);
          wrap = ReadBe16(payload + 4);
          const uint32_t stamp = ReadBe32(payload + 6);
          const uint32_t now = static_cast<uint32_t>(pb_.clock_ms);
          if (old >= 0 && static_cast<double>(now - stamp) > static_cast<double>(seconds) * 1000.0) next = 0;
          payload[6] = static_cast<uint8_t>(now >> 24);
          payload[7] = static_cast<uint8_t>(now >> 16);
          payload[8] = static_cast<uint8_t>(now >> 8);
          payload[9] = static_cast<uint8_t>(now);
          break;
        }
        if (wrap < 0 || static_cast<uint32_t>(wrap) >= n) wrap = 0;
      }
      if (next < 0 || static_cast<uint32_t>(next) >= n) next = wrap;
      uint8_t* list = items.list;
      if (rule == kAcbRuleShuffle && items.shuffle != nullptr) {
        list = items.shuffle;
        const uint32_t w = items.stride;
        if (old < 0) std::memcpy(items.shuffle, items.list, static_cast<size_t>(n) * w);
        if (next == 0) {
          uint8_t last[4];
          std::memcpy(last, list + (n - 1) * w, w);
          uint8_t tmp[4];
          for (uint32_t j = 0; j < n; ++j) {
            const uint32_t k = static_cast<uint32_t>(random.Draw(0, static_cast<int32_t>(n - 1)));
            std::memcpy(tmp, list + j * w, w);
            std::memmove(list + j * w, list + k * w, w);
            std::memcpy(list + k * w, tmp, w);
          }
          if (n > 2 && std::memcmp(list, last, w) == 0) {
            const uint32_t k = static_cast<uint32_t>(random.Draw(1, static_cast<int32_t>(n - 1)));
            std::memcpy(tmp, list, w);
            std::memcpy(list, list + k * w, w);
            std::memcpy(list + k * w, tmp, w);
          }
        }
      }
      items.SetPosition(next);
      emit(list, static_cast<uint32_t>(next));
      return 1;
    }
    case kAcbRuleRandom: {
      if (items.weight_count > 0) {
        const int32_t r = random.Draw(0, 100);
        int32_t sum = 0;
        for (uint32_t i = 0; i < n; ++i) {
          sum += items.Weight(i);
          if (sum >= r) {
            emit(items.list, i);
            return 1;
          }
        }
        return 0;
      }
      emit(items.list, static_cast<uint32_t>(random.Draw(0, static_cast<int32_t>(n - 1))));
      return 1;
    }
    case kAcbRuleRandomNoRepeat: {
      const int32_t position = items.Position();
      const bool stored = position >= 0 && static_cast<uint32_t>(position) < n;
      bool all = !stored || n < 2;
      int32_t others_weight = 0;
      int32_t total_weight = 0;
      for (uint32_t i = 0; i < n; ++i) {
        total_weight += items.Weight(i);
        if (!stored || i != static_cast<uint32_t>(position)) others_weight += items.Weight(i);
      }
      if (items.weight_count > 0 && others_weight == 0) all = true;
      auto candidate = [&](uint32_t i) { return all || i != static_cast<uint32_t>(position); };
      int32_t chosen = -1;
      if (items.weight_count > 0) {
        int32_t top = 100;
        if (stored && others_weight != 0 && total_weight >= 100) top = others_weight;
        const int32_t r = random.Draw(0, top);
        int32_t sum = 0;
        for (uint32_t i = 0; i < n && chosen < 0; ++i) {
          if (!candidate(i)) continue;
          sum += items.Weight(i);
          if (sum >= r) chosen = static_cast<int32_t>(i);
        }
      } else {
        const uint32_t candidates = all ? n : n - 1;
        int32_t r = random.Draw(0, static_cast<int32_t>(candidates - 1));
        for (uint32_t i = 0; i < n && chosen < 0; ++i) {
          if (!candidate(i)) continue;
          if (r-- == 0) chosen = static_cast<int32_t>(i);
        }
      }
      if (chosen < 0) return 0;
      if (n >= 2) items.SetPosition(chosen);
      emit(items.list, static_cast<uint32_t>(chosen));
      return 1;
    }
    case kAcbRuleTimeSwitch: {
      int64_t sum = 0;
      for (uint32_t i = 0; i < n; ++i) {
        sum += items.Weight(i);
        if (sum >= pb_.time_value_ms) {
          emit(items.list, i);
          return 1;
        }
      }
      return 0;
    }
    case kAcbRuleSelector:
    case kAcbRuleTrackTransition: {
      const char* selector = nullptr;
      AcbCommand command;
      for (int32_t list : items.command_rows) {
        if (FindCommand(sheet, list, kAcbCmdSelector, 2, &command)) {
          selector = sheet.GetStringValue(ReadBe16(command.payload));
          break;
        }
      }
      const char* label = LabelOf(pb_, selector);
      if (rule == kAcbRuleTrackTransition && label == nullptr) {
        CriErrorReport("W2016010600:This cue need selector information. Please set selector information to player.");
        return 0;
      }
      int32_t chosen = 0;
      if (label != nullptr) {
        for (uint32_t i = 0; i < n; ++i) {
          const char* item_label = i < items.weight_count ? sheet.GetStringValue(items.Weight(i)) : nullptr;
          if (item_label != nullptr && std::strcmp(item_label, label) == 0) {
            emit(items.list, i);
            ++chosen;
          }
        }
      }
      if (rule == kAcbRuleSelector && chosen == 0) {
        CriErrorReport("W2013122000:This cue need selector information. Please set selector information to player.");
      }
      return chosen;
    }
    default:
      return 0;
  }
}

void Expander::AttachOne(const CriAtomTblCsb& sheet, const AcbAisacAttachment& attachment, bool has_default,
                         float default_value, const char* message, Chain* chain) {
  if (chain->aisac_count - chain->sound_start >= kAcbMaxAisacsPerSound || chain->aisac_count >= kAcbMaxVoiceAisacs) {
    CriErrorReport(message, kAcbMaxAisacsPerSound);
    return;
  }
  chain->aisacs[chain->aisac_count++] = attachment;
  (void)sheet;
  if (attachment.modulation != 0xFFFF) return;  // the modulation drives it; the player applies it
  if (attachment.kind == 1) out_->aisac_control = attachment.control_id;
  if (has_default && !HasControlValue(pb_, attachment.control_id)) {
    for (int32_t i = 0; i < out_->control_default_count; ++i) {
      if (out_->control_defaults[i].control_id == attachment.control_id) return;
    }
    if (out_->control_default_count < kAcbMaxControlDefaults) {
      out_->control_defaults[out_->control_default_count++] = AcbControlValue{attachment.control_id, default_value};
    }
  }
}

void Expander::AttachAisacs(const CriAtomTblCsb& sheet, const uint8_t* local, uint32_t local_size,
                            uint32_t global_first, uint32_t global_count, const char* local_message, Chain* chain) {
  const CriAtomTblCsb::Tables& t = sheet.GetTables();
  for (uint32_t at = 0; local != nullptr && at + 2 <= local_size; at += 2) {
    const uint16_t row = ReadBe16(local + at);
    if (row >= t.aisac.rows()) continue;
    const IndexedUtfTable& a = t.aisac.view;
    AcbAisacAttachment attachment{row, CriAtomTblCsb::UnfoldControlId(a.GetUint16(row, 2)), a.GetUint8(row, 1),
                                  a.GetUint16(row, 4), &sheet};
    const bool has_default = t.aisac.columns() > 7 && a.GetUint8(row, 6) != 0;
    AttachOne(sheet, attachment, has_default, has_default ? a.GetFloat32(row, 7) : 0.0f, local_message, chain);
  }
  if (global_count == 0 || global_first >= t.global_aisac_ref.rows()) return;
  const uint32_t end = global_first + global_count;
  for (uint32_t r = global_first; r < end && r < t.global_aisac_ref.rows(); ++r) {
    const int32_t index = AcbSettingsGlobalAisacIndex(t.global_aisac_ref.view.GetString(r, 0));
    if (index < 0) continue;
    AcbSettingsAisac global{};
    if (!AcbSettingsGlobalAisac(index, &global)) global = AcbSettingsAisac{0, 0, 0xFFFF, false, 0.0f};
    AcbAisacAttachment attachment{static_cast<uint16_t>(0x8000 | index), global.control_id, global.kind,
                                  global.modulation, &sheet};
    AttachOne(sheet, attachment, global.has_default, global.default_value,
              "W2012051502:This sound uses AISAC more than %d.", chain);
  }
}

void Expander::PlayWaveform(CriAtomTblCsb* sheet, uint32_t row, const Chain& chain) {
  CriAtomWaveformInfo info;
  CriAtomWaveformExtension extension;
  if (sheet->GetWaveformInfoByRow(row, &info, &extension) != 1) return;
  AwbHandle* stream = nullptr;
  if (info.storage == 1 || info.storage == 2) {
    stream = sheet->GetStreamSlot(info.stream_slot);
    if (stream == nullptr) {
      CriErrorReport("W2010053100:An AWB file [%s.awb] is not attached to an ACB handle.",
                     sheet->GetStreamSlotName(info.stream_slot));
      return;
    }
  }
  if (out_->voice_count >= kAcbMaxVoiceRequests) {
    ++out_->voices_dropped;
    return;
  }
  AcbVoiceRequest& v = out_->voices[out_->voice_count++];
  v = AcbVoiceRequest{};
  v.sheet = sheet;
  v.waveform_row = static_cast<uint16_t>(row);
  v.storage = info.storage;
  // Ids are 16-bit cells: only 0xFFFF means none.
  v.memory_wave_id = info.wave_id == -1 ? -1 : static_cast<uint16_t>(info.wave_id);
  v.stream_wave_id = info.stream_wave_id == -1 ? -1 : static_cast<uint16_t>(info.stream_wave_id);
  v.memory_bank = info.storage == 1 ? nullptr : sheet->GetMemoryWaveBank();
  v.stream_bank = stream;
  v.stream_slot = info.stream_slot;
  v.encoding = info.encoding;
  v.channel_count = info.channel_count;
  v.sampling_rate = info.sampling_rate;
  v.num_samples = info.num_samples;
  v.loop_flag = info.loop_flag;
  v.extension = extension;
  const int64_t offset = static_cast<int64_t>(pb_.start_offset_ms) + chain.start_offset;
  v.start_offset_ms = static_cast<int32_t>(offset > INT32_MAX ? INT32_MAX : (offset < INT32_MIN ? INT32_MIN : offset));
  v.play_time_limit_ms = -1;
  if (info.loop_flag != 2) {
    const int64_t seconds = info.sampling_rate != 0 ? info.num_samples / info.sampling_rate : 0;
    int64_t limit = seconds * 1000 + 1000;
    if (v.start_offset_ms > 0 && v.start_offset_ms < limit) limit -= v.start_offset_ms;
    v.play_time_limit_ms = static_cast<int32_t>(limit);
  }
  v.delay_ms = chain.delay;
  v.volume = chain.volume;
  v.pitch_cents = chain.pitch;
  v.pan_degrees = chain.pan;
  v.pan_set = chain.pan_set;
  v.zero_params_11_12 = chain.zero_11_12;
  v.zero_params_99_105 = chain.zero_99_105;
  v.category_count = chain.category_count;
  std::memcpy(v.category_ids, chain.category_ids, sizeof(v.category_ids));
  v.voice_limit_group = chain.voice_limit_group;
  v.track_row = chain.track_row;
  v.note_number = chain.note_number;
  v.link_depth = chain.link_depth;
  v.aisac_count = chain.aisac_count;
  std::memcpy(v.aisacs, chain.aisacs, sizeof(v.aisacs));
}

void Expander::ExpandReference(CriAtomTblCsb* sheet, uint16_t kind, uint32_t row, AcbReach reach, Chain chain,
                               int32_t nest) {
  if (nest > kMaxNesting || !Step()) return;
  switch (kind) {
    case kAcbRefWaveform:
      if (reach == kAcbReachCue) chain.BeginSound();  // the track made for a bare waveform
      PlayWaveform(sheet, row, chain);
      break;
    case kAcbRefSynth:
      if (reach == kAcbReachSynthReference) {
        SynthAsTrack(sheet, row, chain, nest + 1);
      } else {
        SynthSelected(sheet, row, chain, nest + 1);
      }
      break;
    case kAcbRefSequence:
      PlaySequence(sheet, row, chain, nest + 1);
      break;
    case kAcbRefBlockSequence:
      PlayBlockSequence(sheet, row, chain, nest + 1);
      break;
    case kAcbRefOutsideLink:
    case kAcbRefSynthLink:
    case kAcbRefSequenceLink:
    case kAcbRefBlockSequenceLink:
      FollowLink(sheet, kind, row, chain, nest + 1);
      break;
    default:
      break;
  }
}

void Expander::SynthAsTrack(CriAtomTblCsb* sheet, uint32_t row, Chain chain, int32_t nest) {
  const CriAtomTblCsb::Tables& t = sheet->GetTables();
  if (row >= t.synth.rows() || nest > kMaxNesting) return;
  const IndexedUtfTable& s = t.synth.view;
  const int32_t pre = t.synth.columns() > 10 ? s.GetIndex(row, 10) : -1;
  const int32_t main = s.GetIndex(row, 2);
  ApplyCommands(*sheet, pre, &chain);
  ApplyCommands(*sheet, main, &chain);
  OldSheetDefaults(*sheet, main, &chain);
  const char* group = s.GetString(row, 1);
  if (group != nullptr && group[0] != '\0') {
    const int32_t index = AcbSettingsVoiceLimitGroup(group);
    if (index >= 0) chain.voice_limit_group = static_cast<uint16_t>(index);
  }
  chain.BeginSound();
  uint32_t local_size = 0;
  const uint8_t* local = s.GetData(row, 4, &local_size);
  AttachAisacs(*sheet, local, local_size, s.GetUint16(row, 5), s.GetUint16(row, 6),
               "W2012112701:This sound uses AISAC more than %d.", &chain);
  uint32_t size = 0;
  const uint8_t* refs = s.GetData(row, 3, &size);
  if (size < 4) return;
  ExpandReference(sheet, ReadBe16(refs), ReadBe16(refs + 2), kAcbReachSynthReference, chain, nest);
}

void Expander::SynthSelected(CriAtomTblCsb* sheet, uint32_t row, Chain chain, int32_t nest) {
  CriAtomTblCsb::Tables& t = sheet->GetTables();
  if (row >= t.synth.rows() || nest > kMaxNesting) return;
  IndexedUtfTable& s = t.synth.view;
  const uint8_t rule = s.GetUint8(row, 0);
  uint32_t size = 0;
  uint8_t* refs = sheet->Data(t.synth, row, 3, &size);
  const bool has_events = t.synth.columns() >= 13 && s.GetUint16(row, 12) != 0 && s.GetUint16(row, 11) != 0xFFFF;
  Items items;
  items.list = refs;
  items.stride = 4;
  items.count = size / 4;
  if (rule == kAcbRuleShuffle) {
    items.count = size / 8;
    items.shuffle = refs != nullptr ? refs + items.count * 4 : nullptr;
  }
  if (items.count == 0 && !has_events) {
    CriErrorReport("W2012082702:The synth has no track.");
    return;
  }
  const int32_t pre = t.synth.columns() > 10 ? s.GetIndex(row, 10) : -1;
  const int32_t main = s.GetIndex(row, 2);
  ApplyCommands(*sheet, pre, &chain);
  ApplyCommands(*sheet, main, &chain);
  OldSheetDefaults(*sheet, main, &chain);
  chain.BeginSound();
  uint32_t local_size = 0;
  const uint8_t* local = s.GetData(row, 4, &local_size);
  AttachAisacs(*sheet, local, local_size, s.GetUint16(row, 5), s.GetUint16(row, 6),
               "W2012112701:This sound uses AISAC more than %d.", &chain);
  if (t.synth.columns() >= 10) items.weights = s.GetData(row, 9, &items.weight_count);
  items.weight_count /= 2;
  items.position_table = &s;
  items.position_row = row;
  items.position_column = 7;
  items.command_rows[0] = main;
  items.command_rows[1] = pre;
  Select(*sheet, rule, items, [&](const uint8_t* list, uint32_t i) {
    const uint16_t kind = ReadBe16(list + 4 * i);
    const uint16_t ref = ReadBe16(list + 4 * i + 2);
    Chain track = chain;
    if (kind == kAcbRefSequence) {
      PlaySequence(sheet, ref, track, nest + 1);
    } else if (kind == kAcbRefWaveform) {
      track.BeginSound();
      PlayWaveform(sheet, ref, track);
    } else if (kind == kAcbRefSynth) {
      SynthAsTrack(sheet, ref, track, nest + 1);
    } else {
      ExpandReference(sheet, kind, ref, kAcbReachSynthReference, track, nest + 1);
    }
  });
  if (has_events) FireEvents(sheet, s.GetUint16(row, 11), s.GetUint16(row, 12));
}

void Expander::PlayEventList(CriAtomTblCsb* sheet, int32_t command_row, Chain chain, int32_t nest) {
  uint32_t size = 0;
  const uint8_t* list_bytes = sheet->GetCommandList(command_row, &size);
  AcbCommandReader reader(list_bytes, size);
  AcbCommand c;
  while (reader.Next(&c)) {
    if (c.code == kAcbCmdSequenceEnd) break;
    if ((c.code == kAcbCmdNoteOn || c.code == kAcbCmdNoteOnWithNo) && c.length >= 4) {
      Chain note = chain;
      note.note_number = c.code == kAcbCmdNoteOnWithNo && c.length >= 6 ? ReadBe16(c.payload + 4) : 0;
      const uint16_t kind = ReadBe16(c.payload);
      const uint16_t row = ReadBe16(c.payload + 2);
      if (kind == kAcbRefWaveform) {
        PlayWaveform(sheet, row, note);
      } else {
        // A synth under a track chooses by its own rule, as from the cue.
        ExpandReference(sheet, kind, row, kAcbReachTrack, note, nest + 1);
      }
    } else if (c.code == kAcbCmdDelay && c.length >= 4) {
      chain.delay += static_cast<int32_t>(ReadBe32(c.payload) & 0x7FFFFFFF);
    }
  }
}

void Expander::PlayTrack(CriAtomTblCsb* sheet, uint32_t track_row, int32_t event_row, bool block_track, Chain chain,
                         int32_t nest) {
  const CriAtomTblCsb::Tables& t = sheet->GetTables();
  if (track_row >= t.track.rows() || !Step()) return;
  const IndexedUtfTable& tr = t.track.view;
  const int32_t params = tr.GetIndex(track_row, 1);
  if (params < 0) {
    chain.zero_11_12 = true;
  } else {
    ApplyCommands(*sheet, params, &chain);
  }
  if (t.track.columns() > 5) ApplyCommands(*sheet, tr.GetIndex(track_row, 5), &chain);
  chain.BeginSound();
  uint32_t local_size = 0;
  const uint8_t* local = tr.GetData(track_row, 2, &local_size);
  AttachAisacs(*sheet, local, local_size, tr.GetUint16(track_row, 3), tr.GetUint16(track_row, 4),
               "W2012112701:This sound uses AISAC more than %d.", &chain);
  chain.track_row = static_cast<uint16_t>(track_row);
  (void)block_track;
  PlayEventList(sheet, event_row != kOwnEvents ? event_row : tr.GetIndex(track_row, 0), chain, nest);
}

void Expander::EnterElement(CriAtomTblCsb* sheet, const IndexedUtfTable& q, uint32_t row, int32_t pre,
                            int32_t main, bool has_aisacs, uint32_t aisac_column, Chain* chain) {
  const uint16_t factor = q.GetUint16(row, 0);
  if (factor != 0) chain->volume *= factor / 100.0f;
  ApplyCommands(*sheet, pre, chain);
  ApplyCommands(*sheet, main, chain);
  OldSheetDefaults(*sheet, main, chain);
  chain->BeginSound();
  if (has_aisacs) {
    uint32_t local_size = 0;
    const uint8_t* local = q.GetData(row, aisac_column, &local_size);
    AttachAisacs(*sheet, local, local_size, q.GetUint16(row, aisac_column + 1), q.GetUint16(row, aisac_column + 2),
                 "W2012112701:This sound uses AISAC more than %d.", chain);
  }
}

void Expander::PlaySequence(CriAtomTblCsb* sheet, uint32_t row, Chain chain, int32_t nest) {
  CriAtomTblCsb::Tables& t = sheet->GetTables();
  if (row >= t.sequence.rows() || nest > kMaxNesting) return;
  IndexedUtfTable& q = t.sequence.view;
  auto read = [&](uint32_t column) { return sheet->SequenceColumnRead(column); };
  const uint8_t rule = read(11) ? q.GetUint8(row, 11) : 0;
  const int32_t pre = read(7) ? q.GetIndex(row, 7) : -1;
  const int32_t main = q.GetIndex(row, 3);
  EnterElement(sheet, q, row, pre, main, t.sequence.columns() > 6, 4, &chain);
  const Items items = TrackItems(sheet, t.sequence, row, rule, read, main, pre);
  const int32_t chosen = Select(*sheet, rule, items, [&](const uint8_t* list, uint32_t i) {
    PlayTrack(sheet, ReadBe16(list + 2 * i), kOwnEvents, false, chain, nest + 1);
  });
  if (chosen == 0) out_->no_track_chosen = true;
  if (read(8) && read(9) && q.GetUint16(row, 9) != 0) FireEvents(sheet, q.GetUint16(row, 8), q.GetUint16(row, 9));
}

void Expander::PlayBlockSequence(CriAtomTblCsb* sheet, uint32_t row, Chain chain, int32_t nest) {
  CriAtomTblCsb::Tables& t = sheet->GetTables();
  if (row >= t.block_sequence.rows() || nest > kMaxNesting) return;
  IndexedUtfTable& q = t.block_sequence.view;
  auto read = [&](uint32_t column) { return sheet->BlockSequenceColumnRead(column); };
  const uint8_t rule = read(11) ? q.GetUint8(row, 11) : 0;
  const int32_t pre = read(9) ? q.GetIndex(row, 9) : -1;
  const int32_t main = q.GetIndex(row, 3);
  EnterElement(sheet, q, row, pre, main, read(6), 6, &chain);
  uint32_t blocks_size = 0;
  const uint8_t* blocks = q.GetData(row, 5, &blocks_size);
  uint32_t block_count = q.GetUint16(row, 4);
  if (block_count > blocks_size / 2) block_count = blocks_size / 2;
  int32_t position = pb_.block_index;
  if (position < 0 || static_cast<uint32_t>(position) >= block_count) {
    CriErrorReport("W2012021401:Can not find specified block.");
    position = 0;
  }
  if (block_count == 0) return;
  const uint16_t block = ReadBe16(blocks + 2 * position);
  if (block >= t.block.rows()) return;
  out_->block_position = position;
  const IndexedUtfTable& b = t.block.view;
  uint32_t block_tracks_size = 0;
  const uint8_t* block_tracks = b.GetData(block, 1, &block_tracks_size);
  uint32_t block_track_count = b.GetUint16(block, 0);
  if (block_track_count > block_tracks_size / 2) block_track_count = block_tracks_size / 2;
  Chain in_block = chain;
  in_block.BeginSound();
  if (t.block.columns() > 12) {
    uint32_t local_size = 0;
    const uint8_t* local = b.GetData(block, 12, &local_size);
    AttachAisacs(*sheet, local, local_size, 0, 0, "W2012122701:This sound uses AISAC more than %d.", &in_block);
  }

  const Items items = TrackItems(sheet, t.block_sequence, row, rule, read, main, pre);
  const int32_t chosen = Select(*sheet, rule, items, [&](const uint8_t* list, uint32_t i) {
    // The element's track gives parameters; the block's track row at the same
    // position gives the sounds. A shuffled copy holds track rows: find the row.
    uint32_t position_in_list = i;
    if (list != items.list) {
      const uint16_t wanted = ReadBe16(list + 2 * i);
      position_in_list = 0;
      while (position_in_list < items.count && ReadBe16(items.list + 2 * position_in_list) != wanted) {
        ++position_in_list;
      }
    }
    if (position_in_list >= block_track_count) return;
    const uint16_t block_track = ReadBe16(block_tracks + 2 * position_in_list);
    if (block_track >= t.track.rows()) return;
    PlayTrack(sheet, ReadBe16(list + 2 * i), t.track.view.GetIndex(block_track, 0), true, in_block, nest + 1);
  });
  if (chosen == 0) out_->no_track_chosen = true;
  if (t.block.columns() > 14 && b.GetUint16(block, 14) != 0) {
    FireEvents(sheet, b.GetUint16(block, 13), b.GetUint16(block, 14));
  }
}

void Expander::FollowLink(CriAtomTblCsb* sheet, uint16_t kind, uint32_t row, Chain chain, int32_t nest) {
  if (kind == kAcbRefOutsideLink) {
    const CriAtomTblCsb::Tables& t = sheet->GetTables();
    if (row >= t.outside_link.rows()) return;
    const uint32_t id = t.outside_link.view.GetUint32(row, 0);
    const char* name = id == 0xFFFFFFFF ? sheet->GetStringValue(t.outside_link.view.GetUint16(row, 1)) : nullptr;
    for (CriAtomTblCsb* other = CriAtomTblCsb::FirstLoaded(); other != nullptr; other = other->NextLoaded()) {
      uint16_t index;
      const bool found = id == 0xFFFFFFFF ? (name != nullptr && other->GetCueIndexByName(name, &index))
                                          : other->GetCueIndexById(static_cast<int32_t>(id), &index);
      if (found) {
        LinkInto(other, index, true, chain, nest);
        return;
      }
    }
    if (id == 0xFFFFFFFF) {
      CriErrorReport("W2012082704:Could not find specified link-cue(Name:%s).", name != nullptr ? name : "");
    } else {
      CriErrorReport("W2012082703:Could not find specified link-cue(ID:%d).", static_cast<int32_t>(id));
    }
    return;
  }
  if (!Charge(sheet->GetTables().cue.rows())) return;
  const uint8_t wanted = kind == kAcbRefSynthLink      ? kAcbRefSynth
                         : kind == kAcbRefSequenceLink ? kAcbRefSequence
                                                       : kAcbRefBlockSequence;
  const CriAtomTblCsb::Tables& t = sheet->GetTables();
  for (uint32_t c = 0; c < t.cue.rows(); ++c) {
    if (t.cue.view.GetUint8(c, 1) == wanted && t.cue.view.GetUint16(c, 2) == row) {
      LinkInto(sheet, static_cast<int32_t>(c), false, chain, nest);
      return;
    }
  }
}

void Expander::LinkInto(CriAtomTblCsb* target, int32_t cue_index, bool outside, Chain chain, int32_t nest) {
  if (chain.link_depth + 1 > kAcbMaxLinkDepth) {
    CriErrorReport("W2011052403:Data hierarchy overflow.");
    return;
  }
  if (outside && !target->IsValidCueIndex(cue_index)) {
    CriErrorReport("W2012082705:Could not find specified link-cue(Index:%d).", cue_index);
    return;
  }
  ++chain.link_depth;
  const IndexedUtfTable& cue = target->GetTables().cue.view;
  ExpandReference(target, cue.GetUint8(cue_index, 1), cue.GetUint16(cue_index, 2), kAcbReachCue, chain, nest);
}

void Expander::FireEvents(CriAtomTblCsb* sheet, uint32_t first, uint32_t count) {
  const CriAtomTblCsb::Tables& t = sheet->GetTables();
  const IndexedUtfTable& e = t.event.view;
  const bool wide = t.event.columns() > (sheet->GetKind() == 0 ? 6 : 7);
  const uint32_t kind_column = wide ? 6 : 0;
  const uint32_t name_column = wide ? 7 : 1;
  const uint32_t id_column = wide ? 8 : 2;
  const uint32_t sheet_column = wide ? 9 : 3;
  const uint32_t list_column = wide ? 1 : 4;
  if (!Charge(count)) return;
  const uint64_t end = static_cast<uint64_t>(first) + count;
  for (uint64_t r64 = first; r64 < end && r64 < t.event.rows(); ++r64) {
    const uint32_t r = static_cast<uint32_t>(r64);
    const uint8_t kind = e.GetUint8(r, kind_column);
    if (kind == 7) continue;
    const uint32_t id = e.GetUint32(r, id_column);
    const char* name = e.GetString(r, name_column);
    if (kind == 1) {
      const char* sheet_name = e.GetString(r, sheet_column);
      CriAtomTblCsb* other = pb_.find_sheet_by_name != nullptr
                                 ? pb_.find_sheet_by_name(pb_.find_user, sheet_name != nullptr ? sheet_name : "")
                                 : CriAtomTblCsb::FindLoadedByName(sheet_name);
      if (other == nullptr) {
        CriErrorReport("W2013072610:The ACB(%s) is not loaded.", sheet_name != nullptr ? sheet_name : "");
        return;
      }
      uint16_t index;
      if (id != 0xFFFFFFFF) {
        if (!other->GetCueIndexById(static_cast<int32_t>(id), &index)) {
          CriErrorReport("E2013072612:Not exist cue 'ID:%d'", static_cast<int32_t>(id));
          return;
        }
      } else if (!other->GetCueIndexByName(name != nullptr ? name : "", &index)) {
        CriErrorReport("E2013072614:Not exist cue '%s'", name != nullptr ? name : "");
        return;
      }
    } else if (kind == 2) {
      const int32_t category =
          id != 0xFFFFFFFF ? AcbSettingsCategoryIndexById(id) : AcbSettingsCategoryIndexByName(name);
      if (category < 0) return;
    }
    if (out_->event_track_count >= kAcbMaxEventTracks) continue;
    out_->event_tracks[out_->event_track_count++] =
        AcbEventTrack{sheet, static_cast<uint16_t>(r), e.GetIndex(r, list_column)};
  }
}

bool Expander::TakeCueLimit(CriAtomTblCsb* sheet, int32_t command_row) {
  if (pb_.limit_exempt || pb_.playback_id == 0) return true;
  uint16_t count = 0;
  uint16_t list = 0;
  uint8_t mode = 0;
  bool limited = false;
  uint32_t size = 0;
  const uint8_t* list_bytes = sheet->GetCommandList(command_row, &size);
  AcbCommandReader reader(list_bytes, size);
  AcbCommand c;
  while (!limited && reader.Next(&c)) {
    if ((c.code == kAcbCmdCueLimit || c.code == kAcbCmdCueLimitMode) && c.length >= 4) {
      count = ReadBe16(c.payload);
      list = ReadBe16(c.payload + 2);
      mode = c.code == kAcbCmdCueLimitMode && c.length >= 5 ? c.payload[4] : 0;
      limited = count != 0;
    }
  }
  if (!limited && sheet->GetLimitMode() < 2 && sheet->GetLimitCount() > 0) {
    count = sheet->GetLimitCount();
    list = 0;
    mode = sheet->GetLimitMode();
    limited = true;
  }
  if (!limited) return true;
  uint64_t stopped = 0;
  const int32_t result = sheet->AcquireLimitNode(list, count, mode, pb_.playback_id, &stopped);
  if (result == 0) {
    out_->refused = true;
    return false;
  }
  if (result == 2) out_->stopped_playback = stopped;
  return true;
}

void Expander::StartCue(CriAtomTblCsb* sheet, int32_t cue_index) {
  out_->cue_index = cue_index;
  if (sheet == nullptr || !sheet->IsValidCueIndex(cue_index)) {
    CriErrorReport("W2012082701:Could not find specified cue.");
    return;
  }
  out_->cue_found = true;
  const CriAtomTblCsb::Tables& t = sheet->GetTables();
  const uint8_t kind = t.cue.view.GetUint8(cue_index, 1);
  const uint32_t row = t.cue.view.GetUint16(cue_index, 2);
  out_->sheet_volume = sheet->GetVolume();
  int32_t command_row = -1;
  if (kind == kAcbRefSynth && row < t.synth.rows()) command_row = t.synth.view.GetIndex(row, 2);
  if (kind == kAcbRefSequence && row < t.sequence.rows()) command_row = t.sequence.view.GetIndex(row, 3);
  if (kind == kAcbRefBlockSequence && row < t.block_sequence.rows()) {
    command_row = t.block_sequence.view.GetIndex(row, 3);
  }
  if (!TakeCueLimit(sheet, command_row)) return;
  Chain chain;
  // The sheet's volume applies to every voice of the start; damaged values leave it at 1.
  const float volume = sheet->GetVolume();
  if (volume >= 0.0f && volume <= 1000.0f) chain.volume = volume;
  ExpandReference(sheet, kind, row, kAcbReachCue, chain, 0);
}

}  // namespace

int32_t AcbExpandCue(CriAtomTblCsb* sheet, int32_t cue_index, const AcbPlaybackState& playback, AcbExpansion* out) {
  if (out == nullptr) return 0;
  *out = AcbExpansion{};
  Expander(playback, out).StartCue(sheet, cue_index);
  return out->voice_count;
}

int32_t AcbExpandCueById(CriAtomTblCsb* sheet, int32_t cue_id, const AcbPlaybackState& playback, AcbExpansion* out) {
  uint16_t index = 0xFFFF;
  if (sheet != nullptr) sheet->GetCueIndexById(cue_id, &index);
  return AcbExpandCue(sheet, index == 0xFFFF ? -1 : index, playback, out);
}

int32_t AcbExpandCueByName(CriAtomTblCsb* sheet, const char* name, const AcbPlaybackState& playback,
                           AcbExpansion* out) {
  uint16_t index = 0xFFFF;
  if (sheet != nullptr) sheet->GetCueIndexByName(name, &index);
  return AcbExpandCue(sheet, index == 0xFFFF ? -1 : index, playback, out);
}

int32_t AcbNextBlock(CriAtomTblCsb* sheet, int32_t cue_index, int32_t current_position, int32_t explicit_index,
                     const CriAtomRandomSource& random) {
  if (sheet == nullptr || !sheet->IsValidCueIndex(cue_index)) return -1;
  CriAtomTblCsb::Tables& t = sheet->GetTables();
  if (t.cue.view.GetUint8(cue_index, 1) != kAcbRefBlockSequence) return -1;
  const uint32_t row = t.cue.view.GetUint16(cue_index, 2);
  if (row >= t.block_sequence.rows()) return -1;
  uint32_t size = 0;
  const uint8_t* blocks = t.block_sequence.view.GetData(row, 5, &size);
  uint32_t count = t.block_sequence.view.GetUint16(row, 4);
  if (count > size / 2) count = size / 2;
  if (explicit_index >= 0) {
    if (static_cast<uint32_t>(explicit_index) < count) return explicit_index;
    CriErrorReport("W2012021402:Can not find specified block.");
    return -1;
  }
  if (current_position < 0 || static_cast<uint32_t>(current_position) >= count) return -1;
  const uint16_t block = ReadBe16(blocks + 2 * current_position);
  if (block >= t.block.rows()) return -1;
  IndexedUtfTable& b = t.block.view;
  const uint8_t mode = b.GetUint8(block, 3);
  if (mode == 10) {
    if (static_cast<uint32_t>(current_position) + 1 < count) return current_position + 1;
    uint16_t next_row;
    uint16_t position;
    return sheet->NextBlock(row, block, &next_row, &position) ? position : -1;
  }
  if (mode == 11) return current_position;
  if (mode < 1 || mode > 4) return -1;
  // Candidates: the block's own list of block positions (column 16), else every
  // block; weights in column 17; the stored position in column 18.
  uint32_t candidates_size = 0;
  const uint8_t* candidates = t.block.columns() >= 16 ? b.GetData(block, 16, &candidates_size) : nullptr;
  uint32_t n = candidates != nullptr ? candidates_size / 2 : count;
  uint32_t weights_size = 0;
  const uint8_t* weights = t.block.columns() >= 16 ? b.GetData(block, 17, &weights_size) : nullptr;
  int32_t chosen = -1;
  // Rules 1-4 over the candidates.
  const uint16_t stored = t.block.columns() >= 16 ? b.GetUint16(block, 18) : 0xFFFF;
  const int32_t old = stored == 0xFFFF ? -1 : stored;
  auto weight = [&](uint32_t i) -> uint16_t { return 2 * i + 2 <= weights_size ? ReadBe16(weights + 2 * i) : 0; };
  if (n == 0) return -1;
  switch (mode) {
    case 1:
    case 2: {  // blocks keep no shuffled copy: both advance in order
      int32_t next = old + 1;
      if (next < 0 || static_cast<uint32_t>(next) >= n) next = 0;
      chosen = next;
      break;
    }
    case 3: {
      if (weights_size >= 2) {
        const int32_t r = random.Draw(0, 100);
        int32_t sum = 0;
        for (uint32_t i = 0; i < n && chosen < 0; ++i) {
          sum += weight(i);
          if (sum >= r) chosen = static_cast<int32_t>(i);
        }
      } else {
        chosen = random.Draw(0, static_cast<int32_t>(n - 1));
      }
      break;
    }
    default: {
      const bool have = old >= 0 && static_cast<uint32_t>(old) < n && n >= 2;
      const uint32_t k = have ? n - 1 : n;
      int32_t r = random.Draw(0, static_cast<int32_t>(k - 1));
      for (uint32_t i = 0; i < n && chosen < 0; ++i) {
        if (have && i == static_cast<uint32_t>(old)) continue;
        if (r-- == 0) chosen = static_cast<int32_t>(i);
      }
      break;
    }
  }
  if (chosen < 0) return -1;
  if (t.block.columns() >= 16) b.SetUint16(block, 18, static_cast<uint16_t>(chosen));
  const uint32_t result = candidates != nullptr ? ReadBe16(candidates + 2 * chosen) : static_cast<uint32_t>(chosen);
  return result < count ? static_cast<int32_t>(result) : -1;
}
