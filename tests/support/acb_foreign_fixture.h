#pragma once
// Cue sheets and settings files of our writers laid out again table by table as
// other writers may lay them out, for the layout tests and the acb_file_fuzz
// and acf_file_fuzz seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formats/acb_cue_sheet.h"
#include "formats/acf_file.h"
#include "formats/utf_table.h"
#include "kernel/byte_order.h"
#include "writers/acb_layout.h"
#include "writers/acb_writer.h"
#include "writers/acf_writer.h"

namespace acb_foreign_fixture {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kFiller = 0xEE;

// One "@UTF" table laid out again: the same header fields, descriptors and
// cells, every string and data offset moved to where this layer puts them.
inline Bytes Relay(const uint8_t* table, size_t length) {
  const uint32_t size = ReadBe32(table + 4);
  const uint8_t* base = table + 8;
  const uint32_t rowsOffset = ReadBe16(base + 2), stringPool = ReadBe32(base + 4), dataPool = ReadBe32(base + 8);
  const uint32_t columns = ReadBe16(base + 16), rowWidth = ReadBe16(base + 18), rows = ReadBe32(base + 20);
  // Where string offsets and data cells lie, counted from `base`.
  std::vector<uint32_t> strings, data;
  strings.push_back(12);  // the table's name
  uint32_t at = 24, running = 0;
  std::vector<std::pair<uint32_t, uint8_t>> perRow;  // cell offset in a row, type
  for (uint32_t c = 0; c < columns; ++c) {
    const uint8_t flags = base[at++];
    const uint8_t type = flags & kUtfTypeMask;
    const int32_t width = UtfTable::TypeWidth(type);
    if (flags & kUtfFlagName) strings.push_back(at), at += 4;
    if (flags & kUtfFlagConstant) {
      if (type == kUtfString) strings.push_back(at);
      if (type == kUtfVLData) data.push_back(at);
      at += uint32_t(width);
    } else if (flags & kUtfFlagPerRow) {
      perRow.push_back({running, type});
      running += uint32_t(width);
    }
  }
  const uint32_t descriptorsEnd = at;
  for (uint32_t r = 0; r < rows; ++r) {
    for (const auto& [offset, type] : perRow) {
      const uint32_t cell = rowsOffset + r * rowWidth + offset;
      if (type == kUtfString) strings.push_back(cell);
      if (type == kUtfVLData) data.push_back(cell);
    }
  }
  // The new table: descriptors, a gap, the rows, the strings, the data, a tail.
  Bytes out(table, table + 8 + descriptorsEnd);
  out.insert(out.end(), {0xAB, 0xCD, 0xAB, 0xCD});
  const uint32_t newRows = uint32_t(out.size() - 8);
  const uint32_t rowBytes = rows * rowWidth;
  out.insert(out.end(), base + rowsOffset, base + rowsOffset + rowBytes);
  const auto moved = [&](uint32_t from) { return from >= rowsOffset && from < rowsOffset + rowBytes
                                                     ? from - rowsOffset + newRows : from; };
  // Strings: the one at offset 0 stays first (offset 0 has meanings of its own), then the rest last to first.
  const uint32_t newStrings = uint32_t(out.size() - 8);
  std::map<std::string, uint32_t> placed;
  const auto text = [&](uint32_t offset) { return std::string(reinterpret_cast<const char*>(base + stringPool + offset)); };
  const auto place = [&](const std::string& s) {
    if (placed.count(s) != 0) return;
    placed[s] = uint32_t(out.size() - 8) - newStrings;
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
    out.insert(out.end(), {'z', 0});  // bytes no cell names
  };
  place(text(0));
  for (auto it = strings.rbegin(); it != strings.rend(); ++it) place(text(ReadBe32(base + *it)));
  // Data: last to first, each on 32 bytes from the pool with filler before it; a table inside re-laid too.
  const uint32_t newData = uint32_t(out.size() - 8);
  std::map<std::pair<uint32_t, uint32_t>, std::pair<uint32_t, uint32_t>> cells;
  for (auto it = data.rbegin(); it != data.rend(); ++it) {
    const uint32_t offset = ReadBe32(base + *it), length = ReadBe32(base + *it + 4);
    if (length == 0 || cells.count({offset, length}) != 0) continue;
    const uint8_t* bytes = base + dataPool + offset;
    Bytes cell(bytes, bytes + length);
    if (length >= 4 && std::memcmp(bytes, "@UTF", 4) == 0 && UtfTable::Check(bytes, length)) cell = Relay(bytes, length);
    out.push_back(kFiller);
    while ((out.size() - 8 - newData) % 32 != 0) out.push_back(kFiller);
    cells[{offset, length}] = {uint32_t(out.size() - 8) - newData, uint32_t(cell.size())};
    out.insert(out.end(), cell.begin(), cell.end());
  }
  out.insert(out.end(), {0x5A, 0x5A, 0x5A});
  uint8_t* newBase = out.data() + 8;
  for (const uint32_t from : strings) WriteBe32(newBase + moved(from), placed[text(ReadBe32(base + from))]);
  for (const uint32_t from : data) {
    const uint32_t offset = ReadBe32(base + from), length = ReadBe32(base + from + 4);
    const auto found = cells.find({offset, length});
    WriteBe32(newBase + moved(from), found == cells.end() ? 0 : found->second.first);
    WriteBe32(newBase + moved(from) + 4, found == cells.end() ? 0 : found->second.second);
  }
  WriteBe16(newBase + 2, uint16_t(newRows));
  WriteBe32(newBase + 4, newStrings);
  WriteBe32(newBase + 8, newData);
  WriteBe32(out.data() + 4, uint32_t(out.size() - 8));
  (void)size;
  (void)length;
  return out;
}

constexpr const char* kSettings =
    "name relaid\ncategory 1 se group=1\ncategory 2 voice\nselector time day night\n"
    "variable 0 speed 0.5\ndsp_setting DspBusSetting_0\nbus MasterOut\nbus BUS1 0.5\n";

inline Bytes Hca(uint8_t seed, size_t size) {
  Bytes out(size);
  for (size_t i = 0; i < size; ++i) out[i] = uint8_t(seed + i * 5);
  return out;
}

inline AcbWriterSheet ForeignSheet() {
  AcbWriterSheet sheet;
  sheet.name = "relaid";
  for (uint16_t id = 0; id < 3; ++id) {
    AcbWriterWaveform wave;
    wave.id = id;
    wave.channels = 1;
    wave.sampling_rate = 24000;
    wave.sample_count = 1000;
    wave.sample_count_given = true;
    wave.data = Hca(uint8_t(id * 40), 64 + id * 9);
    sheet.waveforms.push_back(wave);
  }
  for (uint16_t id = 0; id < 3; ++id) {
    AcbWriterCue cue;
    cue.id = id;
    cue.name = std::string("q7_se_") + char('a' + id);
    cue.kind = AcbWriterCueKind::kWaveform;
    cue.wave_id = id;
    sheet.cues.push_back(cue);
  }
  return sheet;
}

}  // namespace acb_foreign_fixture
