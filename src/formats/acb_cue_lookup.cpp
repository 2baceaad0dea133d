// Lookups on a loaded cue sheet: cues by id, name and index, cue information,
// waveform information, playback positions, stream slots, parameter factors
// and AISAC graphs.
#include <cmath>
#include <cstring>

#include "formats/acb_cue_sheet.h"
#include "formats/acb_settings_bridge.h"
#include "formats/cri_error.h"
#include "kernel/byte_order.h"

namespace {

// Cue table columns.
enum : uint32_t { kCueId = 0, kCueKind = 1, kCueRow = 2, kCueUser = 3, kCueMap = 5, kCueLength = 6, kCueMapSize = 7,
                  kCueFlag = 8 };

constexpr int32_t kMaxSearchDepth = 16;  // nested synths and links followed by the waveform search
constexpr int32_t kSearchBudget = 4096;  // elements visited by one search

// Bisection over rows [0, count - 1], starting at count / 2; `compare` gives
// the row key against the wanted one (<0 smaller, 0 equal, >0 larger).
template <typename Compare>
int32_t BisectRows(uint32_t count, Compare compare) {
  if (count == 0) return -1;
  int64_t lo = 0;
  int64_t hi = static_cast<int64_t>(count) - 1;
  int64_t mid = count / 2;
  while (lo <= hi) {
    const int c = compare(static_cast<uint32_t>(mid));
    if (c == 0) return static_cast<int32_t>(mid);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
    mid = (lo + hi) / 2;
  }
  return -1;
}

int CompareText(const char* key, const char* wanted) {
  return std::strcmp(key != nullptr ? key : "", wanted);
}

float Degrees(float radians) { return radians * 180.0f / 3.14159265358979f; }
float Radians(float degrees) { return degrees * 3.14159265358979f / 180.0f; }

}  // namespace

bool CriAtomTblCsb::SequenceColumnRead(uint32_t column) const {
  const uint16_t columns = tables_.sequence.columns();
  if (kind_ == 0) {
    if (column == 7) return columns >= 8;
    if (column == 8 || column == 9) return columns >= 10;
    return columns >= 14;
  }
  if (columns == 9) return column == 7;
  if (columns == 11) return column <= 9;
  return columns == 15;
}

bool CriAtomTblCsb::BlockSequenceColumnRead(uint32_t column) const {
  const uint16_t columns = tables_.block_sequence.columns();
  if (kind_ == 0) {
    if (column <= 8) return columns >= 9;
    if (column == 9) return columns >= 10;
    return columns >= 14;
  }
  if (columns == 8) return column <= 8;
  if (columns == 11) return column <= 9;
  return columns == 15;
}

bool CriAtomTblCsb::GetCueIndexById(int32_t id, uint16_t* index) const {
  *index = 0xFFFF;
  if (!loaded_) return false;
  const IndexedUtfTable& cue = tables_.cue.view;
  const int32_t row = BisectRows(tables_.cue.rows(), [&](uint32_t r) {
    const int32_t key = static_cast<int32_t>(cue.GetUint32(r, kCueId));
    return key < id ? -1 : (key > id ? 1 : 0);
  });
  if (row < 0 || row >= 0xFFFF) return false;
  *index = static_cast<uint16_t>(row);
  return true;
}

bool CriAtomTblCsb::GetCueIndexByName(const char* name, uint16_t* index) const {
  *index = 0xFFFF;
  if (!loaded_ || name == nullptr) return false;
  if (tables_.cue.rows() > 0 && tables_.cue_name.rows() == 0) {
    CriErrorReport("E2015121605:The cuesheet(%s) has no cue name information.", name_);
    return false;
  }
  const IndexedUtfTable& names = tables_.cue_name.view;
  const int32_t row =
      BisectRows(tables_.cue_name.rows(), [&](uint32_t r) { return CompareText(names.GetString(r, 0), name); });
  if (row < 0) return false;
  const uint16_t cue = names.GetUint16(static_cast<uint32_t>(row), 1);
  if (cue >= tables_.cue.rows()) return false;  // a name row pointing past the cue table names no cue
  *index = cue;
  return true;
}

bool CriAtomTblCsb::IsValidCueIndex(int32_t index) const {
  return loaded_ && index >= 0 && static_cast<uint32_t>(index) < tables_.cue.rows();
}

bool CriAtomTblCsb::ExistsCueById(int32_t id) const {
  uint16_t index;
  return GetCueIndexById(id, &index);
}

bool CriAtomTblCsb::ExistsCueByName(const char* name) const {
  uint16_t index;
  return GetCueIndexByName(name, &index);
}

int32_t CriAtomTblCsb::GetCueIdByIndex(int32_t index) const {
  if (!IsValidCueIndex(index)) return -1;
  return static_cast<int32_t>(tables_.cue.view.GetUint32(static_cast<uint32_t>(index), kCueId));
}

int32_t CriAtomTblCsb::GetCueIdByName(const char* name) const {
  uint16_t index;
  return GetCueIndexByName(name, &index) ? GetCueIdByIndex(index) : -1;
}

uint16_t CriAtomTblCsb::GetCueIndexFromId(int32_t id) const {
  uint16_t index;
  GetCueIndexById(id, &index);
  return index;
}

uint16_t CriAtomTblCsb::GetCueIndexFromName(const char* name) const {
  uint16_t index;
  GetCueIndexByName(name, &index);
  return index;
}

namespace {

const char* NameOfIndex(const CriAtomTblCsb::Tables& t, int32_t index) {
  for (uint32_t r = 0; r < t.cue_name.rows(); ++r) {
    if (t.cue_name.view.GetUint16(r, 1) == index) return t.cue_name.view.GetString(r, 0);
  }
  CriErrorReport("E2009121503:Can not find specified cue. (Index:%d)", index);
  return nullptr;
}

}  // namespace

const char* CriAtomTblCsb::GetCueNameById(int32_t id) const {
  if (!loaded_) return nullptr;
  if (tables_.cue.rows() > 0 && tables_.cue_name.rows() == 0) {
    CriErrorReport("E2015121604:The cuesheet(%s) has no cue name information.", name_);
    return nullptr;
  }
  uint16_t index;
  if (!GetCueIndexById(id, &index)) return nullptr;
  return NameOfIndex(tables_, index);
}

const char* CriAtomTblCsb::GetCueNameByIndex(int32_t index) const {
  if (!loaded_) return nullptr;
  if (tables_.cue.rows() > 0 && tables_.cue_name.rows() == 0) {
    CriErrorReport("E2015121603:The cuesheet(%s) has no cue name information.", name_);
    return nullptr;
  }
  if (!IsValidCueIndex(index)) return nullptr;
  return NameOfIndex(tables_, index);
}

uint32_t CriAtomTblCsb::GetCueLengthByIndex(int32_t index) const {
  if (!IsValidCueIndex(index)) return 0;
  return tables_.cue.columns() > kCueLength ? tables_.cue.view.GetUint32(static_cast<uint32_t>(index), kCueLength)
                                             : 0;
}

uint32_t CriAtomTblCsb::GetCueLengthById(int32_t id) const {
  uint16_t index;
  return GetCueIndexById(id, &index) ? GetCueLengthByIndex(index) : 0;
}

uint32_t CriAtomTblCsb::GetCueLengthByName(const char* name) const {
  uint16_t index;
  return GetCueIndexByName(name, &index) ? GetCueLengthByIndex(index) : 0;
}

const char* CriAtomTblCsb::GetUserDataById(int32_t id) const {
  uint16_t index;
  return GetCueIndexById(id, &index) ? tables_.cue.view.GetString(index, kCueUser) : nullptr;
}

const char* CriAtomTblCsb::GetUserDataByName(const char* name) const {
  uint16_t index;
  return GetCueIndexByName(name, &index) ? tables_.cue.view.GetString(index, kCueUser) : nullptr;
}

int32_t CriAtomTblCsb::GetCueAisacControlMap(int32_t index, CriAtomCueAisacMap* out) const {
  *out = CriAtomCueAisacMap{nullptr, 0, false};
  if (!IsValidCueIndex(index)) return 0;
  const IndexedUtfTable& cue = tables_.cue.view;
  const uint32_t row = static_cast<uint32_t>(index);
  if (tables_.cue.columns() < 8) {
    // The short form: a 4-byte mask in the row itself.
    if (kCueMap >= cue.column_count || cue.row_offsets[kCueMap] == IndexedUtfTable::kNotInRow) {
      if (kCueMap < cue.column_count && cue.constant_offsets[kCueMap] != 0 &&
          cue.constant_offsets[kCueMap] + 4u <= cue.table_size) {
        *out = CriAtomCueAisacMap{cue.base + cue.constant_offsets[kCueMap], 4, true};
        return 1;
      }
      return 0;
    }
    const uint8_t* cell = cue.rows + static_cast<uint64_t>(row) * cue.row_width + cue.row_offsets[kCueMap];
    if (cell + 4 > cue.base + cue.table_size) return 0;
    *out = CriAtomCueAisacMap{cell, 4, true};
    return 1;
  }
  uint32_t size = 0;
  const uint8_t* map = cue.GetData(row, kCueMap, &size);
  uint32_t length = cue.GetUint8(row, kCueMapSize);
  if (length > size) length = size;  // never past the block
  *out = CriAtomCueAisacMap{map, map != nullptr ? length : 0, false};
  return 1;
}

int32_t CriAtomTblCsb::GetNumCues() const {
  if (!loaded_) return 0;
  const uint32_t rows = tables_.cue.rows();
  if (kind_ == 0 || kind_ == 2 || kind_ == 3) return static_cast<int32_t>(rows);
  if (kind_ != 1) return 0;
  uint32_t n = rows;
  while (n > 0 && tables_.cue.view.GetUint32(n - 1, kCueId) == 0x7FFFFFFF) --n;
  return static_cast<int32_t>(n);
}

int32_t CriAtomTblCsb::GetCueInfo(int32_t index, CriAtomCueInfo* out) const {
  if (!IsValidCueIndex(index)) return 0;
  const uint32_t row = static_cast<uint32_t>(index);
  const IndexedUtfTable& cue = tables_.cue.view;
  CriAtomCueInfo info{};
  info.id = static_cast<int32_t>(cue.GetUint32(row, kCueId));
  info.name = nullptr;
  for (uint32_t r = 0; r < tables_.cue_name.rows(); ++r) {
    if (tables_.cue_name.view.GetUint16(r, 1) == row) {
      info.name = tables_.cue_name.view.GetString(r, 0);
      break;
    }
  }
  info.user_data = cue.GetString(row, kCueUser);
  const uint32_t length = tables_.cue.columns() > kCueLength ? cue.GetUint32(row, kCueLength) : 0;
  info.length_ms = length == 0xFFFFFFFF ? -1 : static_cast<int64_t>(length);
  for (int16_t& c : info.categories) c = -1;
  info.limit_count = -1;
  info.command43_value = 100;
  info.cue_flag = tables_.cue.columns() > kCueFlag ? cue.GetUint8(row, kCueFlag) : 1;
  info.cone_inside_degrees = kCriAtomDefaultConeInside;
  info.cone_outside_degrees = kCriAtomDefaultConeOutside;
  info.min_distance = kCriAtomDefaultMinDistance;
  info.max_distance = kCriAtomDefaultMaxDistance;
  info.doppler_factor = kCriAtomDefaultDopplerFactor;
  info.command108_value = -1;
  info.game_variable = CriAtomCueGameVariable{"", 0xFFFF, 0, 0.0f};

  const uint8_t kind = cue.GetUint8(row, kCueKind);
  const uint32_t ref = cue.GetUint16(row, kCueRow);
  int32_t command_row = -1;
  if (kind == kAcbRefSynth && ref < tables_.synth.rows()) {
    command_row = tables_.synth.view.GetIndex(ref, 2);
    info.kind_figure = tables_.synth.view.GetUint8(ref, 0);
  } else if (kind == kAcbRefSequence && ref < tables_.sequence.rows()) {
    command_row = tables_.sequence.view.GetIndex(ref, 3);
    info.kind_figure = SequenceColumnRead(11) ? tables_.sequence.view.GetUint8(ref, 11) : 0;
  } else if (kind == kAcbRefBlockSequence && ref < tables_.block_sequence.rows()) {
    command_row = tables_.block_sequence.view.GetIndex(ref, 3);
    info.block_count = tables_.block_sequence.view.GetUint16(ref, 4);
  }
  uint32_t size = 0;
  const uint8_t* list = GetCommandList(command_row, &size);
  AcbCommandReader reader(list, size);
  AcbCommand c;
  int32_t category_slot = 0;
  bool stop = false;
  while (!stop && reader.Next(&c)) {
    const uint8_t* p = c.payload;
    switch (c.code) {
      case 43:
        if (c.length >= 1) info.command43_value = p[0];
        break;
      case 65:
        for (uint32_t at = 0; at + 4 <= c.length && category_slot < kCriAtomCueCategorySlots; at += 4) {
          const int32_t category = AcbSettingsCategoryIndexById(ReadBe32(p + at));
          if (category >= 0) info.categories[category_slot] = static_cast<int16_t>(category);
          ++category_slot;
        }
        break;
      case 67:
        if (c.length >= 4) {
          const float a = ReadBe16(p) * 360.0f / 10000.0f;
          const float b = ReadBe16(p + 2) * 360.0f / 10000.0f;
          float half_out = Radians(b * 0.5f);
          if (half_out > Radians(180.0f)) half_out = Radians(180.0f);
          float half_in = Radians(a * 0.5f);
          if (half_in > half_out) half_in = half_out;
          const float inside = std::fmin(Degrees(half_in * 2.0f), Degrees(half_out * 2.0f));
          float outside = Degrees(half_out * 2.0f);
          if (outside > 360.0f) outside = 360.0f;
          info.cone_inside_degrees = inside;
          info.cone_outside_degrees = outside;
        }
        break;
      case 68:
      case 69:
        if (c.length >= 4) {
          const uint32_t bits = ReadBe32(p);
          float value;
          std::memcpy(&value, &bits, 4);
          (c.code == 68 ? info.min_distance : info.max_distance) = value;
        }
        break;
      case 72:
        if (c.length >= 1) info.summed_value += p[0];
        break;
      case 73:
      case 79:
        if (c.length >= 4 && ReadBe16(p) != 0) info.limit_count = ReadBe16(p);
        break;
      case 74:
        if (c.length >= 2) info.doppler_factor = ReadBe16(p) / 100.0f;
        break;
      case 75:
        if (c.length >= 2) info.command75_value = ReadBe16(p);
        break;
      case 78:
        if (c.length >= 2) info.command78_value = ReadBe16(p);
        break;
      case 80:
        if (c.length >= 2) info.summed_value += p[1];
        break;
      case 108:
        if (c.length >= 2) info.command108_value = ReadBe16(p);
        break;
      case 114:
        if (c.length >= 1) info.command114_value = p[0];
        break;
      case 91:
      case 92: {
        if (c.length >= 2) {
          AcbSettingsGameVariable variable;
          const bool found = c.code == 91 ? AcbSettingsGameVariableById(ReadBe16(p), &variable)
                                          : AcbSettingsGameVariableByName(GetStringValue(ReadBe16(p)), &variable);
          if (found) info.game_variable = CriAtomCueGameVariable{variable.name, variable.index, variable.id,
                                                                 variable.value};
        }
        stop = true;
        break;
      }
      default:
        break;
    }
  }
  *out = info;
  return 1;
}

// ---- Waveform information ----

int32_t CriAtomTblCsb::GetWaveformInfoByRow(uint32_t row, CriAtomWaveformInfo* out,
                                           CriAtomWaveformExtension* extension) const {
  if (extension != nullptr) *extension = CriAtomWaveformExtension{false, 0, 0};
  if (!loaded_ || row >= tables_.waveform.rows()) return 0;
  const auto& t = tables_.waveform;
  const IndexedUtfTable& w = t.view;
  CriAtomWaveformInfo info{};
  info.wave_id = -1;
  info.stream_wave_id = -1;
  info.extension_row = -1;
  const uint8_t code = w.GetUint8(row, 1);
  if (code == 14 || code == 15) {
    info.encoding = 0;
    info.variant_mode = code == 14 ? 2 : 1;
  } else if (code == 16 || code == 17) {
    info.encoding = 2;
    info.variant_mode = code == 16 ? 2 : 1;
  } else {
    info.encoding = code;
  }
  info.storage = w.GetUint8(row, 2);
  info.channel_count = w.GetUint8(row, 3);
  info.loop_flag = w.GetUint8(row, 4);
  info.sampling_rate = w.GetUint16(row, 5);
  info.num_samples = w.GetUint32(row, 6);
  const int16_t id0 = static_cast<int16_t>(w.GetUint16(row, 0));
  const uint16_t columns = t.columns();
  if (columns == 10) {
    if (info.storage == 0 || info.storage == 2) info.wave_id = id0;
    if (info.storage == 1 || info.storage == 2) info.stream_wave_id = static_cast<int16_t>(w.GetUint16(row, 9));
  } else if (columns == 9) {
    if (info.storage == 0) info.wave_id = id0;
    if (info.storage == 1) info.stream_wave_id = id0;
  } else {
    if (info.storage == 0) info.wave_id = id0;
    if (info.storage == 1) info.stream_wave_id = id0;
  }
  if (columns > 8) info.stream_slot = w.GetUint16(row, 8);
  if (columns > 7) {
    if (w.types[7] == kUtfVLData) {
      info.extension_data = w.GetData(row, 7, &info.extension_size);
    } else {
      const uint16_t ext = w.GetUint16(row, 7);
      info.extension_row = ext == 0xFFFF ? -1 : static_cast<int16_t>(ext);
    }
  }
  if (extension != nullptr && version_ >= 0x01240000 && info.extension_row >= 0 &&
      static_cast<uint32_t>(info.extension_row) < tables_.waveform_extension.rows()) {
    extension->present = true;
    extension->value0 = tables_.waveform_extension.view.GetUint32(info.extension_row, 0);
    extension->value1 = tables_.waveform_extension.view.GetUint32(info.extension_row, 1);
  }
  *out = info;
  return 1;
}

int32_t CriAtomTblCsb::_WaveformFromEventList(int32_t command_row, bool only_2000, int32_t depth, int32_t* budget,
                                             CriAtomWaveformInfo* out) const {
  uint32_t size = 0;
  const uint8_t* list_bytes = GetCommandList(command_row, &size);
  AcbCommandReader reader(list_bytes, size);
  AcbCommand c;
  while (reader.Next(&c)) {
    if (c.code == 4000) break;
    const bool note = c.code == 2000 || (!only_2000 && c.code == 2003);
    if (!note || c.length < 4) continue;
    if (_FirstWaveform(static_cast<uint16_t>(ReadBe16(c.payload)), ReadBe16(c.payload + 2), depth + 1, budget,
                       out)) {
      return 1;
    }
  }
  return 0;
}

int32_t CriAtomTblCsb::_FirstWaveform(uint16_t kind, uint32_t row, int32_t depth, int32_t* budget,
                                      CriAtomWaveformInfo* out) const {
  // Cyclic or hugely branching references end the search.
  if (depth > kMaxSearchDepth || --*budget < 0) return 0;
  const Tables& t = tables_;
  // Tracks (a list of big-endian rows, at most what the list holds), each through its event list.
  auto first_of_tracks = [&](const uint8_t* tracks, uint32_t size, uint32_t count, bool only_2000) -> int32_t {
    if (count > size / 2) count = size / 2;
    for (uint32_t i = 0; i < count; ++i) {
      const uint16_t track = ReadBe16(tracks + 2 * i);
      if (track >= t.track.rows()) continue;
      if (_WaveformFromEventList(t.track.view.GetIndex(track, 0), only_2000, depth, budget, out)) return 1;
    }
    return 0;
  };
  switch (kind) {
    case kAcbRefWaveform:
      return GetWaveformInfoByRow(row, out);
    case kAcbRefSynth:
    case kAcbRefSynthLink: {
      if (row >= t.synth.rows()) return 0;
      uint32_t size = 0;
      const uint8_t* refs = t.synth.view.GetData(row, 3, &size);
      uint32_t count = size / 4;
      if (t.synth.view.GetUint8(row, 0) == 2) count = size / 8;
      for (uint32_t i = 0; i < count; ++i) {
        if (_FirstWaveform(ReadBe16(refs + 4 * i), ReadBe16(refs + 4 * i + 2), depth + 1, budget, out)) return 1;
      }
      return 0;
    }
    case kAcbRefSequence:
    case kAcbRefSequenceLink: {
      if (row >= t.sequence.rows()) return 0;
      uint32_t size = 0;
      const uint8_t* tracks = t.sequence.view.GetData(row, 2, &size);
      return first_of_tracks(tracks, size, t.sequence.view.GetUint16(row, 1), false);
    }
    case kAcbRefBlockSequence: {
      if (row >= t.block_sequence.rows()) return 0;
      uint32_t size = 0;
      const uint8_t* blocks = t.block_sequence.view.GetData(row, 5, &size);
      if (size < 2 || t.block_sequence.view.GetUint16(row, 4) == 0) return 0;
      const uint16_t block = ReadBe16(blocks);
      if (block >= t.block.rows()) return 0;
      uint32_t tracks_size = 0;
      const uint8_t* tracks = t.block.view.GetData(block, 1, &tracks_size);
      return first_of_tracks(tracks, tracks_size, t.block.view.GetUint16(block, 0), true);
    }
    case kAcbRefOutsideLink: {
      if (row >= t.outside_link.rows()) return 0;
      const uint32_t id = t.outside_link.view.GetUint32(row, 0);
      const char* name = id == 0xFFFFFFFF ? GetStringValue(t.outside_link.view.GetUint16(row, 1)) : nullptr;
      for (CriAtomTblCsb* sheet = FirstLoaded(); sheet != nullptr; sheet = sheet->NextLoaded()) {
        uint16_t index;
        const bool found = id == 0xFFFFFFFF ? (name != nullptr && sheet->GetCueIndexByName(name, &index))
                                            : sheet->GetCueIndexById(static_cast<int32_t>(id), &index);
        if (!found) continue;
        const IndexedUtfTable& cue = sheet->tables_.cue.view;
        return sheet->_FirstWaveform(cue.GetUint8(index, kCueKind), cue.GetUint16(index, kCueRow), depth + 1, budget,
                                     out);
      }
      return 0;
    }
    default:
      return 0;
  }
}

int32_t CriAtomTblCsb::GetWaveformInfoByIndex(int32_t index, CriAtomWaveformInfo* out) const {
  if (!IsValidCueIndex(index)) return 0;
  const IndexedUtfTable& cue = tables_.cue.view;
  int32_t budget = kSearchBudget;
  return _FirstWaveform(cue.GetUint8(index, kCueKind), cue.GetUint16(index, kCueRow), 0, &budget, out);
}

int32_t CriAtomTblCsb::GetWaveformInfoById(int32_t id, CriAtomWaveformInfo* out) const {
  uint16_t index;
  return GetCueIndexById(id, &index) ? GetWaveformInfoByIndex(index, out) : 0;
}

int32_t CriAtomTblCsb::GetWaveformInfoByName(const char* name, CriAtomWaveformInfo* out) const {
  uint16_t index;
  return GetCueIndexByName(name, &index) ? GetWaveformInfoByIndex(index, out) : 0;
}

// ---- Other per-cue queries ----

namespace {

int32_t Command114(const CriAtomTblCsb& sheet, uint16_t index) {
  const CriAtomTblCsb::Tables& t = sheet.GetTables();
  const uint8_t kind = t.cue.view.GetUint8(index, kCueKind);
  const uint32_t ref = t.cue.view.GetUint16(index, kCueRow);
  int32_t row = -1;
  if (kind == kAcbRefSynth && ref < t.synth.rows()) {
    row = t.synth.view.GetIndex(ref, 2);
  } else if (kind == kAcbRefSequence && ref < t.sequence.rows()) {
    row = t.sequence.view.GetIndex(ref, 3);
  } else {
    return 0;
  }
  uint32_t size = 0;
  const uint8_t* list_bytes = sheet.GetCommandList(row, &size);
  AcbCommandReader reader(list_bytes, size);
  AcbCommand c;
  while (reader.Next(&c)) {
    if (c.code == 114 && c.length >= 1) return c.payload[0];
  }
  return 0;
}

}  // namespace

int32_t CriAtomTblCsb::GetCueCommand114ValueById(int32_t id) const {
  uint16_t index;
  return GetCueIndexById(id, &index) ? Command114(*this, index) : -1;
}

int32_t CriAtomTblCsb::GetCueCommand114ValueByName(const char* name) const {
  uint16_t index;
  return GetCueIndexByName(name, &index) ? Command114(*this, index) : -1;
}

int32_t CriAtomTblCsb::GetLimitHolders(int32_t index) const {
  if (!IsValidCueIndex(index)) return -1;
  const uint8_t kind = tables_.cue.view.GetUint8(index, kCueKind);
  const uint32_t ref = tables_.cue.view.GetUint16(index, kCueRow);
  int32_t row = -1;
  if (kind == kAcbRefSynth && ref < tables_.synth.rows()) row = tables_.synth.view.GetIndex(ref, 2);
  if (kind == kAcbRefSequence && ref < tables_.sequence.rows()) row = tables_.sequence.view.GetIndex(ref, 3);
  if (kind == kAcbRefBlockSequence && ref < tables_.block_sequence.rows()) {
    row = tables_.block_sequence.view.GetIndex(ref, 3);
  }
  uint32_t size = 0;
  const uint8_t* list_bytes = GetCommandList(row, &size);
  AcbCommandReader reader(list_bytes, size);
  AcbCommand c;
  while (reader.Next(&c)) {
    if ((c.code == 73 || c.code == 79) && c.length >= 4) return CountLimitHolders(ReadBe16(c.payload + 2));
  }
  return -1;
}

int32_t CriAtomTblCsb::GetBlockIndexByName(int32_t cue_index, const char* block_name) const {
  if (!IsValidCueIndex(cue_index) || block_name == nullptr) return -1;
  if (tables_.cue.view.GetUint8(cue_index, kCueKind) != kAcbRefBlockSequence) return -1;
  const uint32_t seq = tables_.cue.view.GetUint16(cue_index, kCueRow);
  if (seq >= tables_.block_sequence.rows()) return -1;
  uint32_t size = 0;
  const uint8_t* blocks = tables_.block_sequence.view.GetData(seq, 5, &size);
  uint32_t count = tables_.block_sequence.view.GetUint16(seq, 4);
  if (count > size / 2) count = size / 2;
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t block = ReadBe16(blocks + 2 * i);
    if (block >= tables_.block.rows()) continue;
    const char* name = GetStringValue(tables_.block.view.GetUint16(block, 9));
    if (name != nullptr && std::strcmp(name, block_name) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

bool CriAtomTblCsb::NextBlock(uint32_t block_sequence_row, uint32_t block_row, uint16_t* next_row,
                              uint16_t* position) const {
  if (block_sequence_row >= tables_.block_sequence.rows()) return false;
  uint32_t size = 0;
  const uint8_t* blocks = tables_.block_sequence.view.GetData(block_sequence_row, 5, &size);
  uint32_t count = tables_.block_sequence.view.GetUint16(block_sequence_row, 4);
  if (count > size / 2) count = size / 2;
  for (uint32_t i = 0; i < count; ++i) {
    if (ReadBe16(blocks + 2 * i) == block_row + 1) {
      *next_row = static_cast<uint16_t>(block_row + 1);
      *position = static_cast<uint16_t>(i);
      return true;
    }
  }
  return false;
}

void CriAtomTblCsb::ResetPlaybackPosition(int32_t cue_index) {
  if (!IsValidCueIndex(cue_index)) return;
  const uint8_t kind = tables_.cue.view.GetUint8(cue_index, kCueKind);
  const uint32_t ref = tables_.cue.view.GetUint16(cue_index, kCueRow);
  if (kind == kAcbRefSynth) tables_.synth.view.SetUint16(ref, 7, 0xFFFF);
  if (kind == kAcbRefSequence) tables_.sequence.view.SetUint16(ref, 12, 0xFFFF);
}

// ---- Parameter factors ----

namespace {

void ApplyFactors(const uint8_t* list, uint32_t size, CriAtomTblCsb::FactorRecord out[3]) {
  AcbCommandReader reader(list, size);
  AcbCommand c;
  while (reader.Next(&c)) {
    if (c.code < 95 || c.code > 97 || c.length < 2) continue;
    CriAtomTblCsb::FactorRecord& f = out[c.code - 95];
    const float value = ReadBe16(c.payload) / 100.0f;
    f.value = f.set ? f.value * value : value;
    f.set = true;
  }
}

}  // namespace

int32_t CriAtomTblCsb::GetParameterFactorsByIndex(int32_t index, FactorRecord out[3]) const {
  if (out == nullptr) {
    CriErrorReport("E2014032003:%s", CriErrorStandardText(kCriErrorInvalidParameter));
    return 0;
  }
  for (int i = 0; i < 3; ++i) out[i] = FactorRecord{false, 1.0f};
  if (index < 0) {
    CriErrorReport("E2014032001:%s", CriErrorStandardText(kCriErrorInvalidParameter));
    return 0;
  }
  if (!loaded_) {
    CriErrorReport("E2014032002:%s", CriErrorStandardText(kCriErrorInvalidParameter));
    return 0;
  }
  if (!IsValidCueIndex(index)) {
    CriErrorReport("E2014031201:Could not find specified cue.");
    return 0;
  }
  // The sequence row whose number is the cue's index.
  const uint32_t row = static_cast<uint32_t>(index);
  if (row >= tables_.sequence.rows()) return 1;
  uint32_t size = 0;
  const uint8_t* list = GetCommandList(tables_.sequence.view.GetIndex(row, 7), &size);
  ApplyFactors(list, size, out);
  list = GetCommandList(tables_.sequence.view.GetIndex(row, 3), &size);
  AcbCommandReader reader(list, size);
  AcbCommand c;
  while (reader.Next(&c)) {
    if (c.code != 65) continue;
    for (uint32_t at = 0; at + 4 <= c.length; at += 4) {
      const int32_t category = AcbSettingsCategoryIndexById(ReadBe32(c.payload + at));
      if (category < 0) continue;
      uint32_t factor_size = 0;
      const uint8_t* factors = AcbSettingsCategoryFactorCommands(category, &factor_size);
      ApplyFactors(factors, factor_size, out);
    }
  }
  return 1;
}

int32_t CriAtomTblCsb::GetParameterFactorsById(int32_t id, FactorRecord out[3]) const {
  uint16_t index;
  if (loaded_ && !GetCueIndexById(id, &index)) {
    if (out != nullptr) {
      for (int i = 0; i < 3; ++i) out[i] = FactorRecord{false, 1.0f};
    }
    CriErrorReport("E2014031201:Could not find specified cue.");
    return 0;
  }
  return GetParameterFactorsByIndex(loaded_ ? index : 0, out);
}

int32_t CriAtomTblCsb::GetParameterFactorsByName(const char* name, FactorRecord out[3]) const {
  uint16_t index;
  if (loaded_ && !GetCueIndexByName(name, &index)) {
    if (out != nullptr) {
      for (int i = 0; i < 3; ++i) out[i] = FactorRecord{false, 1.0f};
    }
    CriErrorReport("E2014031201:Could not find specified cue.");
    return 0;
  }
  return GetParameterFactorsByIndex(loaded_ ? index : 0, out);
}

// ---- AISAC graphs ----

bool CriAtomTblCsb::EvaluateGraph(uint32_t graph_row, float x, uint16_t kind, float* out) {
  const auto& g = tables_.graph;
  if (graph_row >= g.rows()) return false;
  IndexedUtfTable& view = tables_.graph.view;
  if (view.GetUint16(graph_row, 0) != kind) return false;
  if (g.columns() > 5 && view.GetFloat32(graph_row, 4) == x) {
    *out = view.GetFloat32(graph_row, 5);
    return true;
  }
  uint32_t positions_size = 0;
  uint32_t values_size = 0;
  uint32_t shapes_size = 0;
  const uint8_t* positions = view.GetData(graph_row, 1, &positions_size);
  const uint8_t* values = view.GetData(graph_row, 2, &values_size);
  const uint8_t* shapes = view.GetData(graph_row, 3, &shapes_size);
  uint32_t count = positions_size / 4;
  if (count > values_size / 2) count = values_size / 2;
  if (count == 0) return false;
  const float scale = GraphScale(kind);
  auto position_at = [&](uint32_t i) {
    const uint32_t bits = ReadBe32(positions + 4 * i);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  };
  auto value_at = [&](uint32_t i) { return ReadBe16(values + 2 * i) / scale; };
  uint32_t i = 0;
  while (i < count && x > position_at(i)) ++i;
  float result;
  if (i >= count) {
    result = value_at(count - 1);
  } else if (i == 0 || x == position_at(i)) {
    result = value_at(i);
  } else {
    const float p0 = position_at(i - 1);
    const float p1 = position_at(i);
    const float v0 = value_at(i - 1);
    const float v1 = value_at(i);
    const float width = p1 - p0;
    const float t = width > 0.0f ? (x - p0) / width : 1.0f;
    if (shapes != nullptr && shapes_size >= 2 * (i + 1)) {
      result = v0 + AcbCurve(shapes[2 * i], t, shapes[2 * i + 1] / 100.0f) * (v1 - v0);
    } else {
      result = v0 + t * (v1 - v0);
    }
  }
  view.SetFloat32(graph_row, 4, x);
  view.SetFloat32(graph_row, 5, result);
  *out = result;
  return true;
}

float AcbCurve(uint8_t shape, float position, float strength) {
  const float t = position < 0.0f ? 0.0f : (position > 1.0f ? 1.0f : position);
  const float s = strength > 0.0f ? strength : 1.0f;
  switch (shape) {
    case 1:  // slow start
      return std::pow(t, s);
    case 2:  // fast start
      return 1.0f - std::pow(1.0f - t, s);
    case 3:  // S-shaped: slow start and end
      return t < 0.5f ? 0.5f * std::pow(2.0f * t, s) : 1.0f - 0.5f * std::pow(2.0f * (1.0f - t), s);
    default:
      return t;
  }
}
