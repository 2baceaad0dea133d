#pragma once
// Cue sheets built row by row for the cue tests and the acb_file_fuzz seeds:
// a builder of every table, and one sheet that reaches every part of the
// expansion.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/acb_cue_expansion.h"
#include "formats/acb_test_fixture.h"

namespace acb_cue_fixture {

using namespace acb_test;

inline Bytes Floats(std::initializer_list<float> values) {
  Bytes out;
  for (float v : values) PutF32(&out, v);
  return out;
}

// Collects the rows of every table, then builds the sheet.
struct Builder {
  Sheet sheet;
  std::vector<std::vector<UtfCell>> cues, waves, synths, sequences, tracks, aisacs, graphs, links, blocks,
      block_sequences;
  std::vector<std::pair<std::string, uint32_t>> names;
  std::vector<Bytes> commands;
  std::vector<std::string> strings;

  // Four memory waveforms (rows 0-3) and four tracks each playing one.
  Builder() {
    for (uint32_t i = 0; i < 4; ++i) {
      waves.push_back(WaveRow(100 + i));
      tracks.push_back(TrackRow(Command(Commands().NoteOn(1, i).End())));
    }
  }
  uint32_t Command(const Bytes& list) {
    commands.push_back(list);
    return static_cast<uint32_t>(commands.size() - 1);
  }
  uint32_t String(const std::string& s) {
    strings.push_back(s);
    return static_cast<uint32_t>(strings.size() - 1);
  }
  uint32_t Cue(uint32_t id, uint32_t kind, uint32_t row, const std::string& name = "") {
    cues.push_back(CueRow(id, kind, row));
    if (!name.empty()) names.push_back({name, static_cast<uint32_t>(cues.size() - 1)});
    return static_cast<uint32_t>(cues.size() - 1);
  }
  uint32_t Sequence(const std::vector<UtfCell>& row) {
    sequences.push_back(row);
    return static_cast<uint32_t>(sequences.size() - 1);
  }
  uint32_t Synth(const std::vector<UtfCell>& row) {
    synths.push_back(row);
    return static_cast<uint32_t>(synths.size() - 1);
  }
  Bytes Build() {
    Sheet s = sheet;
    s.cue = Table{"Cue", CueTypes(), cues}.Build();
    std::sort(names.begin(), names.end());
    Table name_table{"CueName", {kUtfString, kUtfUint16}, {}};
    for (const auto& n : names) name_table.rows.push_back({T(n.first), U(n.second)});
    if (!names.empty()) s.cue_name = name_table.Build();
    s.waveform = Table{"Waveform", WaveformTypes(), waves}.Build();
    s.track = Table{"Track", TrackTypes(), tracks}.Build();
    if (!synths.empty()) s.synth = Table{"Synth", SynthTypes(), synths}.Build();
    if (!sequences.empty()) s.sequence = Table{"Sequence", SequenceTypes(), sequences}.Build();
    if (!commands.empty()) s.command = CommandTable(commands);
    if (!aisacs.empty()) s.aisac = Table{"Aisac", AisacTypes(), aisacs}.Build();
    if (!graphs.empty()) s.graph = Table{"Graph", GraphTypes(), graphs}.Build();
    if (!strings.empty()) {
      Table t{"StringValue", {kUtfString}, {}};
      for (const auto& v : strings) t.rows.push_back({T(v)});
      s.string_value = t.Build();
    }
    if (!links.empty()) s.outside_link = Table{"OutsideLink", {kUtfUint32, kUtfUint16}, links}.Build();
    if (!block_sequences.empty()) {
      s.block_sequence = Table{"BlockSequence", BlockSequenceTypes(), block_sequences}.Build();
    }
    if (!blocks.empty()) s.block = Table{"Block", BlockTypes(), blocks}.Build();
    return s.Build();
  }
};

// One sheet that reaches every part of the expansion: each selection rule,
// synths, links, a block sequence, AISACs with graphs and a cue limit.
inline Bytes RichSheet() {
  Builder b;
  const uint32_t mood = b.String("mood");
  const uint32_t calm = b.String("calm");
  Bytes combo = Floats({1.0f});
  Put16(&combo, 1);
  Put32(&combo, 0);
  const uint32_t list = b.Command(Commands()
                                      .U16(kAcbCmdSelector, mood)
                                      .Raw(kAcbCmdCombo, combo)
                                      .Raw(kAcbCmdCueLimitMode, Bytes{0, 2, 0, 0, 0})
                                      .U16(kAcbCmdVolume, 80)
                                      .End());
  for (uint32_t rule = 0; rule <= 8; ++rule) {
    b.Cue(10 + rule, 3, b.Sequence(SequenceRow(rule, {0, 1, 2}, list, U16List({calm, 40, calm}))));
  }
  Bytes shuffled = Refs({{1, 0}, {1, 1}, {2, 1}});
  shuffled.resize(shuffled.size() * 2, 0);
  b.Cue(30, 2, b.Synth(SynthRow(2, shuffled)));
  b.Cue(31, 2, b.Synth(SynthRow(3, Refs({{1, 2}, {3, 0}}), kNone16, U16List({50, 50}), U16List({0, 1}))));
  b.aisacs.push_back({U(0), U(1), U(10001), F(0.0f), U(kNone16), D(U16List({0})), U(1), F(0.5f)});
  b.aisacs.push_back({U(0), U(0), U(20002), F(0.0f), U(kNone16), D(U16List({0})), U(0), F(0.0f)});
  b.graphs.push_back({U(6), D(Floats({0.0f, 1.0f})), D(U16List({0, 100})), D(Bytes{0, 0, 2, 150}), F(-1.0f),
                      F(0.0f)});
  b.links.push_back({U(10), U(kNone16)});
  b.Cue(40, 5, 0, "link");
  b.Cue(41, 7, 0);
  auto block = [](uint32_t ta, uint32_t tb, uint32_t mode) {
    return std::vector<UtfCell>{U(2), D(U16List({ta, tb})), U(kNone16), U(mode), U(0), U(0), U(0), U(0), U(0),
                                U(0), U(0), U(0), D({}), U(0), U(0), U(0), D(U16List({1, 0})), D({}), U(0), U(0)};
  };
  b.blocks.push_back(block(0, 1, 10));
  b.blocks.push_back(block(2, 3, 3));
  b.block_sequences.push_back({U(0), U(2), D(U16List({0, 1})), U(kNone16), U(2), D(U16List({0, 1})), D({}), U(0),
                               U(0), U(kNone16), D({}), U(1), U(0), U(0), U(0)});
  b.Cue(50, 8, 0, "blocks");
  b.sheet.limit_lists = 1;
  b.sheet.limit_nodes = 2;
  b.sheet.limit_work = Bytes(2 * 24 + 2 * 16 + 8, 0);
  return b.Build();
}


}  // namespace acb_cue_fixture
