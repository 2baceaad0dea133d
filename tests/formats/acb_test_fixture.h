#pragma once
// Cue sheets for the ACB reader tests, built table by table with UtfWriter, so
// that a test can lay out exactly the rows, column counts and damaged ranges it
// needs. Commands and lists are written big-endian as in the files.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/utf_table.h"
#include "writers/utf_writer.h"
#include "kernel/byte_order.h"

namespace acb_test {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes* out, uint32_t v) { AppendBe16(out, uint16_t(v)); }
inline void Put32(Bytes* out, uint32_t v) { AppendBe32(out, v); }
inline void PutF32(Bytes* out, float f) { AppendBe32(out, std::bit_cast<uint32_t>(f)); }

// A list of 16-bit values.
inline Bytes U16List(std::initializer_list<uint32_t> values) {
  Bytes out;
  for (uint32_t v : values) Put16(&out, v);
  return out;
}

// Synth references: (kind, row) pairs.
inline Bytes Refs(std::initializer_list<std::pair<uint32_t, uint32_t>> refs) {
  Bytes out;
  for (const auto& r : refs) {
    Put16(&out, r.first);
    Put16(&out, r.second);
  }
  return out;
}

// Command lists: code, length, payload; End() closes with code 0.
struct Commands {
  Bytes bytes;
  Commands& Raw(uint16_t code, const Bytes& payload) {
    Put16(&bytes, code);
    bytes.push_back(static_cast<uint8_t>(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return *this;
  }
  Commands& U8(uint16_t code, uint8_t v) { return Raw(code, Bytes{v}); }
  Commands& U16(uint16_t code, uint32_t v) { return Raw(code, U16List({v})); }
  Commands& U16x2(uint16_t code, uint32_t a, uint32_t b) { return Raw(code, U16List({a, b})); }
  Commands& U32(uint16_t code, uint32_t v) {
    Bytes p;
    Put32(&p, v);
    return Raw(code, p);
  }
  Commands& NoteOn(uint32_t kind, uint32_t row) { return Raw(2000, U16List({kind, row})); }
  Bytes End() const {
    Bytes out = bytes;
    Put16(&out, 0);
    out.push_back(0);
    return out;
  }
};

// "x12": column names and the like.
inline std::string Numbered(char prefix, size_t number) {
  char name[32];
  std::snprintf(name, sizeof(name), "%c%zu", prefix, number);
  return name;
}

inline Bytes BuildOrFail(const UtfWriter& writer) {
  Bytes out;
  std::string error;
  EXPECT_TRUE(writer.Build(&out, &error)) << error;
  return out;
}

// A table of unnamed-type columns from a compact description: each column has a
// type; each row has one UtfCell per column.
struct Table {
  std::string name;
  std::vector<UtfType> types;
  std::vector<std::vector<UtfCell>> rows;

  Bytes Build() const {
    UtfWriter writer(name);
    for (size_t c = 0; c < types.size(); ++c) writer.AddColumn(Numbered('c', c).c_str(), types[c]);
    for (const auto& row : rows) {
      const uint32_t r = writer.AddRow();
      for (size_t c = 0; c < row.size() && c < types.size(); ++c) writer.Set(r, static_cast<int32_t>(c), row[c]);
    }
    return BuildOrFail(writer);
  }
};

inline UtfCell U(uint64_t v) { return UtfCell::Uint(v); }
inline UtfCell F(float v) { return UtfCell::Float32(v); }
inline UtfCell T(const std::string& v) { return UtfCell::Text(v); }
inline UtfCell D(const Bytes& v) { return UtfCell::Data(v); }
constexpr uint32_t kNone16 = 0xFFFF;

// Column types of the full layouts.
inline std::vector<UtfType> CueTypes(size_t columns = 9) {
  std::vector<UtfType> t{kUtfUint32, kUtfUint8, kUtfUint16, kUtfString, kUtfUint16, kUtfVLData,
                         kUtfUint32, kUtfUint8, kUtfUint8};
  t.resize(columns);
  return t;
}
inline std::vector<UtfType> WaveformTypes(size_t columns = 10) {
  std::vector<UtfType> t{kUtfUint16, kUtfUint8, kUtfUint8, kUtfUint8, kUtfUint8,
                         kUtfUint16, kUtfUint32, kUtfUint16, kUtfUint16, kUtfUint16};
  t.resize(columns);
  return t;
}
inline std::vector<UtfType> SynthTypes() {
  return {kUtfUint8,  kUtfString, kUtfUint16, kUtfVLData, kUtfVLData, kUtfUint16, kUtfUint16,
          kUtfUint16, kUtfUint16, kUtfVLData, kUtfUint16, kUtfUint16, kUtfUint16, kUtfUint8};
}
inline std::vector<UtfType> SequenceTypes() {
  return {kUtfUint16, kUtfUint16, kUtfVLData, kUtfUint16, kUtfVLData, kUtfUint16, kUtfUint16, kUtfUint16,
          kUtfUint16, kUtfUint16, kUtfVLData, kUtfUint8,  kUtfUint16, kUtfUint16, kUtfUint8};
}
inline std::vector<UtfType> TrackTypes() {
  return {kUtfUint16, kUtfUint16, kUtfVLData, kUtfUint16, kUtfUint16, kUtfUint16};
}
inline std::vector<UtfType> AisacTypes() {
  return {kUtfUint8,  kUtfUint8, kUtfUint16, kUtfFloat32, kUtfUint16, kUtfVLData, kUtfUint8, kUtfFloat32};
}
inline std::vector<UtfType> GraphTypes() {
  return {kUtfUint16, kUtfVLData, kUtfVLData, kUtfVLData, kUtfFloat32, kUtfFloat32};
}
inline std::vector<UtfType> BlockSequenceTypes() {
  return {kUtfUint16, kUtfUint16, kUtfVLData, kUtfUint16, kUtfUint16, kUtfVLData, kUtfVLData, kUtfUint16,
          kUtfUint16, kUtfUint16, kUtfVLData, kUtfUint8,  kUtfUint16, kUtfUint16, kUtfUint8};
}
inline std::vector<UtfType> BlockTypes() {
  return {kUtfUint16, kUtfVLData, kUtfUint16, kUtfUint8,  kUtfUint16, kUtfUint8,  kUtfUint16,
          kUtfUint8,  kUtfUint8,  kUtfUint16, kUtfUint32, kUtfUint32, kUtfVLData, kUtfUint16,
          kUtfUint16, kUtfUint16, kUtfVLData, kUtfVLData, kUtfUint16, kUtfUint8};
}

// Row makers with the columns the tests care about.
inline std::vector<UtfCell> CueRow(uint32_t id, uint32_t kind, uint32_t row, uint32_t length = 0) {
  return {U(id), U(kind), U(row), T(""), U(0), D({}), U(length), U(0), U(1)};
}
inline std::vector<UtfCell> WaveRow(uint32_t id, uint32_t storage = 0, uint32_t rate = 48000,
                                    uint32_t samples = 48000, uint32_t loop = 0, uint32_t slot = 0,
                                    uint32_t stream_id = 0, uint32_t encoding = 2) {
  return {U(id), U(encoding), U(storage), U(2), U(loop), U(rate), U(samples), U(kNone16), U(slot), U(stream_id)};
}
// A synth: type, references, command row, weights.
inline std::vector<UtfCell> SynthRow(uint32_t type, const Bytes& refs, uint32_t command = kNone16,
                                     const Bytes& weights = {}, const Bytes& aisacs = {}) {
  return {U(type), T(""), U(command), D(refs), D(aisacs), U(0), U(0), U(0), U(0), D(weights),
          U(kNone16), U(kNone16), U(0), U(0)};
}
// A sequence: type, tracks, command row, weights; a shuffle gets its copy area.
inline std::vector<UtfCell> SequenceRow(uint32_t type, std::initializer_list<uint32_t> tracks,
                                        uint32_t command = kNone16, const Bytes& weights = {}) {
  Bytes list = U16List(tracks);
  if (type == 2) {
    const Bytes copy(list.size(), 0);
    list.insert(list.end(), copy.begin(), copy.end());
  }
  return {U(0), U(tracks.size()), D(list), U(command), D({}), U(0), U(0), U(kNone16),
          U(kNone16), U(0), D(weights), U(type), U(0), U(0), U(0)};
}
inline std::vector<UtfCell> TrackRow(uint32_t events, uint32_t params = kNone16, const Bytes& aisacs = {}) {
  return {U(events), U(params), D(aisacs), U(0), U(0), U(kNone16)};
}

// A whole cue sheet: the header's sub-tables as built bytes (empty: absent).
struct Sheet {
  uint32_t version = 0x01280200;
  uint8_t kind = 0;
  uint8_t target = 0;
  uint16_t header_columns = 64;
  std::array<uint8_t, 16> hash{};
  std::string name = "fixture";
  float volume = 1.0f;
  Bytes cue, cue_name, waveform, aisac, graph, global_aisac_ref, synth, command, track, sequence, aisac_control_name,
      modulation, stream_work_old, memory_awb, stream_work_size, limit_work, stream_bank, string_value, outside_link, block_sequence,
      block, event, settings_ref, waveform_extension, column40, stream_work, stream_header;
  uint16_t limit_lists = 0;
  uint16_t limit_nodes = 0;
  uint8_t limit_mode = 255;
  uint16_t limit_count = 0;

  static UtfType HeaderType(int c) {
    switch (c) {
      case 2:
        return kUtfUint32;
      case 24:
      case 25:
      case 42:
        return kUtfUint16;
      case 29:
        return kUtfFloat32;
      case 34:
        return kUtfString;
      case 5: case 7: case 8: case 9: case 10: case 11: case 12: case 14: case 15: case 16: case 17: case 18:
      case 19: case 20: case 21: case 23: case 27: case 28: case 30: case 31: case 32: case 33: case 37: case 38:
      case 39: case 40: case 62: case 63:
        return kUtfVLData;
      default:
        return kUtfUint8;
    }
  }

  Bytes Build() const {
    UtfWriter writer("Header");
    for (int c = 0; c < header_columns; ++c) writer.AddColumn(Numbered('h', c).c_str(), HeaderType(c));
    const uint32_t r = writer.AddRow();
    auto set = [&](int c, const UtfCell& cell) {
      if (c < header_columns) writer.Set(r, c, cell);
    };
    set(2, U(version));
    set(3, U(kind));
    set(4, U(target));
    set(5, D(Bytes(hash.begin(), hash.end())));
    const std::pair<int, const Bytes*> blocks[] = {
        {7, &cue},           {8, &cue_name},       {9, &waveform},          {10, &aisac},
        {11, &graph},        {12, &global_aisac_ref}, {14, &synth},        {15, &command},
        {16, &track},        {17, &sequence},      {18, &aisac_control_name}, {19, &modulation},
        {20, &stream_work_old}, {21, &memory_awb}, {23, &limit_work},      {27, &stream_bank},  {28, &stream_work_size},
        {30, &string_value}, {31, &outside_link},  {32, &block_sequence},  {33, &block},
        {37, &event},        {38, &settings_ref},  {39, &waveform_extension}, {40, &column40},
        {62, &stream_work},  {63, &stream_header}};
    for (const auto& b : blocks) {
      if (!b.second->empty()) set(b.first, D(*b.second));
    }
    set(24, U(limit_lists));
    set(25, U(limit_nodes));
    set(29, F(volume));
    set(34, T(name));
    set(41, U(limit_mode));
    set(42, U(limit_count));
    return BuildOrFail(writer);
  }
};

// A string value table.
inline Bytes StringValues(std::initializer_list<std::string> values) {
  Table t{"StringValue", {kUtfString}, {}};
  for (const auto& v : values) t.rows.push_back({T(v)});
  return t.Build();
}

inline Bytes CommandTable(const std::vector<Bytes>& lists) {
  Table t{"Command", {kUtfVLData}, {}};
  for (const auto& l : lists) t.rows.push_back({D(l)});
  return t.Build();
}

}  // namespace acb_test
