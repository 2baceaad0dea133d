// The animated effects as a whole: record layouts, creation from preset
// records (and its refusals), effects without a record, the heat shimmer's
// frame-by-frame step, the fog elements' distance order and the record walker.
#include "postprocess/postprocess_anime.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "postprocess/postprocess_anime_curve.h"
#include "postprocess/postprocess_anime_kinds.h"
#include "postprocess/postprocess_record_walker.h"
#include "support/log_capture.h"
#include "support/scoped_engine_globals.h"
#include "support/postprocess_block_fixture.h"

namespace {
using namespace postprocess_block_fixture;

// Every parameter of an effect by label, in list order.
std::vector<double> AllParameters(const KtPostprocessEffect& effect) {
  std::vector<double> values;
  for (const KtPostprocessParameter& parameter : effect.Parameters()) {
    double read[9] = {};
    const int32_t count = effect.ReadParameter(parameter.label, read, 9);
    values.insert(values.end(), read, read + count);
  }
  return values;
}

TEST(PostprocessAnime, LayoutsStayInsideTheirRecordsWithoutOverlap) {
  const struct {
    int32_t kind;
    uint32_t size;
    const char* effect;
  } kinds[] = {{32, 128, "ColorFilter"}, {33, 80, "BoxFilter"},  {34, 32, "SquareBlur"},  {35, 80, "GaussBlur"},
               {36, 176, "RadialBlur"},  {37, 112, "Bloom"},     {38, 112, "Glare"},      {39, 228, "LensGodray"},
               {40, 168, "HeatShimmer"}, {41, 136, "ZFog"},      {42, 136, "HFog"},       {43, 248, "Fog"},
               {44, 80, "DepthEdge"},    {45, 48, "DepthAA"},    {46, 32, "ToneMap"},     {47, 112, "DOF"},
               {48, 160, "DOF"},         {96, 240, "GradationYColor"}};
  ASSERT_EQ(PostprocessAnimeKinds().size(), std::size(kinds));
  for (const auto& k : kinds) {
    const PostprocessAnimeLayout* layout = FindPostprocessAnimeLayout(k.kind);
    ASSERT_NE(layout, nullptr) << k.kind;
    EXPECT_EQ(layout->record_size, k.size) << k.kind;
    std::vector<int> owner(layout->record_size, -1);
    auto claim = [&](uint32_t begin, uint32_t bytes, int track) {
      ASSERT_LE(begin + bytes, layout->record_size) << "kind " << k.kind << " track " << track;
      for (uint32_t i = begin; i < begin + bytes; ++i) {
        EXPECT_EQ(owner[i], -1) << "kind " << k.kind << " byte " << i << " tracks " << owner[i] << ", " << track;
        owner[i] = track;
      }
    };
    for (size_t t = 0; t < layout->tracks.size(); ++t) {
      const PostprocessAnimeTrack& track = layout->tracks[t];
      claim(track.values, 8u * track.count, int(t));
      claim(track.curve, 8, int(t));
      EXPECT_TRUE(track.type == PostprocessAnimeTrackType::kFloat || track.count == 1) << k.kind;
    }
    auto anime = CreatePostprocessAnime(k.kind, nullptr, 0, 1.0f);
    ASSERT_NE(anime, nullptr);
    EXPECT_EQ(anime->kind(), k.kind);
    EXPECT_STREQ(anime->effect().name(), k.effect);
  }
}

TEST(PostprocessAnime, UnknownKindsAndShortRecordsAreRefused) {
  ScopedEngineGlobals globals(/*clear=*/true);
  std::vector<uint8_t> bytes(300, 0);
  for (int32_t kind : {-1, 0, 1, 20, 31, 49, 64, 69, 95, 97, 255}) {
    PostprocessAnimeError error = PostprocessAnimeError::kNone;
    const std::string log = q7test::CaptureLog(KtLogLevel::kError, [&] {
      EXPECT_EQ(CreatePostprocessAnime(kind, bytes.data(), bytes.size(), 1.0f, &error), nullptr) << kind;
    });
    EXPECT_EQ(error, PostprocessAnimeError::kUnknownKind) << kind;
    EXPECT_NE(log.find("record kind " + std::to_string(kind) + " makes no animated effect"), std::string::npos) << log;
  }
  for (int32_t kind : PostprocessAnimeKinds()) {
    const uint32_t size = FindPostprocessAnimeLayout(kind)->record_size;
    for (size_t short_size : {size_t(size - 1), size_t(4)}) {
      PostprocessAnimeError error = PostprocessAnimeError::kNone;
      const std::string log = q7test::CaptureLog(KtLogLevel::kError, [&] {
        EXPECT_EQ(CreatePostprocessAnime(kind, bytes.data(), short_size, 1.0f, &error), nullptr) << kind;
      });
      EXPECT_EQ(error, PostprocessAnimeError::kShortRecord) << kind;
      const std::string expected = "the record of kind " + std::to_string(kind) + " holds " +
                                   std::to_string(short_size) + " bytes, " + std::to_string(size) + " needed";
      EXPECT_NE(log.find(expected), std::string::npos) << log;
    }
    // The exact size, a longer one and none at all make the effect.
    for (size_t given : {size_t(size), bytes.size(), size_t(0)}) {
      PostprocessAnimeError error = PostprocessAnimeError::kShortRecord;
      EXPECT_NE(CreatePostprocessAnime(kind, bytes.data(), given, 1.0f, &error), nullptr) << kind << " " << given;
      EXPECT_EQ(error, PostprocessAnimeError::kNone);
    }
  }
}

TEST(PostprocessAnime, WithoutARecordTheEngineDefaultsStandStill) {
  ScopedEngineGlobals globals(/*clear=*/true);  // no screen: scale 1
  ASSERT_FLOAT_EQ(GetScreenScale(), 1.0f);
  for (int32_t kind : PostprocessAnimeKinds()) {
    auto anime = CreatePostprocessAnime(kind, nullptr, 0, 3.0f);
    ASSERT_NE(anime, nullptr);
    const std::vector<double> built = AllParameters(anime->effect());
    for (int32_t frames : {1, 7, 100}) {
      anime->Update(frames);
      EXPECT_EQ(AllParameters(anime->effect()), built) << "kind " << kind << " after " << frames;
    }
    EXPECT_EQ(anime->elapsed(), 108);
    // The record holds the defaults as start and end values, curves and durations 0.
    for (size_t t = 0; t < anime->layout().tracks.size(); ++t) {
      const PostprocessAnimeTrack& track = anime->layout().tracks[t];
      const uint8_t* values = anime->record().data() + track.values;
      EXPECT_EQ(std::memcmp(values, values + 4 * track.count, 4 * track.count), 0) << kind << " track " << t;
      uint32_t curve_and_duration[2];
      std::memcpy(curve_and_duration, anime->record().data() + track.curve, 8);
      EXPECT_EQ(curve_and_duration[0] | curve_and_duration[1], 0u) << kind << " track " << t;
    }
  }
}

TEST(PostprocessAnime, HeatShimmerStepsFrameByFrameBetweenItsTracks) {
  ScopedEngineGlobals globals(/*clear=*/true);
  // UV speed of texture 1: x 0 -> 0.4 in 4 frames; turbulence cycle 3.
  std::vector<uint8_t> record(168, 0);
  const float speeds[4] = {0.0f, 0.0f, 0.4f, 0.0f};
  std::memcpy(record.data() + 40, speeds, sizeof speeds);
  const uint32_t track[2] = {0, 4};
  std::memcpy(record.data() + 128, track, sizeof track);
  const uint32_t cycle[2] = {3, 3};
  std::memcpy(record.data() + 96, cycle, sizeof cycle);
  auto anime = CreatePostprocessAnime(40, record.data(), record.size(), 1.0f);
  ASSERT_NE(anime, nullptr);
  const auto& shimmer = static_cast<const KtPostprocessHeatShimmer&>(anime->effect());
  // Each step moves by the speed written after the previous step.
  const struct {
    int32_t frames;
    float scroll, speed;
    uint32_t turbulence;
  } steps[] = {{1, 0.0f, 0.1f, 1}, {1, 0.1f, 0.2f, 2}, {2, 0.6f, 0.4f, 1}, {0, 0.6f, 0.4f, 1}};
  for (const auto& s : steps) {
    anime->Update(s.frames);
    EXPECT_NEAR(shimmer.scroll_tex1()[0], s.scroll, 1e-6f) << anime->elapsed();
    EXPECT_FLOAT_EQ(shimmer.GetUvSpeedTex1()[0], s.speed) << anime->elapsed();
    EXPECT_EQ(shimmer.turbulence_frame(), s.turbulence) << anime->elapsed();
  }
  EXPECT_EQ(anime->elapsed(), 4);
}

TEST(PostprocessAnime, FogDistanceSettersKeepStartCentreEndInOrder) {
  // Start 10, centre 20, end 30, then one setter.
  const struct {
    int which;  // 0 start, 1 centre, 2 end
    float value;
    float start, centre, end;
  } cases[] = {
      {0, 25, 25, 25, 30}, {0, 40, 40, 40, 40}, {0, 5, 5, 20, 30},   // a start raises what is smaller
      {1, 5, 5, 5, 30},    {1, 35, 10, 35, 35}, {1, 15, 10, 15, 30},  // a centre pushes both ways
      {2, 15, 10, 15, 15}, {2, 5, 5, 5, 5},     {2, 50, 10, 20, 50},  // an end lowers what is larger
  };
  for (const auto& c : cases) {
    KtPostprocessFogElement element;
    element.SetEndDistance(30);
    element.SetStartDistance(10);
    element.SetCenterDistance(20);
    if (c.which == 0) element.SetStartDistance(c.value);
    if (c.which == 1) element.SetCenterDistance(c.value);
    if (c.which == 2) element.SetEndDistance(c.value);
    EXPECT_EQ(element.GetStartDistance(), c.start) << c.which << " " << c.value;
    EXPECT_EQ(element.GetCenterDistance(), c.centre) << c.which << " " << c.value;
    EXPECT_EQ(element.GetEndDistance(), c.end) << c.which << " " << c.value;
  }
}

TEST(PostprocessAnime, ConstantsAreWrittenOnceAndTheDOFTypeIsForced) {
  ScopedEngineGlobals globals(/*clear=*/true);
  std::vector<uint8_t> record(248, 0);
  const int32_t normalize = -6;
  std::memcpy(record.data() + 8, &normalize, 4);
  auto radial = CreatePostprocessAnime(36, record.data(), record.size(), 1.0f);
  auto& radial_effect = static_cast<KtPostprocessRadialBlur&>(radial->effect());
  EXPECT_EQ(radial_effect.GetNormalizeLength(), -6);
  radial_effect.SetNormalizeLength(9);
  radial->Update(3);
  EXPECT_EQ(radial_effect.GetNormalizeLength(), 9);  // no track drives it
  for (auto [kind, type] : {std::pair{47, 2u}, std::pair{48, 0u}}) {
    for (const uint8_t* data : std::initializer_list<const uint8_t*>{record.data(), nullptr}) {
      auto dof = CreatePostprocessAnime(kind, data, data != nullptr ? record.size() : 0, 1.0f);
      EXPECT_EQ(static_cast<KtPostprocessDOF&>(dof->effect()).GetDOFType(), type) << kind;
    }
  }
  EXPECT_EQ(KtPostprocessDOF().GetDOFType(), 1u);  // the engine's own default is neither
}

TEST(PostprocessAnime, PresetRecordsOfTheAnimatedKindsMakeTheirEffects) {
  ScopedEngineGlobals globals(/*clear=*/true);
  BlockBuilder builder;
  builder.Add(1, std::vector<uint8_t>(36, 0));  // a plain colour filter: not animated
  for (int32_t kind : PostprocessAnimeKinds()) {
    // Records start at 0.5 for their first float and stand still.
    std::vector<uint8_t> data(FindPostprocessAnimeLayout(kind)->record_size, 0);
    const uint32_t half = std::bit_cast<uint32_t>(0.5f);
    std::memcpy(data.data() + 4, &half, 4);
    builder.Add(uint8_t(kind), data);
  }
  builder.Add(40, {});                           // no data: the defaults
  builder.Add(69, std::vector<uint8_t>(32, 0));  // a fill: not animated
  alignas(16) uint8_t block[8192];
  const size_t size = builder.Finish(block);

  KtPostprocessRecordWalker walker(block, size);
  KtPostprocessRecord record;
  std::vector<int32_t> made;
  int32_t skipped = 0;
  while (walker.Next(&record)) {
    if (FindPostprocessAnimeLayout(record.type) == nullptr) {
      ++skipped;
      continue;
    }
    auto anime = CreatePostprocessAnime(record.type, record.data, record.size, 1.0f);
    ASSERT_NE(anime, nullptr) << record.type;
    anime->Update(2);
    EXPECT_EQ(anime->elapsed(), 2);
    if (record.data != nullptr) {
      EXPECT_EQ(std::memcmp(anime->record().data(), record.data, anime->record().size()), 0);
    }
    made.push_back(record.type);
  }
  EXPECT_EQ(walker.error(), nullptr);
  EXPECT_EQ(skipped, 2);
  std::vector<int32_t> expected(PostprocessAnimeKinds().begin(), PostprocessAnimeKinds().end());
  expected.push_back(40);
  EXPECT_EQ(made, expected);
}

TEST(PostprocessAnime, BrokenBlocksStopTheWalkWithAReason) {
  BlockBuilder builder;
  builder.Add(34, std::vector<uint8_t>(32, 0));
  alignas(16) uint8_t block[256];
  const size_t size = builder.Finish(block);
  const struct {
    const char* what;
    size_t size;
    int patch_at = -1;
    uint8_t patch = 0;
    int records;
    bool broken;
  } cases[] = {
      {"whole", size, -1, 0, 1, false},
      {"no end record", size - 1, -1, 0, 1, true},
      {"data cut short", size - 8, -1, 0, 0, true},
      {"size byte missing", 3, -1, 0, 0, true},
      {"only the leading bytes", 2, -1, 0, 0, true},
      {"empty", 0, -1, 0, 0, true},
      {"size inside the padding", size, 3, 5, 0, true},
      {"size past the end", size, 3, 250, 0, true},
  };
  for (const auto& c : cases) {
    alignas(16) uint8_t copy[256];
    std::memcpy(copy, block, sizeof copy);
    if (c.patch_at >= 0) copy[c.patch_at] = c.patch;
    KtPostprocessRecordWalker walker(copy, c.size);
    KtPostprocessRecord record;
    int records = 0;
    while (walker.Next(&record)) ++records;
    EXPECT_EQ(records, c.records) << c.what;
    EXPECT_EQ(walker.error() != nullptr, c.broken) << c.what;
    EXPECT_FALSE(walker.Next(&record)) << c.what;
  }
}

}  // namespace

namespace {

}  // namespace
