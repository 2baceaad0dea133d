#include "writers/acb_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numeric>
#include <set>

#include "writers/awb_writer.h"
#include "writers/description_text.h"
#include "writers/utf_writer.h"
#include "kernel/byte_order.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kNone = 0xFFFF;
constexpr uint16_t kCommandCategory = 65;
constexpr uint16_t kCommandPlay = 2000;
constexpr uint32_t kStreamSlotWork = 2048;
constexpr uint32_t kStreamSlotHandles = 16;

// --- Building ---------------------------------------------------------------------

class SheetBuilder {
 public:
  SheetBuilder(const AcbWriterSheet& sheet, std::string* error) : sheet_(sheet), error_(error) {}

  bool Build(Bytes* acb, Bytes* stream_awb);

 private:
  bool _Fail(const std::string& text) {
    *error_ = text;
    return false;
  }
  bool _Check();
  // A synth row playing one waveform; its row.
  uint32_t _WaveSynth(uint32_t wave_row);
  uint32_t _Command(const Bytes& list);
  Bytes _CategoryCommands(const AcbWriterCue& cue) const;
  Bytes _Weights(const AcbWriterCue& cue) const;
  int64_t _Length(const AcbWriterCue& cue) const;
  bool _Cue(const AcbWriterCue& cue, uint32_t* kind, uint32_t* index);
  bool _Header(Bytes* acb, const Bytes& memory_awb, const Bytes& stream_awb);

  const AcbWriterSheet& sheet_;
  std::string* error_;
  std::map<uint32_t, uint32_t> wave_rows_;  // wave id -> waveform row
  UtfWriter synths_ =
      UtfUnnamedTable("synths", {kUtfUint8, kUtfString, kUtfUint16, kUtfVLData, kUtfVLData, kUtfUint16, kUtfUint16,
                                 kUtfUint16, kUtfUint16, kUtfVLData, kUtfUint16, kUtfUint16, kUtfUint16});
  UtfWriter sequences_ =
      UtfUnnamedTable("sequences", {kUtfUint16, kUtfUint16, kUtfVLData, kUtfUint16, kUtfVLData, kUtfUint16, kUtfUint16,
                                    kUtfUint16, kUtfUint16, kUtfUint16, kUtfVLData, kUtfUint8, kUtfUint16, kUtfUint16});
  UtfWriter tracks_ =
      UtfUnnamedTable("tracks", {kUtfUint16, kUtfUint16, kUtfVLData, kUtfUint16, kUtfUint16, kUtfUint16});
  UtfWriter commands_ = UtfUnnamedTable("commands", {kUtfVLData});
  std::set<uint32_t> categories_;
  Bytes cue_bytes_;
  Bytes name_bytes_;
  Bytes wave_bytes_;
};

bool SheetBuilder::_Check() {
  for (size_t row = 0; row < sheet_.waveforms.size(); ++row) {
    const AcbWriterWaveform& wave = sheet_.waveforms[row];
    if (wave.id > 0xFFFE) return _Fail("wave " + std::to_string(wave.id) + ": IDs go up to 65534");
    if (!wave_rows_.emplace(wave.id, static_cast<uint32_t>(row)).second) {
      return _Fail("wave " + std::to_string(wave.id) + " declared twice");
    }
  }
  std::set<uint32_t> ids;
  std::set<std::string> names;
  for (const AcbWriterCue& cue : sheet_.cues) {
    const std::string what = "cue " + std::to_string(cue.id);
    // The reader compares ids as signed numbers: keep them where both orders agree.
    if (cue.id > 0x7FFFFFFF) return _Fail(what + ": IDs go up to 2147483647");
    if (!ids.insert(cue.id).second) return _Fail(what + " declared twice");
    if (!names.insert(cue.name).second) return _Fail(what + ": name " + cue.name + " used twice");
    if (cue.kind == AcbWriterCueKind::kWaveform) {
      if (wave_rows_.count(cue.wave_id) == 0) return _Fail(what + ": unknown wave " + std::to_string(cue.wave_id));
      if (!cue.categories.empty()) return _Fail(what + ": categories need a sequence or synth cue");
    } else if (cue.tracks.empty()) {
      return _Fail(what + " has no tracks");
    }
    for (const AcbWriterTrack& track : cue.tracks) {
      if (wave_rows_.count(track.wave_id) == 0) return _Fail(what + ": unknown wave " + std::to_string(track.wave_id));
    }
    if (cue.categories.size() > 16) return _Fail(what + ": at most 16 categories");
    if (!(cue.volume >= 0.0f && cue.volume <= 655.35f)) return _Fail(what + ": volume out of range");
  }
  if (sheet_.cues.size() > 0xFFFE || sheet_.waveforms.size() > 0xFFFE) return _Fail("too many cues or waveforms");
  return true;
}

uint32_t SheetBuilder::_Command(const Bytes& list) {
  const uint32_t row = commands_.AddRow();
  commands_.SetData(row, 0, list);
  return row;
}

uint32_t SheetBuilder::_WaveSynth(uint32_t wave_row) {
  const uint32_t row = synths_.AddRow();
  Bytes refs;
  AppendBe16(&refs, 1);  // a waveform
  AppendBe16(&refs, wave_row);
  synths_.SetUint(row, 0, 0);
  synths_.SetText(row, 1, "");
  synths_.SetUint(row, 2, kNone);
  synths_.SetData(row, 3, refs);
  synths_.SetUint(row, 5, kNone);
  synths_.SetUint(row, 7, kNone);
  synths_.SetUint(row, 8, kNone);
  synths_.SetUint(row, 10, kNone);
  synths_.SetUint(row, 11, kNone);
  return row;
}

Bytes SheetBuilder::_CategoryCommands(const AcbWriterCue& cue) const {
  Bytes list;
  if (cue.categories.empty()) return list;
  AppendBe16(&list, kCommandCategory);
  list.push_back(static_cast<uint8_t>(4 * cue.categories.size()));
  for (uint32_t id : cue.categories) AppendBe32(&list, id);
  return list;
}

Bytes SheetBuilder::_Weights(const AcbWriterCue& cue) const {
  Bytes weights;
  const bool any =
      std::any_of(cue.tracks.begin(), cue.tracks.end(), [](const AcbWriterTrack& t) { return t.has_weight; });
  if (!any) return weights;
  for (const AcbWriterTrack& track : cue.tracks) AppendBe16(&weights, track.weight);
  return weights;
}

int64_t SheetBuilder::_Length(const AcbWriterCue& cue) const {
  if (cue.length_ms >= 0) return cue.length_ms;
  // A looping waveform makes a cue without end (0xFFFFFFFF).
  auto length_of = [this](uint32_t wave_id) -> int64_t {
    const AcbWriterWaveform& wave = sheet_.waveforms[wave_rows_.at(wave_id)];
    if (wave.loop) return 0xFFFFFFFF;
    return wave.sampling_rate == 0 ? 0 : int64_t{wave.sample_count} * 1000 / wave.sampling_rate;
  };
  if (cue.kind == AcbWriterCueKind::kWaveform) return length_of(cue.wave_id);
  int64_t longest = 0;
  for (const AcbWriterTrack& track : cue.tracks) longest = std::max(longest, length_of(track.wave_id));
  return longest;
}

bool SheetBuilder::_Cue(const AcbWriterCue& cue, uint32_t* kind, uint32_t* index) {
  for (uint32_t id : cue.categories) categories_.insert(id);
  if (cue.kind == AcbWriterCueKind::kWaveform) {
    *kind = 1;
    *index = wave_rows_.at(cue.wave_id);
    return true;
  }
  const bool shuffle = cue.rule == AcbSelectRule::kShuffle;
  const Bytes categories = _CategoryCommands(cue);
  if (cue.kind == AcbWriterCueKind::kSynth) {
    // The cue's synth chooses among synth rows, each playing one waveform.
    std::vector<uint32_t> children;
    for (const AcbWriterTrack& track : cue.tracks) children.push_back(_WaveSynth(wave_rows_.at(track.wave_id)));
    Bytes refs;
    for (uint32_t child : children) {
      AppendBe16(&refs, 2);
      AppendBe16(&refs, child);
    }
    if (shuffle) refs.insert(refs.end(), refs.begin(), refs.end());  // the shuffled copy's room
    const uint32_t row = synths_.AddRow();
    synths_.SetUint(row, 0, static_cast<uint8_t>(cue.rule));
    synths_.SetText(row, 1, "");
    synths_.SetUint(row, 2, categories.empty() ? kNone : _Command(categories));
    synths_.SetData(row, 3, refs);
    synths_.SetUint(row, 5, kNone);
    synths_.SetUint(row, 7, kNone);
    synths_.SetUint(row, 8, kNone);
    synths_.SetData(row, 9, _Weights(cue));
    synths_.SetUint(row, 10, kNone);
    synths_.SetUint(row, 11, kNone);
    *kind = 2;
    *index = row;
    return true;
  }
  Bytes track_list;
  for (const AcbWriterTrack& track : cue.tracks) {
    const uint32_t synth = _WaveSynth(wave_rows_.at(track.wave_id));
    Bytes play;
    AppendBe16(&play, kCommandPlay);
    play.push_back(4);
    AppendBe16(&play, 2);  // a synth
    AppendBe16(&play, synth);
    const uint32_t row = tracks_.AddRow();
    tracks_.SetUint(row, 0, _Command(play));
    tracks_.SetUint(row, 1, kNone);
    tracks_.SetUint(row, 3, kNone);
    tracks_.SetUint(row, 5, kNone);
    AppendBe16(&track_list, row);
  }
  if (shuffle) track_list.insert(track_list.end(), track_list.begin(), track_list.end());
  const uint32_t row = sequences_.AddRow();
  const long volume = std::lround(cue.volume * 100.0f);
  sequences_.SetUint(row, 0, static_cast<uint16_t>(volume));
  sequences_.SetUint(row, 1, cue.tracks.size());
  sequences_.SetData(row, 2, track_list);
  sequences_.SetUint(row, 3, categories.empty() ? kNone : _Command(categories));
  sequences_.SetUint(row, 5, kNone);
  sequences_.SetUint(row, 7, kNone);
  sequences_.SetUint(row, 8, kNone);
  sequences_.SetData(row, 10, _Weights(cue));
  sequences_.SetUint(row, 11, static_cast<uint8_t>(cue.rule));
  sequences_.SetUint(row, 12, kNone);
  sequences_.SetUint(row, 13, kNone);
  *kind = 3;
  *index = row;
  return true;
}

bool SheetBuilder::Build(Bytes* acb, Bytes* stream_awb) {
  stream_awb->clear();
  if (!_Check()) return false;
  // Cues in id order (the reader bisects by id); names in byte order.
  std::vector<const AcbWriterCue*> cues;
  for (const AcbWriterCue& cue : sheet_.cues) cues.push_back(&cue);
  std::stable_sort(cues.begin(), cues.end(),
                   [](const AcbWriterCue* a, const AcbWriterCue* b) { return a->id < b->id; });
  UtfWriter cue_table = UtfUnnamedTable("cues", {kUtfUint32, kUtfUint8, kUtfUint16, kUtfString, kUtfUint16, kUtfVLData,
                                                 kUtfUint32, kUtfUint8, kUtfUint8});
  for (const AcbWriterCue* cue : cues) {
    uint32_t kind = 0;
    uint32_t index = 0;
    if (!_Cue(*cue, &kind, &index)) return false;
    const uint32_t row = cue_table.AddRow();
    cue_table.SetUint(row, 0, cue->id);
    cue_table.SetUint(row, 1, kind);
    cue_table.SetUint(row, 2, index);
    cue_table.SetText(row, 3, cue->user_data);
    cue_table.SetUint(row, 6, static_cast<uint32_t>(std::min<int64_t>(_Length(*cue), 0xFFFFFFFF)));
    cue_table.SetUint(row, 8, 1);
  }
  std::vector<size_t> by_name(cues.size());
  std::iota(by_name.begin(), by_name.end(), size_t{0});
  std::stable_sort(by_name.begin(), by_name.end(),
                   [&cues](size_t a, size_t b) { return cues[a]->name < cues[b]->name; });
  UtfWriter name_table = UtfUnnamedTable("cue_names", {kUtfString, kUtfUint16});
  for (size_t index : by_name) {
    const uint32_t row = name_table.AddRow();
    name_table.SetText(row, 0, cues[index]->name);
    name_table.SetUint(row, 1, index);
  }

  // Waveforms and the two banks.
  UtfWriter wave_table = UtfUnnamedTable("waveforms", {kUtfUint16, kUtfUint8, kUtfUint8, kUtfUint8, kUtfUint8,
                                                       kUtfUint16, kUtfUint32, kUtfUint16, kUtfUint16, kUtfUint16});
  std::vector<AwbWriterEntry> memory_entries;
  std::vector<AwbWriterEntry> stream_entries;
  for (const AcbWriterWaveform& wave : sheet_.waveforms) {
    const uint32_t row = wave_table.AddRow();
    wave_table.SetUint(row, 0, wave.stream ? kNone : wave.id);
    wave_table.SetUint(row, 1, wave.encoding);
    wave_table.SetUint(row, 2, wave.stream ? 1 : 0);
    wave_table.SetUint(row, 3, wave.channels);
    wave_table.SetUint(row, 4, wave.loop ? 1 : 0);
    wave_table.SetUint(row, 5, wave.sampling_rate);
    wave_table.SetUint(row, 6, wave.sample_count);
    wave_table.SetUint(row, 7, kNone);
    wave_table.SetUint(row, 8, 0);
    wave_table.SetUint(row, 9, wave.stream ? wave.id : kNone);
    (wave.stream ? stream_entries : memory_entries).push_back(AwbWriterEntry{wave.id, wave.data});
  }
  AwbWriterOptions bank_options;
  bank_options.alignment = sheet_.bank_alignment;
  Bytes memory_awb;
  if (!memory_entries.empty() && !AwbWrite(memory_entries, bank_options, &memory_awb, error_)) return false;
  if (!stream_entries.empty() && !AwbWrite(stream_entries, bank_options, stream_awb, error_)) return false;

  Bytes cue_bytes, name_bytes, wave_bytes;
  if (!UtfBuildTable(cue_table, &cue_bytes, error_) || !UtfBuildTable(name_table, &name_bytes, error_) ||
      !UtfBuildTable(wave_table, &wave_bytes, error_)) {
    return false;
  }
  cue_bytes_ = std::move(cue_bytes);
  name_bytes_ = std::move(name_bytes);
  wave_bytes_ = std::move(wave_bytes);
  return _Header(acb, memory_awb, *stream_awb);
}

bool SheetBuilder::_Header(Bytes* acb, const Bytes& memory_awb, const Bytes& stream_awb) {
  Bytes synth_bytes, sequence_bytes, track_bytes, command_bytes;
  if ((synths_.GetRowCount() > 0 && !UtfBuildTable(synths_, &synth_bytes, error_)) ||
      (sequences_.GetRowCount() > 0 && !UtfBuildTable(sequences_, &sequence_bytes, error_)) ||
      (tracks_.GetRowCount() > 0 && !UtfBuildTable(tracks_, &track_bytes, error_)) ||
      (commands_.GetRowCount() > 0 && !UtfBuildTable(commands_, &command_bytes, error_))) {
    return false;
  }
  const uint32_t version = sheet_.version;
  const bool slot_tables = version >= 0x01260000;
  // The stream bank: its name table, the copy of its header, and the work area
  // in which the loader keeps the slot's work block and handles.
  Bytes stream_names, stream_header, stream_work;
  if (!stream_awb.empty()) {
    const Bytes header = AwbHeaderOf(stream_awb);
    if (slot_tables) {
      UtfWriter names = UtfUnnamedTable("stream_banks", {kUtfString, kUtfVLData});
      names.SetText(names.AddRow(), 0, sheet_.name);
      UtfWriter headers = UtfUnnamedTable("stream_bank_headers", {kUtfVLData});
      headers.SetData(headers.AddRow(), 0, header);
      if (!UtfBuildTable(names, &stream_names, error_) || !UtfBuildTable(headers, &stream_header, error_)) return false;
    } else {
      stream_header = header;
    }
    const int64_t work =
        sheet_.stream_work_size >= 0 ? sheet_.stream_work_size : kStreamSlotWork + kStreamSlotHandles + 8;
    stream_work.assign(static_cast<size_t>(work), 0);
  }
  // Settings references: each category the cues name, by id.
  Bytes references;
  if (!categories_.empty() && version >= 0x01160000) {
    UtfWriter table = UtfUnnamedTable("settings_references", {kUtfUint8, kUtfString, kUtfString, kUtfUint32});
    for (uint32_t id : categories_) {
      const uint32_t row = table.AddRow();
      table.SetUint(row, 0, 3);
      table.SetText(row, 1, "");
      table.SetText(row, 2, "");
      table.SetUint(row, 3, id);
    }
    if (!UtfBuildTable(table, &references, error_)) return false;
  }
  Bytes cue_limit_work;
  if (sheet_.cue_limit_lists != 0 || sheet_.cue_limit_nodes != 0) {
    cue_limit_work.assign(8 + 48 * size_t{sheet_.cue_limit_lists} + 16 * size_t{sheet_.cue_limit_nodes}, 0);
  }

  UtfWriter header("cue_sheet_header");
  for (uint16_t c = 0; c < sheet_.header_columns; ++c) {
    UtfType type = kUtfUint8;
    switch (c) {
      case 0:
      case 2:
        type = kUtfUint32;
        break;
      case 5:
      case 7:
      case 8:
      case 9:
      case 10:
      case 11:
      case 12:
      case 14:
      case 15:
      case 16:
      case 17:
      case 18:
      case 19:
      case 20:
      case 21:
      case 23:
      case 27:
      case 28:
      case 30:
      case 31:
      case 32:
      case 33:
      case 37:
      case 38:
      case 39:
      case 40:
      case 62:
      case 63:
        type = kUtfVLData;
        break;
      case 24:
      case 25:
      case 42:
        type = kUtfUint16;
        break;
      case 29:
        type = kUtfFloat32;
        break;
      case 34:
        type = kUtfString;
        break;
      default:
        break;
    }
    header.AddColumn(nullptr, type);
  }
  if (sheet_.header_columns < 64) return _Fail("a cue sheet header needs 64 columns");
  const uint32_t r = header.AddRow();
  header.SetUint(r, 2, version);
  header.SetUint(r, 3, sheet_.kind);
  header.SetUint(r, 4, sheet_.target);
  header.SetData(r, 5, Bytes(sheet_.acf_hash.begin(), sheet_.acf_hash.end()));
  header.SetData(r, 7, cue_bytes_);
  header.SetData(r, 8, name_bytes_);
  header.SetData(r, 9, wave_bytes_);
  header.SetData(r, 14, synth_bytes);
  header.SetData(r, 15, command_bytes);
  header.SetData(r, 16, track_bytes);
  header.SetData(r, 17, sequence_bytes);
  header.SetData(r, 21, memory_awb);
  header.SetData(r, 23, cue_limit_work);
  header.SetUint(r, 24, sheet_.cue_limit_lists);
  header.SetUint(r, 25, sheet_.cue_limit_nodes);
  header.SetData(r, 27, stream_names);
  header.Set(r, 29, UtfCell::Float32(sheet_.volume));
  header.SetText(r, 34, sheet_.name);
  header.SetData(r, 38, references);
  header.SetUint(r, 41, sheet_.limit_mode);
  header.SetUint(r, 42, sheet_.limit_count);
  header.SetData(r, 62, stream_work);
  header.SetData(r, 63, stream_header);
  return UtfBuildTable(header, acb, error_);
}

}  // namespace

bool AcbWrite(const AcbWriterSheet& sheet, std::vector<uint8_t>* acb, std::vector<uint8_t>* stream_awb,
              std::string* error) {
  SheetBuilder builder(sheet, error);
  return builder.Build(acb, stream_awb);
}

// --- Text description ------------------------------------------------------------------

namespace {

bool ParseRule(const std::string& text, AcbSelectRule* out) {
  static const std::pair<const char*, AcbSelectRule> kRules[] = {
      {"polyphonic", AcbSelectRule::kPolyphonic},
      {"sequential", AcbSelectRule::kSequential},
      {"shuffle", AcbSelectRule::kShuffle},
      {"random", AcbSelectRule::kRandom},
      {"random_no_repeat", AcbSelectRule::kRandomNoRepeat},
      {"switch_by_time", AcbSelectRule::kSwitchByTime},
      {"combo_sequential", AcbSelectRule::kComboSequential},
  };
  for (const auto& [name, rule] : kRules) {
    if (text == name) {
      *out = rule;
      return true;
    }
  }
  return false;
}

}  // namespace

bool AcbParseDescription(const std::string& text, AcbWriterSheet* out, std::string* error) {
  *out = AcbWriterSheet{};
  DescriptionLines lines(text);
  std::vector<std::string> words;
  AcbWriterCue* cue = nullptr;
  // Wave references, checked once every wave is known.
  std::vector<std::pair<int32_t, uint32_t>> references;
  auto fail = [&](const std::string& reason) { return lines.Fail(error, reason); };
  auto fail_at = [error](int32_t line, const std::string& reason) {
    *error = "line " + std::to_string(line) + ": " + reason;
    return false;
  };
  while (lines.Next(&words)) {
    const int32_t number = lines.line();
    const std::string& full = lines.text();
    const std::string& verb = words[0];
    uint64_t value = 0;
    if (verb == "sheet") {
      if (words.size() != 2) return fail("sheet takes one name");
      out->name = words[1];
    } else if (verb == "version") {
      if (words.size() != 2 || !DescriptionNumber(words[1], 0xFFFFFFFF, &value)) return fail("version takes one number");
      out->version = static_cast<uint32_t>(value);
    } else if (verb == "acf_hash") {
      if (words.size() != 2 || words[1].size() != 32) return fail("acf_hash takes 32 hex digits");
      for (size_t i = 0; i < 16; ++i) {
        if (!DescriptionNumber("0x" + words[1].substr(2 * i, 2), 0xFF, &value)) return fail("acf_hash takes 32 hex digits");
        out->acf_hash[i] = static_cast<uint8_t>(value);
      }
    } else if (verb == "acf") {
      if (words.size() != 2) return fail("acf takes one file");
      out->acf_file = words[1];
    } else if (verb == "wave") {
      if (words.size() < 3) return fail("wave takes an ID and a file");
      AcbWriterWaveform wave;
      wave.line = number;
      if (!DescriptionNumber(words[1], 0xFFFE, &value)) return fail("bad wave ID " + words[1]);
      wave.id = static_cast<uint32_t>(value);
      wave.file = words[2];
      for (size_t i = 3; i < words.size(); ++i) {
        std::string key, text_value;
        if (words[i] == "stream") {
          wave.stream = true;
        } else if (words[i] == "memory") {
          wave.stream = false;
        } else if (words[i] == "loop") {
          wave.loop = true;
        } else if (DescriptionKey(words[i], &key, &text_value) && key == "channels") {
          if (!DescriptionNumber(text_value, 255, &value) || value == 0) return fail("bad channel count " + text_value);
          wave.channels = static_cast<uint8_t>(value);
        } else if (key == "rate") {
          if (!DescriptionNumber(text_value, 0xFFFF, &value) || value == 0) return fail("bad rate " + text_value);
          wave.sampling_rate = static_cast<uint16_t>(value);
        } else if (key == "samples") {
          if (!DescriptionNumber(text_value, 0xFFFFFFFF, &value)) return fail("bad sample count " + text_value);
          wave.sample_count = static_cast<uint32_t>(value);
          wave.sample_count_given = true;
        } else {
          return fail("unknown wave option " + words[i]);
        }
      }
      for (const AcbWriterWaveform& other : out->waveforms) {
        if (other.id == wave.id) return fail("wave " + std::to_string(wave.id) + " declared twice");
      }
      out->waveforms.push_back(wave);
    } else if (verb == "cue") {
      if (words.size() < 3 || words.size() > 4) return fail("cue takes an ID, a name and a kind");
      AcbWriterCue next;
      next.line = number;
      if (!DescriptionNumber(words[1], 0x7FFFFFFF, &value)) return fail("bad cue ID " + words[1]);
      next.id = static_cast<uint32_t>(value);
      next.name = words[2];
      for (const AcbWriterCue& other : out->cues) {
        if (other.id == next.id) return fail("cue " + std::to_string(next.id) + " declared twice");
        if (other.name == next.name) return fail("cue name " + next.name + " used twice");
      }
      if (words.size() == 4) {
        std::string key, text_value;
        if (!DescriptionKey(words[3], &key, &text_value)) return fail("bad cue kind " + words[3]);
        if (key == "wave") {
          if (!DescriptionNumber(text_value, 0xFFFE, &value)) return fail("bad wave ID " + text_value);
          next.kind = AcbWriterCueKind::kWaveform;
          next.wave_id = static_cast<uint32_t>(value);
          references.emplace_back(number, next.wave_id);
        } else if (key == "sequence" || key == "synth") {
          next.kind = key == "sequence" ? AcbWriterCueKind::kSequence : AcbWriterCueKind::kSynth;
          if (!ParseRule(text_value, &next.rule)) return fail("unknown rule " + text_value);
        } else {
          return fail("bad cue kind " + words[3]);
        }
      }
      out->cues.push_back(next);
      cue = &out->cues.back();
    } else if (verb == "track" || verb == "volume" || verb == "category" || verb == "length" || verb == "user") {
      if (cue == nullptr) return fail(verb + " outside a cue");
      if (verb == "track") {
        if (cue->kind == AcbWriterCueKind::kWaveform) return fail("a wave cue has no tracks");
        AcbWriterTrack track;
        bool has_wave = false;
        for (size_t i = 1; i < words.size(); ++i) {
          std::string key, text_value;
          if (!DescriptionKey(words[i], &key, &text_value)) return fail("bad track option " + words[i]);
          if (key == "wave") {
            if (!DescriptionNumber(text_value, 0xFFFE, &value)) return fail("bad wave ID " + text_value);
            track.wave_id = static_cast<uint32_t>(value);
            has_wave = true;
          } else if (key == "weight") {
            if (!DescriptionNumber(text_value, 0xFFFF, &value)) return fail("bad weight " + text_value);
            track.weight = static_cast<uint16_t>(value);
            track.has_weight = true;
          } else {
            return fail("bad track option " + words[i]);
          }
        }
        if (!has_wave) return fail("track needs wave=ID");
        references.emplace_back(number, track.wave_id);
        cue->tracks.push_back(track);
      } else if (verb == "volume") {
        if (cue->kind != AcbWriterCueKind::kSequence) return fail("volume needs a sequence cue");
        float volume = -1.0f;
        if (words.size() != 2 || !DescriptionFloat(words[1], &volume) || !(volume >= 0.01f && volume <= 655.35f)) {
          return fail("volume takes a number from 0.01 to 655.35");
        }
        cue->volume = volume;
      } else if (verb == "category") {
        if (cue->kind == AcbWriterCueKind::kWaveform) return fail("categories need a sequence or synth cue");
        if (words.size() != 2 || !DescriptionNumber(words[1], 0xFFFFFFFF, &value)) return fail("category takes one ID");
        if (cue->categories.size() == 16) return fail("at most 16 categories");
        cue->categories.push_back(static_cast<uint32_t>(value));
      } else if (verb == "length") {
        if (words.size() != 2 || !DescriptionNumber(words[1], 0xFFFFFFFE, &value)) return fail("length takes milliseconds");
        cue->length_ms = static_cast<int64_t>(value);
      } else {
        // The rest of the line after the word "user", comment and all.
        const size_t at = full.find("user");
        size_t start = at + 4;
        while (start < full.size() && (full[start] == ' ' || full[start] == '\t')) ++start;
        cue->user_data = full.substr(start);
      }
    } else {
      return fail("unknown statement " + verb);
    }
  }
  for (const auto& [at, wave_id] : references) {
    bool known = false;
    for (const AcbWriterWaveform& wave : out->waveforms) known = known || wave.id == wave_id;
    if (!known) return fail_at(at, "unknown wave " + std::to_string(wave_id));
  }
  for (const AcbWriterCue& c : out->cues) {
    if (c.kind != AcbWriterCueKind::kWaveform && c.tracks.empty()) {
      return fail_at(c.line, "cue " + std::to_string(c.id) + " has no tracks");
    }
  }
  return true;
}
