// Cue lookups, cue and waveform information, AISAC graphs, and cue expansion:
// the selection rules, links, limits, AISAC attachment and what a voice
// request carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "acb_test_fixture.h"
#include "format_test_support.h"
#include "formats/acb_cue_expansion.h"
#include "formats/acb_cue_sheet.h"
#include "formats/acf_file.h"
#include "formats/awb_bank.h"
#include "support/acb_cue_fixture.h"
#include "writers/acb_writer.h"
#include "writers/acf_writer.h"

namespace {

using namespace acb_test;
using namespace acb_cue_fixture;

struct LoadedSheet {
  Bytes bytes;
  CriAtomTblCsb sheet;
  explicit LoadedSheet(Builder& b) {
    bytes = b.Build();
    EXPECT_EQ(sheet.Load(bytes.data(), bytes.size(), false), 1);
  }
};

// Hands out scripted draws and records the bounds asked for.
struct ScriptedRandom {
  std::vector<int32_t> draws;
  size_t next = 0;
  std::vector<std::pair<int32_t, int32_t>> asked;
  uint32_t lcg = 12345;  // after the script runs out
  CriAtomRandomSource Source() { return CriAtomRandomSource{&ScriptedRandom::Draw, this}; }
  static int32_t Draw(void* user, int32_t low, int32_t high) {
    auto* self = static_cast<ScriptedRandom*>(user);
    self->asked.push_back({low, high});
    if (self->next < self->draws.size()) return self->draws[self->next++];
    self->lcg = self->lcg * 1103515245u + 12345u;
    return low + static_cast<int32_t>((self->lcg >> 8) % static_cast<uint32_t>(high - low + 1));
  }
};

// The waveform rows a start plays.
std::vector<int> Played(CriAtomTblCsb* sheet, int32_t cue, const AcbPlaybackState& pb,
                        std::unique_ptr<AcbExpansion>* keep = nullptr) {
  auto out = std::make_unique<AcbExpansion>();
  AcbExpandCue(sheet, cue, pb, out.get());
  std::vector<int> rows;
  for (int32_t i = 0; i < out->voice_count; ++i) rows.push_back(out->voices[i].waveform_row);
  if (keep != nullptr) *keep = std::move(out);
  return rows;
}

AcbPlaybackState Playback(ScriptedRandom* random) {
  AcbPlaybackState pb;
  pb.playback_id = 1;
  if (random != nullptr) pb.random = random->Source();
  return pb;
}

// ---- Lookups ----

TEST(AcbCueLookup, IdsNamesAndIndexes) {
  Builder b;
  b.Cue(5, 1, 0, "five");
  b.Cue(9, 1, 1, "nine");
  b.Cue(12, 1, 2, "twelve");
  LoadedSheet l(b);
  CriAtomTblCsb& s = l.sheet;
  EXPECT_EQ(s.GetCueIndexFromId(9), 1);
  EXPECT_EQ(s.GetCueIndexFromId(10), 0xFFFF);
  EXPECT_EQ(s.GetCueIndexFromName("twelve"), 2);
  EXPECT_EQ(s.GetCueIndexFromName("zero"), 0xFFFF);
  EXPECT_EQ(s.GetCueIdByName("five"), 5);
  EXPECT_EQ(s.GetCueIdByIndex(2), 12);
  EXPECT_EQ(s.GetCueIdByIndex(3), -1);
  EXPECT_STREQ(s.GetCueNameById(9), "nine");
  EXPECT_STREQ(s.GetCueNameByIndex(0), "five");
  EXPECT_TRUE(s.ExistsCueById(12));
  EXPECT_FALSE(s.ExistsCueByName("nope"));
  EXPECT_EQ(s.GetNumCues(), 3);
  EXPECT_EQ(s.GetCueLengthById(777), 0u);  // unknown: 0, not -1
  CriAtomTblCsb empty;
  EXPECT_EQ(empty.GetCueIndexFromId(5), 0xFFFF);
  EXPECT_FALSE(empty.IsValidCueIndex(0));
}

TEST(AcbCueLookup, NumCuesByKind) {
  for (uint8_t kind : {0, 1, 4}) {
    Builder b;
    b.sheet.kind = kind;
    b.Cue(1, 1, 0);
    b.Cue(2, 1, 0);
    for (int i = 0; i < 3; ++i) b.Cue(0x7FFFFFFF, 1, 0);
    LoadedSheet l(b);
    EXPECT_EQ(l.sheet.GetNumCues(), kind == 0 ? 5 : (kind == 1 ? 2 : 0)) << int(kind);
  }
}

TEST(AcbCueLookup, NameMessages) {
  {
    Builder b;
    b.sheet.name = "bgm";
    b.Cue(1, 1, 0);
    LoadedSheet l(b);  // cues but no cue name table
    CriMessageCapture capture;
    EXPECT_FALSE(l.sheet.ExistsCueByName("x"));
    EXPECT_TRUE(capture.Has("E2015121605:The cuesheet(bgm) has no cue name information."));
    EXPECT_EQ(l.sheet.GetCueNameById(1), nullptr);
    EXPECT_TRUE(capture.Has("E2015121604:The cuesheet(bgm) has no cue name information."));
    EXPECT_EQ(l.sheet.GetCueNameByIndex(0), nullptr);
    EXPECT_TRUE(capture.Has("E2015121603:The cuesheet(bgm) has no cue name information."));
  }
  Builder b;
  b.Cue(1, 1, 0, "one");
  b.Cue(2, 1, 0);  // index 1 has no name row
  LoadedSheet l(b);
  CriMessageCapture capture;
  EXPECT_EQ(l.sheet.GetCueNameById(2), nullptr);
  EXPECT_TRUE(capture.Has("E2009121503:Can not find specified cue. (Index:1)"));
}

TEST(AcbCueLookup, CueHandles) {
  Builder b;
  b.Cue(1, 1, 0, "one");
  LoadedSheet l(b);
  CriMessageCapture capture;
  alignas(8) uint8_t storage[64];
  EXPECT_EQ(CueHandle::Create(&l.sheet, CueHandle::kById, 1, nullptr, storage, 31), nullptr);
  EXPECT_TRUE(capture.Has("E2009121703:Not enough worksize."));
  EXPECT_EQ(CueHandle::Create(&l.sheet, CueHandle::kById, 4, nullptr, storage, 64), nullptr);
  EXPECT_TRUE(capture.Has("E2009121700:Not exist cue 'ID:4'"));
  EXPECT_EQ(CueHandle::Create(&l.sheet, CueHandle::kByName, 0, "two", storage, 64), nullptr);
  EXPECT_TRUE(capture.Has("E2009121701:Not exist cue 'two'"));
  EXPECT_EQ(CueHandle::Create(&l.sheet, CueHandle::kByIndex, 3, nullptr, storage, 64), nullptr);
  EXPECT_TRUE(capture.Has("E2009121702:Not exist cue 'Index:3'"));
  EXPECT_EQ(CueHandle::Create(&l.sheet, 7, 0, nullptr, storage, 64), nullptr);
  EXPECT_TRUE(capture.Has("E2012083100:Cue Data is broken."));
  CueHandle* handle = CueHandle::Create(&l.sheet, CueHandle::kByName, 0, "one", storage, 64);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->cue_index, 0);
  EXPECT_EQ(l.sheet.GetUseCount(), 1);
  handle->use_count = 2;
  CueHandle::Release(handle);
  EXPECT_TRUE(capture.Has("W2009121705:This cue is still used."));
  EXPECT_EQ(l.sheet.GetUseCount(), 0);
}

TEST(AcbCueLookup, WaveformLayouts) {
  struct Case {
    size_t columns;
    uint32_t storage;
    int16_t memory_id;
    int16_t stream_id;
    uint16_t slot;
  } cases[] = {
      {10, 0, 7, -1, 3}, {10, 1, -1, 9, 3}, {10, 2, 7, 9, 3},  // both ids in the 10-column layout
      {9, 0, 7, -1, 3},  {9, 1, -1, 7, 3},  {9, 2, -1, -1, 3},  // one id column, none for "both"
      {8, 0, 7, -1, 0},  {8, 1, -1, 7, 0},
  };
  for (const Case& c : cases) {
    Sheet s;
    s.cue = Table{"Cue", CueTypes(), {CueRow(1, 1, 0)}}.Build();
    auto row = WaveRow(7, c.storage, 44100, 1000, 0, 3, 9, 15);
    row.resize(c.columns);
    s.waveform = Table{"Waveform", WaveformTypes(c.columns), {row}}.Build();
    Bytes bytes = s.Build();
    CriAtomTblCsb sheet;
    ASSERT_EQ(sheet.Load(bytes.data(), bytes.size(), true), 1);
    CriAtomWaveformInfo info;
    ASSERT_EQ(sheet.GetWaveformInfoById(1, &info), 1);
    EXPECT_EQ(info.wave_id, c.memory_id) << c.columns << "/" << c.storage;
    EXPECT_EQ(info.stream_wave_id, c.stream_id) << c.columns << "/" << c.storage;
    EXPECT_EQ(info.stream_slot, c.slot);
    EXPECT_EQ(info.encoding, 0);  // code 15: encoding 0, variant mode 1
    EXPECT_EQ(info.variant_mode, 1);
    EXPECT_EQ(info.sampling_rate, 44100);
  }
}

TEST(AcbCueLookup, WaveformThroughSequence) {
  Builder b;
  const uint32_t silent = b.Command(Commands().U16(kAcbCmdVolume, 50).End());
  b.tracks.push_back(TrackRow(silent));  // track 4: no note
  const uint32_t seq = b.Sequence(SequenceRow(0, {4, 2}));
  b.Cue(1, 3, seq);
  const uint32_t synth = b.Synth(SynthRow(0, Refs({{0, 0}, {1, 3}})));
  b.Cue(2, 2, synth);
  b.Cue(3, 4, 0);
  LoadedSheet l(b);
  CriAtomWaveformInfo info;
  ASSERT_EQ(l.sheet.GetWaveformInfoById(1, &info), 1);
  EXPECT_EQ(info.wave_id, 102);  // from the second track
  ASSERT_EQ(l.sheet.GetWaveformInfoById(2, &info), 1);
  EXPECT_EQ(info.wave_id, 103);
  EXPECT_EQ(l.sheet.GetWaveformInfoById(3, &info), 0);
}

TEST(AcbCueLookup, CueInformation) {
  AcfWriterDescription settings;
  for (uint32_t id = 1; id <= 20; ++id) settings.categories.push_back({id, Numbered('c', id), 0});
  Bytes acf;
  std::string error;
  ASSERT_TRUE(AcfWrite(settings, &acf, &error)) << error;
  ASSERT_TRUE(CriAtomTblAcf::Register(acf.data(), acf.size()));

  Builder b;
  Bytes ids;
  for (uint32_t id = 1; id <= 20; ++id) Put32(&ids, id);
  Commands c;
  c.Raw(kAcbCmdCategory, ids).U16x2(kAcbCmdCueLimit, 3, 0).U8(114, 9).U8(72, 2).Raw(80, Bytes{1, 5});
  c.U16x2(kAcbCmdCone, 2500, 5000).U16(108, 77);
  const uint32_t list = b.Command(c.End());
  const uint32_t seq = b.Sequence(SequenceRow(1, {0}, list));
  b.Cue(1, 3, seq, "one");
  b.cues.back()[6] = U(0xFFFFFFFF);
  b.Cue(2, 1, 0);
  LoadedSheet l(b);
  CriAtomCueInfo info;
  ASSERT_EQ(l.sheet.GetCueInfo(0, &info), 1);
  CriAtomTblAcf::Unregister();
  EXPECT_EQ(info.id, 1);
  EXPECT_STREQ(info.name, "one");
  EXPECT_EQ(info.length_ms, -1);
  EXPECT_EQ(info.kind_figure, 1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(info.categories[i], i) << i;  // 20 ids: the first 16 fill the slots
  EXPECT_EQ(info.limit_count, 3);
  EXPECT_EQ(info.command114_value, 9);
  EXPECT_EQ(info.summed_value, 7u);
  EXPECT_EQ(info.command43_value, 100);
  EXPECT_EQ(info.command108_value, 77);
  EXPECT_NEAR(info.cone_inside_degrees, 90.0f, 1e-3f);
  EXPECT_NEAR(info.cone_outside_degrees, 180.0f, 1e-3f);
  ASSERT_EQ(l.sheet.GetCueInfo(1, &info), 1);
  EXPECT_EQ(info.limit_count, -1);
  EXPECT_EQ(info.categories[0], -1);
  EXPECT_EQ(info.cue_flag, 1);
  EXPECT_EQ(l.sheet.GetCueInfo(2, &info), 0);
  EXPECT_EQ(l.sheet.GetCueInfo(-1, &info), 0);
  EXPECT_EQ(l.sheet.GetCueCommand114ValueById(1), 9);
  EXPECT_EQ(l.sheet.GetCueCommand114ValueById(2), 0);
  EXPECT_EQ(l.sheet.GetCueCommand114ValueById(3), -1);
}

TEST(AcbCueLookup, ParameterFactors) {
  Builder b;
  const uint32_t first = b.Command(Commands().U16(95, 50).U16(95, 50).U16(97, 200).End());
  auto row = SequenceRow(0, {0});
  row[7] = U(first);
  b.Sequence(row);
  b.Cue(1, 3, 0, "one");
  LoadedSheet l(b);
  CriAtomTblCsb::FactorRecord f[3];
  ASSERT_EQ(l.sheet.GetParameterFactorsByName("one", f), 1);
  EXPECT_TRUE(f[0].set);
  EXPECT_NEAR(f[0].value, 0.25f, 1e-6f);
  EXPECT_FALSE(f[1].set);
  EXPECT_NEAR(f[2].value, 2.0f, 1e-6f);
  CriMessageCapture capture;
  EXPECT_EQ(l.sheet.GetParameterFactorsById(99, f), 0);
  EXPECT_TRUE(capture.Has("E2014031201:Could not find specified cue."));
  EXPECT_EQ(l.sheet.GetParameterFactorsByIndex(-1, f), 0);
  EXPECT_TRUE(capture.Has("E2014032001:Invalid parameter."));
}

TEST(AcbCueLookup, UnfoldControlIds) {
  struct Case {
    uint16_t stored;
    uint16_t id;
  } cases[] = {{5, 5},         {9999, 9999},   {10000, 1000},  {19999, 10999}, {20000, 2000},
               {29999, 11999}, {30000, 3000},  {32767, 5767},  {0x8000 | 10005, 0x8000 | 1005}};
  for (const Case& c : cases) EXPECT_EQ(CriAtomTblCsb::UnfoldControlId(c.stored), c.id) << c.stored;
}

TEST(AcbCueLookup, GraphEvaluation) {
  Builder b;
  b.Cue(1, 1, 0);
  // Kind 6 divides by 100: values 0, 1.0, 0.5 at 0, 0.5, 1.
  b.graphs.push_back({U(6), D(Floats({0.0f, 0.5f, 1.0f})), D(U16List({0, 100, 50})), D({}), F(-1.0f), F(0.0f)});
  // Curved: the right point's shape applies (shape 1 = slow start, strength 2).
  b.graphs.push_back({U(2), D(Floats({0.0f, 1.0f})), D(U16List({0, 100})), D(Bytes{0, 0, 1, 200}), F(-1.0f),
                      F(0.0f)});
  LoadedSheet l(b);
  CriAtomTblCsb& s = l.sheet;
  struct Case {
    float x;
    float y;
  } cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.5f}, {0.5f, 1.0f}, {0.75f, 0.75f}, {2.0f, 0.5f}};
  float y = 0.0f;
  for (const Case& c : cases) {
    ASSERT_TRUE(s.EvaluateGraph(0, c.x, 6, &y));
    EXPECT_NEAR(y, c.y, 1e-5f) << c.x;
  }
  EXPECT_FALSE(s.EvaluateGraph(0, 0.3f, 7, &y));  // another parameter kind
  EXPECT_FALSE(s.EvaluateGraph(5, 0.3f, 6, &y));  // no such row
  ASSERT_TRUE(s.EvaluateGraph(1, 0.5f, 2, &y));
  EXPECT_NEAR(y, 25.0f, 1e-3f);

  // The same input again gives the stored output without walking the points:
  // change the points in place and ask again.
  ASSERT_TRUE(s.EvaluateGraph(0, 0.25f, 6, &y));
  uint32_t size = 0;
  uint8_t* values = s.Data(s.GetTables().graph, 0, 2, &size);
  ASSERT_EQ(size, 6u);
  std::memset(values, 0, size);
  ASSERT_TRUE(s.EvaluateGraph(0, 0.25f, 6, &y));
  EXPECT_NEAR(y, 0.5f, 1e-6f);
  ASSERT_TRUE(s.EvaluateGraph(0, 0.3f, 6, &y));
  EXPECT_NEAR(y, 0.0f, 1e-6f);
}

// ---- Expansion: selection rules ----

TEST(AcbCueExpansion, SequentialAndReset) {
  Builder b;
  b.Cue(1, 3, b.Sequence(SequenceRow(1, {0, 1, 2})));
  LoadedSheet l(b);
  AcbPlaybackState pb = Playback(nullptr);
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) order.push_back(Played(&l.sheet, 0, pb).at(0));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1}));
  l.sheet.ResetPlaybackPosition(0);
  EXPECT_EQ(Played(&l.sheet, 0, pb), std::vector<int>{0});
}

TEST(AcbCueExpansion, ShuffleNeverRepeatsAcrossRounds) {
  Builder b;
  b.Cue(1, 3, b.Sequence(SequenceRow(2, {0, 1, 2})));
  b.Cue(2, 2, b.Synth(SynthRow(2, [] {
          Bytes r = Refs({{1, 0}, {1, 1}, {1, 3}});
          r.resize(r.size() * 2, 0);  // the synth's shuffle copy behind its references
          return r;
        }())));
  LoadedSheet l(b);
  for (int32_t cue : {0, 1}) {
    ScriptedRandom random;
    AcbPlaybackState pb = Playback(&random);
    std::vector<int> plays;
    for (int i = 0; i < 300; ++i) plays.push_back(Played(&l.sheet, cue, pb).at(0));
    for (size_t round = 0; round < plays.size() / 3; ++round) {
      std::vector<int> items(plays.begin() + 3 * round, plays.begin() + 3 * round + 3);
      std::sort(items.begin(), items.end());
      EXPECT_EQ(items, (cue == 0 ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 1, 3})) << round;
      if (round > 0) {
        EXPECT_NE(plays[3 * round], plays[3 * round - 1]) << "round " << round;
      }
    }
    for (const auto& a : random.asked) EXPECT_TRUE(a == std::make_pair(0, 2) || a == std::make_pair(1, 2));
  }
}

TEST(AcbCueExpansion, WeightedRandom) {
  Builder b;
  b.Cue(1, 3, b.Sequence(SequenceRow(3, {0, 1, 2}, kNone16, U16List({30, 30, 40}))));
  LoadedSheet l(b);
  struct Case {
    int32_t draw;
    int track;
  } cases[] = {{0, 0}, {30, 0}, {31, 1}, {60, 1}, {61, 2}, {80, 2}, {100, 2}};
  for (const Case& c : cases) {
    ScriptedRandom random;
    random.draws = {c.draw};
    EXPECT_EQ(Played(&l.sheet, 0, Playback(&random)), std::vector<int>{c.track}) << c.draw;
    ASSERT_EQ(random.asked.size(), 1u);
    EXPECT_EQ(random.asked[0], std::make_pair(0, 100));
  }
}

TEST(AcbCueExpansion, RandomWithoutWeights) {
  Builder b;
  b.Cue(1, 3, b.Sequence(SequenceRow(3, {3, 2, 1, 0})));
  LoadedSheet l(b);
  for (int32_t draw = 0; draw < 4; ++draw) {
    ScriptedRandom random;
    random.draws = {draw};
    EXPECT_EQ(Played(&l.sheet, 0, Playback(&random)), std::vector<int>{3 - draw});
    EXPECT_EQ(random.asked.at(0), std::make_pair(0, 3));
  }
}

TEST(AcbCueExpansion, RandomNoRepeat) {
  Builder b;
  b.Cue(1, 3, b.Sequence(SequenceRow(4, {0, 1, 2})));
  b.Cue(2, 3, b.Sequence(SequenceRow(4, {0, 1, 2}, kNone16, U16List({50, 50, 0}))));
  LoadedSheet l(b);
  ScriptedRandom random;
  random.draws = {1, 1, 0};
  AcbPlaybackState pb = Playback(&random);
  EXPECT_EQ(Played(&l.sheet, 0, pb), std::vector<int>{1});  // all three candidates
  EXPECT_EQ(Played(&l.sheet, 0, pb), std::vector<int>{2});  // candidates 0 and 2
  EXPECT_EQ(Played(&l.sheet, 0, pb), std::vector<int>{0});  // candidates 0 and 1
  EXPECT_EQ(random.asked, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {0, 1}, {0, 1}}));

  // Weighted: after item 0 the others weigh 50 (total 100): draw from 0 to 50.
  ScriptedRandom weighted;
  weighted.draws = {10, 50};
  pb = Playback(&weighted);
  EXPECT_EQ(Played(&l.sheet, 1, pb), std::vector<int>{0});
  EXPECT_EQ(Played(&l.sheet, 1, pb), std::vector<int>{1});
  EXPECT_EQ(weighted.asked, (std::vector<std::pair<int32_t, int32_t>>{{0, 100}, {0, 50}}));
}

TEST(AcbCueExpansion, TimeSwitch) {
  Builder b;
  b.Cue(1, 3, b.Sequence(SequenceRow(5, {0, 1, 2}, kNone16, U16List({1000, 2000, 3000}))));
  LoadedSheet l(b);
  struct Case {
    int64_t time;
    std::vector<int> played;
  } cases[] = {{0, {0}}, {1000, {0}}, {1001, {1}}, {3000, {1}}, {3001, {2}}, {6000, {2}}, {6001, {}}};
  for (const Case& c : cases) {
    AcbPlaybackState pb = Playback(nullptr);
    pb.time_value_ms = c.time;
    std::unique_ptr<AcbExpansion> out;
    EXPECT_EQ(Played(&l.sheet, 0, pb, &out), c.played) << c.time;
    EXPECT_EQ(out->no_track_chosen, c.played.empty());
  }
}

TEST(AcbCueExpansion, ComboSequential) {
  Builder b;
  Bytes combo = Floats({1.0f});
  Put16(&combo, 1);  // loop back to item 1
  Put32(&combo, 0);  // time stamp, written at run time
  const uint32_t list = b.Command(Commands().Raw(kAcbCmdCombo, combo).End());
  b.Cue(1, 3, b.Sequence(SequenceRow(6, {0, 1, 2}, list)));
  LoadedSheet l(b);
  struct Step {
    uint64_t clock;
    int track;
  } steps[] = {{100, 0}, {600, 1}, {900, 2}, {1200, 1}, {1900, 2}, {5000, 0}, {5500, 1}};
  AcbPlaybackState pb = Playback(nullptr);
  for (const Step& s : steps) {
    pb.clock_ms = s.clock;
    EXPECT_EQ(Played(&l.sheet, 0, pb), std::vector<int>{s.track}) << s.clock;
  }
}

TEST(AcbCueExpansion, SelectorLabels) {
  Builder b;
  const uint32_t mood = b.String("mood");
  const uint32_t calm = b.String("calm");
  const uint32_t tense = b.String("tense");
  const uint32_t list = b.Command(Commands().U16(kAcbCmdSelector, mood).End());
  b.Cue(1, 3, b.Sequence(SequenceRow(7, {0, 1, 2}, list, U16List({calm, tense, calm}))));
  b.Cue(2, 3, b.Sequence(SequenceRow(7, {0, 1, 2}, kNone16, U16List({calm, tense, calm}))));
  b.Cue(3, 3, b.Sequence(SequenceRow(8, {0, 1, 2}, list, U16List({calm, tense, calm}))));
  LoadedSheet l(b);
  const char kNeed[] = "W2013122000:This cue need selector information. Please set selector information to player.";
  AcbSelectorSetting settings[] = {{"mood", "calm"}};
  AcbPlaybackState pb = Playback(nullptr);
  pb.selectors = settings;
  pb.selector_count = 1;
  EXPECT_EQ(Played(&l.sheet, 0, pb), (std::vector<int>{0, 2}));
  EXPECT_EQ(Played(&l.sheet, 2, pb), (std::vector<int>{0, 2}));
  settings[0].label = "tense";
  EXPECT_EQ(Played(&l.sheet, 0, pb), (std::vector<int>{1}));
  {
    CriMessageCapture capture;
    settings[0].label = "happy";
    EXPECT_TRUE(Played(&l.sheet, 0, pb).empty());
    EXPECT_TRUE(capture.Has(kNeed));
  }
  {
    CriMessageCapture capture;
    EXPECT_TRUE(Played(&l.sheet, 1, pb).empty());  // no selector named
    EXPECT_TRUE(capture.Has(kNeed));
  }
  {
    CriMessageCapture capture;
    EXPECT_TRUE(Played(&l.sheet, 2, Playback(nullptr)).empty());
    EXPECT_TRUE(capture.Has(
        "W2016010600:This cue need selector information. Please set selector information to player."));
  }
}

TEST(AcbCueExpansion, SynthsFromTheCue) {
  Builder b;
  b.Cue(1, 2, b.Synth(SynthRow(3, Refs({{1, 0}, {1, 1}}), kNone16, U16List({50, 50}))));
  b.Cue(2, 2, b.Synth(SynthRow(0, {})));
  // A synth reference is a track: its first reference plays.
  const uint32_t inner = b.Synth(SynthRow(1, Refs({{1, 2}, {1, 3}})));
  b.Cue(3, 2, b.Synth(SynthRow(0, Refs({{2, inner}, {3, b.Sequence(SequenceRow(0, {0, 1}))}}))));
  b.Cue(4, 1, 3);
  LoadedSheet l(b);
  ScriptedRandom random;
  random.draws = {51};
  EXPECT_EQ(Played(&l.sheet, 0, Playback(&random)), std::vector<int>{1});
  {
    CriMessageCapture capture;
    EXPECT_TRUE(Played(&l.sheet, 1, Playback(nullptr)).empty());
    EXPECT_TRUE(capture.Has("W2012082702:The synth has no track."));
  }
  EXPECT_EQ(Played(&l.sheet, 2, Playback(nullptr)), (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(Played(&l.sheet, 3, Playback(nullptr)), std::vector<int>{3});
  {
    CriMessageCapture capture;
    EXPECT_TRUE(Played(&l.sheet, 9, Playback(nullptr)).empty());
    EXPECT_TRUE(capture.Has("W2012082701:Could not find specified cue."));
  }
}

// ---- Expansion: voices ----

TEST(AcbCueExpansion, VoiceParameters) {
  Builder b;
  b.waves[1] = WaveRow(7, 0, 48000, 96000);
  b.waves[2] = WaveRow(8, 0, 0, 96000);  // a rate of 0 gives no division
  b.waves[3] = WaveRow(9, 0, 48000, 96000, 2);
  Bytes ids;
  Put32(&ids, 11);
  Put32(&ids, 12);
  const uint32_t seq_list = b.Command(Commands().U16(kAcbCmdVolume, 50).Raw(kAcbCmdCategory, ids).End());
  const uint32_t track_list =
      b.Command(Commands().U16(kAcbCmdVolume, 50).U16(kAcbCmdPitch, 0xFF9C).U16(kAcbCmdPan, 30).End());
  b.tracks[1][1] = U(track_list);
  auto seq = SequenceRow(0, {1, 2, 3}, seq_list);
  seq[0] = U(200);  // volume factor 2.0
  b.Cue(1, 3, b.Sequence(seq));
  LoadedSheet l(b);
  AcbPlaybackState pb = Playback(nullptr);
  pb.start_offset_ms = 500;
  std::unique_ptr<AcbExpansion> out;
  ASSERT_EQ(Played(&l.sheet, 0, pb, &out), (std::vector<int>{1, 2, 3}));
  const AcbVoiceRequest& v = out->voices[0];
  EXPECT_EQ(v.memory_wave_id, 7);
  EXPECT_EQ(v.stream_wave_id, -1);
  EXPECT_EQ(v.storage, 0);
  EXPECT_EQ(v.sheet, &l.sheet);
  EXPECT_EQ(v.start_offset_ms, 500);
  EXPECT_EQ(v.play_time_limit_ms, 2500);  // 2 s + 1 s, less the start offset
  EXPECT_NEAR(v.volume, 0.5f, 1e-6f);     // 2.0 x 0.5 x 0.5
  EXPECT_EQ(v.pitch_cents, -100.0f);
  EXPECT_TRUE(v.pan_set);
  EXPECT_EQ(v.pan_degrees, 30.0f);
  EXPECT_EQ(v.category_count, 2);
  EXPECT_EQ(v.category_ids[1], 12u);
  EXPECT_EQ(v.track_row, 1);
  EXPECT_FALSE(v.zero_params_11_12);
  EXPECT_TRUE(out->voices[1].zero_params_11_12);  // track 2 has no parameter list
  EXPECT_EQ(out->voices[1].play_time_limit_ms, 500);
  EXPECT_EQ(out->voices[2].play_time_limit_ms, -1);  // loop flag 2
}

TEST(AcbCueExpansion, StreamWaveforms) {
  Builder b;
  b.waves[0] = WaveRow(1, 1, 48000, 48000, 0, 1, 21);
  b.Cue(1, 1, 0);
  Table bank{"StreamAwb", {kUtfString, kUtfVLData}, {{T("music"), D({})}, {T("voice"), D({})}}};
  b.sheet.stream_bank = bank.Build();
  b.sheet.stream_work = Bytes(2 * 2048 + 32, 0);
  LoadedSheet l(b);
  {
    CriMessageCapture capture;
    EXPECT_TRUE(Played(&l.sheet, 0, Playback(nullptr)).empty());
    EXPECT_TRUE(capture.Has("W2010053100:An AWB file [voice.awb] is not attached to an ACB handle."));
  }
  AwbHandle* fake = reinterpret_cast<AwbHandle*>(uintptr_t{0x2000});
  ASSERT_EQ(l.sheet.AttachStreamWaveBank(1, fake, nullptr), 1);
  std::unique_ptr<AcbExpansion> out;
  ASSERT_EQ(Played(&l.sheet, 0, Playback(nullptr), &out), std::vector<int>{0});
  EXPECT_EQ(out->voices[0].stream_bank, fake);
  EXPECT_EQ(out->voices[0].memory_bank, nullptr);
  EXPECT_EQ(out->voices[0].stream_wave_id, 21);
  EXPECT_EQ(out->voices[0].stream_slot, 1);
}

TEST(AcbCueExpansion, NinthAisacIsDropped) {
  Builder b;
  Bytes list;
  for (uint32_t i = 0; i < 9; ++i) {
    b.aisacs.push_back({U(0), U(i == 0 ? 1 : 0), U(10000 + i), F(0.0f), U(kNone16), D({}), U(1), F(0.25f)});
    Put16(&list, i);
  }
  b.tracks[0] = TrackRow(b.tracks[0][0].bits, kNone16, list);
  b.Cue(1, 3, b.Sequence(SequenceRow(0, {0})));
  LoadedSheet l(b);
  CriMessageCapture capture;
  std::unique_ptr<AcbExpansion> out;
  ASSERT_EQ(Played(&l.sheet, 0, Playback(nullptr), &out), std::vector<int>{0});
  EXPECT_TRUE(capture.Has("W2012112701:This sound uses AISAC more than 8."));
  const AcbVoiceRequest& v = out->voices[0];
  ASSERT_EQ(v.aisac_count, 8);
  EXPECT_EQ(v.aisacs[7].reference, 7);
  EXPECT_EQ(v.aisacs[0].control_id, 1000);
  EXPECT_EQ(out->aisac_control, 1000);
  // Each attached AISAC with a default sets its control once.
  EXPECT_EQ(out->control_default_count, 8);
  EXPECT_EQ(out->control_defaults[3].control_id, 1003);
  EXPECT_EQ(out->control_defaults[3].value, 0.25f);
  // A control the playback already has keeps its value.
  AcbControlValue have[] = {{1003, 0.5f}};
  AcbPlaybackState pb = Playback(nullptr);
  pb.controls = have;
  pb.control_count = 1;
  Played(&l.sheet, 0, pb, &out);
  EXPECT_EQ(out->control_default_count, 7);
}

TEST(AcbCueExpansion, SheetsOfTheWriter) {
  // What the cue sheet writer makes plays through the expansion: the writer's
  // tracks are synth rows named by command 2000 in each track's event list.
  AcbWriterSheet w;
  w.name = "SE";
  w.volume = 0.5f;
  for (uint32_t id : {3u, 8u, 11u}) {
    AcbWriterWaveform wave;
    wave.id = id;
    wave.data.assign(64, static_cast<uint8_t>(id));
    wave.channels = 1;
    wave.sampling_rate = 24000;
    wave.sample_count = 48000;
    wave.sample_count_given = true;
    wave.stream = id == 11;
    w.waveforms.push_back(wave);
  }
  AcbWriterCue sequential;
  sequential.id = 1;
  sequential.name = "steps";
  sequential.rule = AcbSelectRule::kSequential;
  sequential.tracks = {AcbWriterTrack{3, 0, false}, AcbWriterTrack{8, 0, false}};
  sequential.volume = 0.5f;
  sequential.categories = {4};
  AcbWriterCue random = sequential;
  random.id = 2;
  random.name = "pick";
  random.kind = AcbWriterCueKind::kSynth;
  random.rule = AcbSelectRule::kRandom;
  random.tracks = {AcbWriterTrack{3, 25, true}, AcbWriterTrack{8, 75, true}};
  AcbWriterCue streamed;
  streamed.id = 3;
  streamed.name = "music";
  streamed.kind = AcbWriterCueKind::kWaveform;
  streamed.wave_id = 11;
  w.cues = {sequential, random, streamed};
  Bytes acb, awb;
  std::string error;
  ASSERT_TRUE(AcbWrite(w, &acb, &awb, &error)) << error;
  CriAtomTblCsb sheet;
  ASSERT_EQ(sheet.Load(acb.data(), acb.size(), false), 1);

  AcbPlaybackState pb = Playback(nullptr);
  std::unique_ptr<AcbExpansion> out;
  std::vector<int32_t> ids;
  for (int i = 0; i < 3; ++i) {
    AcbExpandCueByName(&sheet, "steps", pb, (out = std::make_unique<AcbExpansion>()).get());
    ASSERT_EQ(out->voice_count, 1);
    ids.push_back(out->voices[0].memory_wave_id);
  }
  EXPECT_EQ(ids, (std::vector<int32_t>{3, 8, 3}));
  const AcbVoiceRequest& v = out->voices[0];
  EXPECT_NEAR(v.volume, 0.25f, 1e-6f);  // the sheet's 0.5 and the sequence's 0.5
  ASSERT_EQ(v.category_count, 1);
  EXPECT_EQ(v.category_ids[0], 4u);
  EXPECT_EQ(v.play_time_limit_ms, 3000);
  ASSERT_NE(v.memory_bank, nullptr);
  AwbWaveformInfo place;
  EXPECT_EQ(v.memory_bank->GetWaveformInfo(3, &place), 1);
  EXPECT_EQ(place.size, 64u);

  ScriptedRandom draws;
  draws.draws = {26};
  AcbExpandCueByName(&sheet, "pick", Playback(&draws), out.get());
  ASSERT_EQ(out->voice_count, 1);
  EXPECT_EQ(out->voices[0].memory_wave_id, 8);

  // The streamed cue plays once its slot has a bank.
  CriMessageCapture capture;
  AcbExpandCueByName(&sheet, "music", pb, out.get());
  EXPECT_EQ(out->voice_count, 0);
  EXPECT_TRUE(capture.Has("W2010053100:An AWB file [SE.awb] is not attached to an ACB handle."));
  uint32_t header_size = 0;
  const uint8_t* header = sheet.GetStreamWaveBankHeader(0, &header_size);
  AwbMemoryBinder binder(awb.data(), awb.size());
  AwbHandle* bank = AwbHandle::CreateFromAfs2Header(header, header_size, &binder, "SE.awb", nullptr, 0);
  ASSERT_NE(bank, nullptr);
  ASSERT_EQ(sheet.AttachStreamWaveBank(0, bank, nullptr), 1);
  AcbExpandCueByName(&sheet, "music", pb, out.get());
  ASSERT_EQ(out->voice_count, 1);
  EXPECT_EQ(out->voices[0].stream_bank, bank);
  EXPECT_EQ(out->voices[0].stream_wave_id, 11);
  sheet.Release();
  AwbHandle::Destroy(bank);
}

TEST(AcbCueExpansion, GlobalAisacs) {
  AcfWriterDescription settings;
  for (int i = 0; i < 9; ++i) settings.global_aisacs.push_back(Numbered('g', static_cast<size_t>(i)));
  Bytes acf;
  std::string error;
  ASSERT_TRUE(AcfWrite(settings, &acf, &error)) << error;
  ASSERT_TRUE(CriAtomTblAcf::Register(acf.data(), acf.size()));
  Builder b;
  Table refs{"GlobalAisacReference", {kUtfString}, {}};
  for (int i = 0; i < 9; ++i) refs.rows.push_back({T(Numbered('g', static_cast<size_t>(i)))});
  refs.rows.push_back({T("unknown")});
  b.sheet.global_aisac_ref = refs.Build();
  b.tracks[0][3] = U(0);
  b.tracks[0][4] = U(10);
  b.Cue(1, 3, b.Sequence(SequenceRow(0, {0})));
  LoadedSheet l(b);
  CriMessageCapture capture;
  std::unique_ptr<AcbExpansion> out;
  Played(&l.sheet, 0, Playback(nullptr), &out);
  CriAtomTblAcf::Unregister();
  ASSERT_EQ(out->voice_count, 1);
  EXPECT_TRUE(capture.Has("W2012051502:This sound uses AISAC more than 8."));
  ASSERT_EQ(out->voices[0].aisac_count, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out->voices[0].aisacs[i].reference & 0x8000, 0x8000);
}

TEST(AcbCueExpansion, Events) {
  // Another sheet that events name.
  Builder other;
  other.sheet.name = "other";
  other.Cue(5, 1, 0, "five");
  LoadedSheet loaded_other(other);

  Builder b;
  b.sheet.event = Table{"Event",
                        {kUtfUint8, kUtfString, kUtfUint32, kUtfString, kUtfUint16, kUtfUint8},
                        {{U(7), T(""), U(0), T(""), U(kNone16), U(0)},
                         {U(1), T(""), U(5), T("other"), U(0), U(0)},
                         {U(1), T("five"), U(0xFFFFFFFF), T("other"), U(1), U(0)},
                         {U(1), T(""), U(5), T("missing"), U(0), U(0)},
                         {U(1), T(""), U(6), T("other"), U(0), U(0)},
                         {U(1), T("six"), U(0xFFFFFFFF), T("other"), U(0), U(0)},
                         {U(0), T(""), U(0), T(""), U(2), U(0)}}}
                       .Build();
  auto synth = [&](uint32_t first, uint32_t count) {
    auto row = SynthRow(0, Refs({{1, 0}}));
    row[11] = U(first);
    row[12] = U(count);
    return row;
  };
  b.Cue(1, 2, b.Synth(synth(0, 3)));
  b.Cue(2, 2, b.Synth(synth(2, 3)));  // stops at the sheet that is not loaded
  b.Cue(3, 2, b.Synth(synth(4, 1)));
  b.Cue(4, 2, b.Synth(synth(5, 2)));
  auto events_only = SynthRow(0, {});
  events_only[11] = U(6);
  events_only[12] = U(1);
  b.Cue(5, 2, b.Synth(events_only));  // no references, but an event: no warning
  LoadedSheet l(b);
  std::unique_ptr<AcbExpansion> out;
  CriMessageCapture capture;
  Played(&l.sheet, 0, Playback(nullptr), &out);
  ASSERT_EQ(out->event_track_count, 2);  // kind 7 is skipped
  EXPECT_EQ(out->event_tracks[0].event_row, 1);
  EXPECT_EQ(out->event_tracks[1].command_row, 1);
  Played(&l.sheet, 1, Playback(nullptr), &out);
  EXPECT_EQ(out->event_track_count, 1);
  EXPECT_TRUE(capture.Has("W2013072610:The ACB(missing) is not loaded."));
  Played(&l.sheet, 2, Playback(nullptr), &out);
  EXPECT_EQ(out->event_track_count, 0);
  EXPECT_TRUE(capture.Has("E2013072612:Not exist cue 'ID:6'"));
  Played(&l.sheet, 3, Playback(nullptr), &out);
  EXPECT_TRUE(capture.Has("E2013072614:Not exist cue 'six'"));
  EXPECT_FALSE(capture.Has("W2012082702:The synth has no track."));
  Played(&l.sheet, 4, Playback(nullptr), &out);
  EXPECT_EQ(out->voice_count, 0);
  EXPECT_EQ(out->event_track_count, 1);
  EXPECT_FALSE(capture.Has("W2012082702:The synth has no track."));
}

// ---- Links, limits, blocks ----

TEST(AcbCueExpansion, OutsideLinksNineDeep) {
  Builder b;
  for (uint32_t i = 0; i < 9; ++i) {
    b.Cue(100 + i, 5, i);
    b.links.push_back({U(100 + i + 1), U(kNone16)});
  }
  b.Cue(109, 1, 2, "end");
  b.links.push_back({U(0xFFFFFFFF), U(b.String("end"))});
  b.Cue(200, 5, 9);    // by name
  b.links.push_back({U(555), U(0)});
  b.Cue(201, 5, 10);  // to nothing
  LoadedSheet l(b);
  {
    CriMessageCapture capture;
    EXPECT_TRUE(Played(&l.sheet, 0, Playback(nullptr)).empty());
    EXPECT_TRUE(capture.Has("W2011052403:Data hierarchy overflow."));
  }
  CriMessageCapture capture;
  std::unique_ptr<AcbExpansion> out;
  EXPECT_EQ(Played(&l.sheet, 1, Playback(nullptr), &out), std::vector<int>{2});  // eight links
  EXPECT_EQ(out->voices[0].link_depth, 8);
  EXPECT_TRUE(capture.texts().empty());
  EXPECT_EQ(Played(&l.sheet, 10, Playback(nullptr)), std::vector<int>{2});
  EXPECT_TRUE(Played(&l.sheet, 11, Playback(nullptr)).empty());
  EXPECT_TRUE(capture.Has("W2012082703:Could not find specified link-cue(ID:555)."));
  // The waveform search follows the links as well.
  CriAtomWaveformInfo info;
  EXPECT_EQ(l.sheet.GetWaveformInfoByIndex(1, &info), 1);
  EXPECT_EQ(info.wave_id, 102);
}

TEST(AcbCueExpansion, LinksWithinTheSheet) {
  Builder b;
  const uint32_t seq = b.Sequence(SequenceRow(0, {3}));
  b.Cue(1, 3, seq);
  b.Cue(2, 7, seq);  // the cue whose reference is (3, seq)
  LoadedSheet l(b);
  std::unique_ptr<AcbExpansion> out;
  EXPECT_EQ(Played(&l.sheet, 1, Playback(nullptr), &out), std::vector<int>{3});
  EXPECT_EQ(out->voices[0].link_depth, 1);
}

TEST(AcbCueExpansion, CueLimits) {
  for (uint8_t mode : {0, 1}) {
    Builder b;
    Commands c;
    c.Raw(kAcbCmdCueLimitMode, Bytes{0, 2, 0, 0, mode});
    b.Cue(1, 3, b.Sequence(SequenceRow(0, {0}, b.Command(c.End()))));
    b.sheet.limit_lists = 1;
    b.sheet.limit_nodes = 4;
    b.sheet.limit_work = Bytes(2 * 24 + 4 * 16 + 8, 0);
    LoadedSheet l(b);
    std::unique_ptr<AcbExpansion> out;
    for (uint64_t id = 1; id <= 3; ++id) {
      AcbPlaybackState pb = Playback(nullptr);
      pb.playback_id = id;
      Played(&l.sheet, 0, pb, &out);
    }
    if (mode == 0) {
      EXPECT_FALSE(out->refused);
      EXPECT_EQ(out->stopped_playback, 1u);
      EXPECT_EQ(out->voice_count, 1);
    } else {
      EXPECT_TRUE(out->refused);
      EXPECT_EQ(out->voice_count, 0);
    }
    EXPECT_EQ(l.sheet.GetLimitHolders(0), 2);
    // An exempt playback takes no node.
    AcbPlaybackState exempt = Playback(nullptr);
    exempt.playback_id = 9;
    exempt.limit_exempt = true;
    Played(&l.sheet, 0, exempt, &out);
    EXPECT_FALSE(out->refused);
    EXPECT_EQ(out->stopped_playback, 0u);
  }
}

TEST(AcbCueExpansion, BlockSequences) {
  Builder b;
  b.sheet.kind = 0;
  const uint32_t a = b.String("intro");
  const uint32_t z = b.String("loop");
  // Two blocks over the same two positions: block 0 plays tracks 0 and 1, block 1 tracks 2 and 3.
  auto block = [](uint32_t tracks_a, uint32_t tracks_b, uint32_t name, uint32_t mode) {
    std::vector<UtfCell> row{U(2), D(U16List({tracks_a, tracks_b})), U(kNone16), U(mode), U(0), U(0), U(0),
                             U(0), U(0), U(name), U(0), U(0), D({}), U(0), U(0), U(0), D({}), D({}), U(0), U(0)};
    return row;
  };
  b.blocks.push_back(block(0, 1, a, 10));
  b.blocks.push_back(block(2, 3, z, 11));
  std::vector<UtfCell> seq{U(0), U(2), D(U16List({0, 1})), U(kNone16), U(2), D(U16List({0, 1})), D({}), U(0),
                           U(0), U(kNone16), D({}), U(0), U(0), U(0), U(0)};
  b.block_sequences.push_back(seq);
  b.Cue(1, 8, 0, "blocks");
  LoadedSheet l(b);
  AcbPlaybackState pb = Playback(nullptr);
  std::unique_ptr<AcbExpansion> out;
  EXPECT_EQ(Played(&l.sheet, 0, pb, &out), (std::vector<int>{0, 1}));
  EXPECT_EQ(out->block_position, 0);
  pb.block_index = 1;
  EXPECT_EQ(Played(&l.sheet, 0, pb, &out), (std::vector<int>{2, 3}));
  {
    CriMessageCapture capture;
    pb.block_index = 5;
    EXPECT_EQ(Played(&l.sheet, 0, pb, &out), (std::vector<int>{0, 1}));
    EXPECT_TRUE(capture.Has("W2012021401:Can not find specified block."));
  }
  EXPECT_EQ(l.sheet.GetBlockIndexByName(0, "loop"), 1);
  EXPECT_EQ(l.sheet.GetBlockIndexByName(0, "outro"), -1);
  CriAtomCueInfo info;
  ASSERT_EQ(l.sheet.GetCueInfo(0, &info), 1);
  EXPECT_EQ(info.block_count, 2);
  CriAtomWaveformInfo wave;
  ASSERT_EQ(l.sheet.GetWaveformInfoByIndex(0, &wave), 1);
  EXPECT_EQ(wave.wave_id, 100);
  // Transitions: mode 10 goes on to the next block, 11 stays.
  ScriptedRandom random;
  EXPECT_EQ(AcbNextBlock(&l.sheet, 0, 0, -1, random.Source()), 1);
  EXPECT_EQ(AcbNextBlock(&l.sheet, 0, 1, -1, random.Source()), 1);
  EXPECT_EQ(AcbNextBlock(&l.sheet, 0, 0, 1, random.Source()), 1);
  CriMessageCapture capture;
  EXPECT_EQ(AcbNextBlock(&l.sheet, 0, 0, 2, random.Source()), -1);
  EXPECT_TRUE(capture.Has("W2012021402:Can not find specified block."));
}

TEST(AcbCueExpansion, DamagedRangesStayInside) {
  // Counts larger than their lists, references to rows that do not exist, and
  // a command whose length runs past its list play what is really there.
  Builder b;
  auto seq = SequenceRow(1, {0, 9});
  seq[1] = U(40);  // 40 tracks claimed, 2 listed
  b.Cue(1, 3, b.Sequence(seq));
  Bytes cut = Commands().NoteOn(1, 0).End();
  cut.resize(cut.size() - 1);
  cut.insert(cut.end(), {0x07, 0xD0, 200, 0, 1});  // a note-on claiming 200 bytes
  b.tracks.push_back(TrackRow(b.Command(cut)));
  b.Cue(2, 3, b.Sequence(SequenceRow(0, {4})));
  b.Cue(3, 2, b.Synth(SynthRow(2, Refs({{1, 0}, {1, 1}}))));  // a shuffle without room for its copy
  b.Cue(4, 2, 77);
  b.Cue(5, 3, 77);
  b.Cue(6, 1, 77);
  LoadedSheet l(b);
  AcbPlaybackState pb = Playback(nullptr);
  EXPECT_EQ(Played(&l.sheet, 0, pb), std::vector<int>{0});
  EXPECT_TRUE(Played(&l.sheet, 0, pb).empty());  // row 9 is no track
  EXPECT_EQ(Played(&l.sheet, 1, pb), std::vector<int>{0});
  EXPECT_EQ(Played(&l.sheet, 2, pb).size(), 1u);
  for (int32_t cue : {3, 4, 5}) EXPECT_TRUE(Played(&l.sheet, cue, pb).empty());
}

TEST(AcbCueExpansion, SynthCyclesEnd) {
  // A synth whose first reference is itself: the expansion ends.
  Builder b;
  b.Cue(1, 2, b.Synth(SynthRow(0, Refs({{2, 1}}))));
  b.Synth(SynthRow(0, Refs({{2, 1}})));
  LoadedSheet l(b);
  EXPECT_TRUE(Played(&l.sheet, 0, Playback(nullptr)).empty());
  CriAtomWaveformInfo info;
  EXPECT_EQ(l.sheet.GetWaveformInfoByIndex(0, &info), 0);
}

}  // namespace

namespace {

TEST(AcbCueExpansion, RichSheetPlays) {
  Bytes bytes = RichSheet();
  CriAtomTblCsb sheet;
  ASSERT_EQ(sheet.Load(bytes.data(), bytes.size(), false), 1);
  AcbSelectorSetting settings[] = {{"mood", "calm"}};
  ScriptedRandom random;
  AcbPlaybackState pb = Playback(&random);
  pb.selectors = settings;
  pb.selector_count = 1;
  int32_t voices = 0;
  for (int32_t cue = 0; cue < sheet.GetNumCues(); ++cue) {
    for (uint64_t start = 1; start <= 3; ++start) {
      pb.playback_id = start;
      std::unique_ptr<AcbExpansion> out;
      voices += static_cast<int32_t>(Played(&sheet, cue, pb, &out).size());
      sheet.ReleaseLimitNodes(start);
    }
  }
  EXPECT_GT(voices, 20);
}

}  // namespace
