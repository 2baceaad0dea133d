#include "kernel/job_animation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kernel/heap.h"
#include "support/job_server_fixture.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace job_animation_test {

namespace {

constexpr float kEps = 1e-5f;

// Our own encoder of packed rotation keys: each stored component v becomes
// round((v / sqrt 2 + 0.5) x 1048575) in its 20-bit field.
uint64_t EncodeRotation(const KtQuaternion& q, uint32_t omitted) {
  const float c[4] = {q.x, q.y, q.z, q.w};
  uint64_t packed = static_cast<uint64_t>(omitted) << 60;
  int field = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    if (i == omitted) continue;
    const double n = std::round((c[i] / std::sqrt(2.0) + 0.5) * 1048575.0);
    packed |= static_cast<uint64_t>(n) << (20 * field++);
  }
  return packed;
}

KtQuaternion AxisZ(float degrees) {
  const float half = degrees * 3.14159265f / 360.0f;
  return KtQuaternion{0.0f, 0.0f, std::sin(half), std::cos(half)};
}

void ExpectVector(const KtVector& actual, float x, float y, float z, float w, float eps = kEps) {
  EXPECT_NEAR(actual.x, x, eps);
  EXPECT_NEAR(actual.y, y, eps);
  EXPECT_NEAR(actual.z, z, eps);
  EXPECT_NEAR(actual.w, w, eps);
}

void ExpectSame(const KtVector& actual, const KtVector& expected) {
  EXPECT_EQ(actual.x, expected.x);
  EXPECT_EQ(actual.y, expected.y);
  EXPECT_EQ(actual.z, expected.z);
  EXPECT_EQ(actual.w, expected.w);
}

// The key data of one bone track, owned by the test.
struct TrackKeys {
  std::vector<float> translation_times, translation_values;
  std::vector<float> rotation_times;
  std::vector<uint64_t> rotation_values;
  std::vector<float> scale_times, scale_values;

  AnimationTrack Track() const {
    AnimationTrack track{};
    track.key_counts[AnimationTrack::kTranslation] = static_cast<uint32_t>(translation_times.size());
    track.key_counts[AnimationTrack::kRotation] = static_cast<uint32_t>(rotation_times.size());
    track.key_counts[AnimationTrack::kScale] = static_cast<uint32_t>(scale_times.size());
    track.channels[AnimationTrack::kTranslation] = {translation_times.data(), translation_values.data()};
    track.channels[AnimationTrack::kRotation] = {rotation_times.data(), rotation_values.data()};
    track.channels[AnimationTrack::kScale] = {scale_times.data(), scale_values.data()};
    return track;
  }
};

// One constant key per channel.
TrackKeys ConstantTrack(const KtVector& t, const KtQuaternion& r, const KtVector& s) {
  TrackKeys keys;
  keys.translation_times = {0.0f};
  keys.translation_values = {t.x, t.y, t.z, t.w};
  keys.rotation_times = {0.0f};
  keys.rotation_values = {EncodeRotation(r, 3)};
  keys.scale_times = {0.0f};
  keys.scale_values = {s.x, s.y, s.z, s.w};
  return keys;
}

// A layer with its own buffers (hints, pose, floats), sized to its tracks.
struct LayerBuffers {
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationFloatTrack> float_tracks;
  std::vector<uint16_t> bone_remap, float_remap;
  std::vector<int32_t> translation_hints, rotation_hints, scale_hints, float_hints;
  std::vector<AnimationPoseEntry> pose;
  std::vector<float> floats;

  AnimationLayer Layer(float time, float weight) {
    translation_hints.assign(tracks.size(), 0);
    rotation_hints.assign(tracks.size(), 0);
    scale_hints.assign(tracks.size(), 0);
    float_hints.assign(float_tracks.size(), 0);
    pose.assign(tracks.size(), AnimationPoseEntry{});
    floats.assign(float_tracks.size(), 0.0f);
    AnimationLayer layer{};
    layer.bone_tracks = tracks.empty() ? nullptr : tracks.data();
    layer.float_tracks = float_tracks.empty() ? nullptr : float_tracks.data();
    layer.bone_track_count = static_cast<int32_t>(tracks.size());
    layer.float_track_count = static_cast<int32_t>(float_tracks.size());
    layer.time = time;
    layer.weight = weight;
    layer.bone_remap = bone_remap.data();
    layer.float_remap = float_remap.data();
    layer.translation_hints = translation_hints.data();
    layer.rotation_hints = rotation_hints.data();
    layer.scale_hints = scale_hints.data();
    layer.float_hints = float_hints.data();
    layer.pose = pose.data();
    layer.floats = floats.data();
    return layer;
  }
};

// The job's outputs for a given number of bones and floats.
struct Outputs {
  std::vector<AnimationPoseEntry> pose;
  std::vector<KtMatrix> matrices;
  std::vector<float> floats;
  std::vector<uint8_t> bone_written, float_written;

  Outputs(int32_t bones, int32_t float_count)
      : pose(bones), matrices(bones), floats(float_count), bone_written(8, 0xFF), float_written(8, 0xFF) {}
  void Bind(KtJobAnimation* job) {
    job->SetOutputs(static_cast<int32_t>(pose.size()), static_cast<int32_t>(floats.size()), pose.data(),
                    matrices.data(), floats.data(), bone_written.data(), float_written.data());
  }
  bool BoneWritten(int i) const { return (bone_written[i / 8] >> (i % 8)) & 1; }
  bool FloatWritten(int i) const { return (float_written[i / 8] >> (i % 8)) & 1; }
};

// --- Rotation keys -----------------------------------------------------------

TEST(JobAnimationDecodeTest, OmittedComponentGoesToItsPosition) {
  const KtQuaternion samples[] = {{0.1f, -0.2f, 0.3f, 0.0f}, {-0.5f, 0.5f, 0.1f, 0.0f}, {0.0f, 0.0f, 0.6f, 0.0f}};
  for (KtQuaternion q : samples) {
    q.w = std::sqrt(1.0f - q.x * q.x - q.y * q.y - q.z * q.z);
    const float c[4] = {q.x, q.y, q.z, q.w};
    for (uint32_t omitted = 0; omitted < 4; ++omitted) {
      // Put the positive component at the omitted position; the others are rotated along.
      float rotated[4];
      for (int i = 0; i < 4; ++i) rotated[(omitted + i + 1) % 4] = c[i];
      const KtQuaternion input{rotated[0], rotated[1], rotated[2], rotated[3]};
      KtQuaternion out;
      DecodeRotationKey(&out, EncodeRotation(input, omitted));
      SCOPED_TRACE(testing::Message() << "omitted " << omitted);
      ExpectVector(out, input.x, input.y, input.z, input.w, 3e-6f);
    }
  }
}

TEST(JobAnimationDecodeTest, FieldsAreTwentyBitsEach) {
  struct Case {
    uint64_t packed;
    float x, y, z, w;
  };
  const float h = 0.70710677f;
  const Case cases[] = {
      // Field 0 is -sqrt(1/2), 0xFFFFF is +sqrt(1/2), 0x80000 about 0.
      {(uint64_t{3} << 60) | (uint64_t{0x80000} << 40) | (uint64_t{0x80000} << 20) | 0, -h, 0.0f, 0.0f, h},
      {(uint64_t{0} << 60) | (uint64_t{0x80000} << 40) | (uint64_t{0xFFFFF} << 20) | 0x80000, h, 0.0f, h, 0.0f},
      {(uint64_t{1} << 60) | (uint64_t{0xFFFFF} << 40) | (uint64_t{0x80000} << 20) | 0x80000, 0.0f, h, 0.0f, h},
      // Sum of squares above 1: the omitted component is 0.
      {(uint64_t{2} << 60), -h, -h, 0.0f, -h},
  };
  for (const Case& c : cases) {
    KtQuaternion out;
    DecodeRotationKey(&out, c.packed);
    SCOPED_TRACE(testing::Message() << std::hex << c.packed);
    ExpectVector(out, c.x, c.y, c.z, c.w, 2e-6f);
  }
  // The index bits never leak into the third field.
  KtQuaternion a, b;
  DecodeRotationKey(&a, uint64_t{0x12345} << 40);
  DecodeRotationKey(&b, (uint64_t{0x12345} << 40) | (uint64_t{3} << 60));
  EXPECT_EQ(a.w, b.z);  // the third field, after the omitted x or before the omitted w
  EXPECT_EQ(a.x, b.w);
}

// --- Key segments ----------------------------------------------------------

TEST(JobAnimationKeySegmentTest, ClampsAndInterpolates) {
  const float times[] = {0.0f, 1.0f, 2.0f, 4.0f};
  struct Case {
    float time;
    int32_t segment;
    float fraction;
  };
  const Case cases[] = {{-1.0f, 0, 0.0f}, {0.0f, 0, 0.0f}, {0.25f, 0, 0.25f}, {1.0f, 1, 0.0f},
                        {3.0f, 2, 0.5f},  {4.0f, 2, 1.0f}, {9.0f, 2, 1.0f},   {std::nanf(""), 0, 0.0f}};
  for (const Case& c : cases) {
    int32_t segment = -7;
    float fraction = -7.0f;
    FindKeySegment(c.time, times, 4, nullptr, &segment, &fraction);
    EXPECT_EQ(segment, c.segment) << c.time;
    EXPECT_FLOAT_EQ(fraction, c.fraction) << c.time;
  }
}

TEST(JobAnimationKeySegmentTest, HintAdvancesAndWraps) {
  const float times[] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f};
  int32_t hint = 0;
  int32_t segment;
  float fraction;
  const struct {
    float time;
    int32_t hint_after;
  } steps[] = {{0.5f, 0},
               {1.5f, 1},
               {3.5f, 3},
               {0.5f, 0},
               {2.5f, 2},
               // Outside the keys the hint is left alone.
               {9.0f, 2},
               {-1.0f, 2}};
  for (const auto& step : steps) {
    FindKeySegment(step.time, times, 5, &hint, &segment, &fraction);
    EXPECT_EQ(hint, step.hint_after) << step.time;
  }
  // A stale hint past the keys starts the search from key 1.
  hint = 40;
  FindKeySegment(1.5f, times, 5, &hint, &segment, &fraction);
  EXPECT_EQ(segment, 1);
  EXPECT_EQ(hint, 1);
  hint = -5;
  FindKeySegment(2.5f, times, 5, &hint, &segment, &fraction);
  EXPECT_EQ(segment, 2);
}

// --- Single-track samplers ---------------------------------------------------

TEST(JobAnimationSampleTest, KeyCountsZeroAndOne) {
  const float keys[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f};
  KtVector v;
  SampleTranslationKey(&v, 0, keys, 0.5f);
  ExpectSame(v, KtVector{0.0f, 0.0f, 0.0f, 1.0f});
  SampleScaleKey(&v, 0, keys, 0.5f);
  ExpectSame(v, KtVector{1.0f, 1.0f, 1.0f, 0.0f});
  SampleTranslationKey(&v, 1, keys, 0.5f);
  ExpectSame(v, KtVector{1.0f, 2.0f, 3.0f, 4.0f});
  SampleScaleKey(&v, 2, keys, 0.25f);
  ExpectVector(v, 2.0f, 3.0f, 4.0f, 5.0f);

  KtQuaternion q;
  SampleRotationKey(&q, 0, nullptr, 0.5f);
  ExpectSame(q, KtQuaternion{0.0f, 0.0f, 0.0f, 1.0f});
  const uint64_t rotation = EncodeRotation(AxisZ(90.0f), 3);
  SampleRotationKey(&q, 1, &rotation, 0.5f);
  ExpectVector(q, 0.0f, 0.0f, 0.70710677f, 0.70710677f, 3e-6f);

  EXPECT_EQ(SampleFloatKey(0, keys, 0.5f, 9.0f), 9.0f);
  EXPECT_EQ(SampleFloatKey(1, keys, 0.5f, 9.0f), 1.0f);
  EXPECT_FLOAT_EQ(SampleFloatKey(2, keys, 0.25f, 9.0f), 1.25f);
}

TEST(JobAnimationMathTest, ScalarAndQuaternionHelpers) {
  EXPECT_FLOAT_EQ(ScalarLerp(2.0f, 6.0f, 0.25f), 3.0f);
  const KtQuaternion q{0.0f, 3.0f, 0.0f, 4.0f};
  EXPECT_FLOAT_EQ(QuaternionLengthSquared(&q), 25.0f);
  EXPECT_FLOAT_EQ(QuaternionLength(&q), 5.0f);
  KtQuaternion n;
  QuaternionNormalize(&n, &q);
  ExpectVector(n, 0.0f, 0.6f, 0.0f, 0.8f);

  const KtQuaternion tiny{1e-7f, 0.0f, 0.0f, 0.0f};
  QuaternionNormalize(&n, &tiny);
  ExpectSame(n, KtQuaternion{0.0f, 0.0f, 0.0f, 1.0f});
  const KtQuaternion zero{0.0f, 0.0f, 0.0f, 0.0f};
  EXPECT_EQ(QuaternionLength(&zero), 0.0f);
}

TEST(JobAnimationMathTest, SlerpTakesTheShortWayAndFallsBackToLerp) {
  const KtQuaternion identity{0.0f, 0.0f, 0.0f, 1.0f};
  const KtQuaternion quarter = AxisZ(90.0f);
  KtQuaternion out;
  QuaternionSlerp(&out, &identity, &quarter, 0.5f);
  const KtQuaternion eighth = AxisZ(45.0f);
  ExpectVector(out, eighth.x, eighth.y, eighth.z, eighth.w);

  // The same rotation with the opposite sign is negated first: still 45 degrees.
  const KtQuaternion negated{-quarter.x, -quarter.y, -quarter.z, -quarter.w};
  QuaternionSlerp(&out, &identity, &negated, 0.5f);
  ExpectVector(out, eighth.x, eighth.y, eighth.z, eighth.w);

  QuaternionSlerp(&out, &identity, &quarter, 0.0f);
  ExpectSame(out, identity);
  QuaternionSlerp(&out, &identity, &quarter, 1.0f);
  ExpectVector(out, quarter.x, quarter.y, quarter.z, quarter.w, 1e-6f);

  // No angle between them (the dot product clamps to 1): a plain lerp, not normalised.
  const KtQuaternion twice{0.0f, 0.0f, 0.0f, 2.0f};
  QuaternionSlerp(&out, &twice, &identity, 0.5f);
  ExpectSame(out, KtQuaternion{0.0f, 0.0f, 0.0f, 1.5f});
}

// The slerp's weights come from a polynomial: over angles from none to a half
// turn (the short way's whole range), either sign of the second rotation, and
// fractions across 0..1, it stays with the trigonometric form to float
// precision.
TEST(JobAnimationMathTest, SlerpMatchesTheTrigonometricFormAcrossAnglesAndFractions) {
  const KtQuaternion from = {0.18257419f, 0.36514837f, 0.54772256f, 0.73029674f};
  float worst = 0.0f;
  for (float degrees : {0.0f, 1e-3f, 0.5f, 10.0f, 45.0f, 90.0f, 135.0f, 170.0f, 179.9f, 180.0f}) {
    // `to` is `from` turned by `degrees` about z (q x r, both unit).
    const KtQuaternion r = AxisZ(degrees);
    const KtQuaternion to = {from.w * r.x + from.x * r.w + from.y * r.z - from.z * r.y,
                             from.w * r.y - from.x * r.z + from.y * r.w + from.z * r.x,
                             from.w * r.z + from.x * r.y - from.y * r.x + from.z * r.w,
                             from.w * r.w - from.x * r.x - from.y * r.y - from.z * r.z};
    for (float sign : {1.0f, -1.0f}) {
      const KtQuaternion b = {sign * to.x, sign * to.y, sign * to.z, sign * to.w};
      for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.7f, 0.9f, 1.0f}) {
        double d = double(from.x) * b.x + double(from.y) * b.y + double(from.z) * b.z + double(from.w) * b.w;
        const double s = d < 0 ? -1.0 : 1.0;
        d = std::min(std::abs(d), 1.0);
        const double angle = std::acos(d), sine = std::sin(angle);
        const double wa = sine < 1e-9 ? 1.0 - t : std::sin((1.0 - t) * angle) / sine;
        const double wb = s * (sine < 1e-9 ? t : std::sin(t * angle) / sine);
        KtQuaternion out;
        QuaternionSlerp(&out, &from, &b, t);
        const double expected[4] = {wa * from.x + wb * b.x, wa * from.y + wb * b.y, wa * from.z + wb * b.z,
                                    wa * from.w + wb * b.w};
        const float got[4] = {out.x, out.y, out.z, out.w};
        for (int i = 0; i < 4; ++i) worst = std::max(worst, float(std::abs(got[i] - expected[i])));
      }
    }
  }
  EXPECT_LT(worst, 2e-6f);
}

TEST(JobAnimationMathTest, PoseEntryToMatrixScalesRowsAndAddsTranslation) {
  AnimationPoseEntry entry;
  entry.translation = KtVector{1.0f, 2.0f, 3.0f, 1.0f};
  entry.rotation = AxisZ(90.0f);
  entry.scale = KtVector{2.0f, 3.0f, 4.0f, 0.0f};
  KtMatrix m;
  PoseEntryToMatrix(&m, &entry);
  // The z rotation by rows: (0, 1, 0), (-1, 0, 0), (0, 0, 1).
  const float expected[4][4] = {{0, 2, 0, 0}, {-3, 0, 0, 0}, {0, 0, 4, 0}, {1, 2, 3, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.m[r][c], expected[r][c], kEps) << r << "," << c;
}

// --- The job -------------------------------------------------------------------

TEST(JobAnimationJobTest, IdentityAndLayerRecords) {
  KtJobAnimation job(2, 30, 40);
  EXPECT_STREQ(job.GetName(), "KtJobAnimation");
  EXPECT_EQ(job.GetKind(), 0);
  EXPECT_EQ(job.GetClass(), 0);
  EXPECT_EQ(job.GetGroup(), 0);
  EXPECT_EQ(job.max_layers(), 2);
  EXPECT_EQ(job.value_a(), 30);
  EXPECT_EQ(job.value_b(), 40);

  AnimationLayer layer{};
  layer.time = 1.0f;
  ASSERT_EQ(job.AddLayer(layer), 0);
  // Records come from the back of the Kernel heap, 16-byte aligned.
  EXPECT_EQ(KtHeapGetBlockHeapIndex(job.layer(0)), kKtHeapKernel);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(job.layer(0)) % 16, 0u);
  EXPECT_EQ(KtHeapGetBlockSize(job.layer(0)), static_cast<int64_t>(2 * sizeof(AnimationLayer)));
}

TEST(JobAnimationJobTest, AddLayerBeyondCapacityFails) {
  KtJobAnimation job(2, 0, 0);
  AnimationLayer a{}, b{}, c{};
  a.time = 1.0f;
  b.time = 2.0f;
  c.time = 3.0f;
  EXPECT_EQ(job.AddLayer(a), 0);
  EXPECT_EQ(job.AddLayer(b), 1);
  EXPECT_EQ(job.AddLayer(c), -1);
  EXPECT_EQ(job.layer_count(), 2);
  EXPECT_EQ(job.layer(1)->time, 2.0f);
  EXPECT_EQ(job.layer(2), nullptr);
  // The block holds exactly the two records asked for, and both are intact.
  EXPECT_EQ(KtHeapGetBlockSize(job.layer(0)), static_cast<int64_t>(2 * sizeof(AnimationLayer)));
  EXPECT_EQ(job.layer(0)->time, 1.0f);

  job.Clear();
  EXPECT_EQ(job.layer_count(), 0);
  EXPECT_EQ(job.AddLayer(c), 0);

  KtJobAnimation none(0, 0, 0);
  EXPECT_EQ(none.AddLayer(a), -1);
}

class JobAnimationBlendTest : public ::testing::Test {
 protected:
  KtJobAnimation job_{8, 0, 0};
};

TEST_F(JobAnimationBlendTest, SampledLayerClampsToTheFirstAndLastKeys) {
  TrackKeys keys;
  keys.translation_times = {1.0f, 2.0f, 3.0f};
  keys.translation_values = {1, 2, 3, 1, 5, 6, 7, 1, 9, 10, 11, 1};
  keys.rotation_times = {1.0f, 2.0f, 3.0f};
  keys.rotation_values = {EncodeRotation(AxisZ(10.0f), 3), EncodeRotation(AxisZ(50.0f), 3),
                          EncodeRotation(AxisZ(70.0f), 3)};
  keys.scale_times = {1.0f, 2.0f, 3.0f};
  keys.scale_values = {1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0};
  LayerBuffers buffers;
  buffers.tracks = {keys.Track()};
  buffers.bone_remap = {0};
  const std::vector<float> float_values = {1.0f, 2.0f, 5.0f};
  buffers.float_tracks = {AnimationFloatTrack{3, keys.translation_times.data(), float_values.data(), 0.0f}};
  buffers.float_remap = {0};

  KtQuaternion first_rotation, last_rotation;
  DecodeRotationKey(&first_rotation, keys.rotation_values[0]);
  DecodeRotationKey(&last_rotation, keys.rotation_values[2]);

  for (float time : {0.0f, 1.0f, 3.0f, 8.0f, 1.5f}) {
    SCOPED_TRACE(time);
    Outputs out(1, 1);
    job_.Clear();
    job_.AddLayer(buffers.Layer(time, 1.0f));
    out.Bind(&job_);
    job_.Execute();
    const AnimationPoseEntry& p = out.pose[0];
    EXPECT_TRUE(out.BoneWritten(0));
    EXPECT_TRUE(out.FloatWritten(0));
    EXPECT_EQ(out.bone_written[0], 1);  // bits past the bone count are cleared
    if (time <= 1.0f) {
      ExpectSame(p.translation, KtVector{1, 2, 3, 1});
      ExpectSame(p.rotation, first_rotation);
      ExpectSame(p.scale, KtVector{1, 1, 1, 0});
      EXPECT_EQ(out.floats[0], 1.0f);
    } else if (time >= 3.0f) {
      ExpectSame(p.translation, KtVector{9, 10, 11, 1});
      ExpectSame(p.rotation, last_rotation);
      ExpectSame(p.scale, KtVector{3, 3, 3, 0});
      EXPECT_EQ(out.floats[0], 5.0f);
    } else {
      ExpectVector(p.translation, 3, 4, 5, 1);
      ExpectVector(p.rotation, 0, 0, AxisZ(30.0f).z, AxisZ(30.0f).w, 1e-5f);
      ExpectVector(p.scale, 1.5f, 1.5f, 1.5f, 0.0f);
      EXPECT_FLOAT_EQ(out.floats[0], 1.5f);
    }
    // The bone matrix follows the final pose.
    KtMatrix expected;
    PoseEntryToMatrix(&expected, &p);
    EXPECT_EQ(std::memcmp(&expected, &out.matrices[0], sizeof(KtMatrix)), 0);
  }
}

TEST_F(JobAnimationBlendTest, KeyHintsOfEveryChannelFollowTheTime) {
  TrackKeys keys;
  keys.translation_times = {0, 1, 2, 3, 4};
  keys.translation_values.assign(20, 0.0f);
  keys.rotation_times = {0, 2, 4};
  keys.rotation_values.assign(3, EncodeRotation(AxisZ(0.0f), 3));
  keys.scale_times = {0, 4};
  keys.scale_values.assign(8, 1.0f);
  const std::vector<float> float_times = {0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f};
  const std::vector<float> float_values(8, 0.0f);
  LayerBuffers buffers;
  buffers.tracks = {keys.Track()};
  buffers.bone_remap = {0};
  buffers.float_tracks = {AnimationFloatTrack{8, float_times.data(), float_values.data(), 0.0f}};
  buffers.float_remap = {0};
  Outputs out(1, 1);
  AnimationLayer layer = buffers.Layer(0.0f, 1.0f);

  const struct {
    float time;
    int32_t translation, rotation, scale, value;
  } steps[] = {{0.5f, 0, 0, 0, 1}, {3.2f, 3, 1, 0, 6}, {1.2f, 1, 0, 0, 2}, {2.7f, 2, 1, 0, 5}};
  for (const auto& step : steps) {
    job_.Clear();
    layer.time = step.time;
    job_.AddLayer(layer);
    out.Bind(&job_);
    job_.Execute();
    EXPECT_EQ(buffers.translation_hints[0], step.translation) << step.time;
    EXPECT_EQ(buffers.rotation_hints[0], step.rotation) << step.time;
    EXPECT_EQ(buffers.scale_hints[0], step.scale) << step.time;
    EXPECT_EQ(buffers.float_hints[0], step.value) << step.time;
  }
}

// The decoded keys kept per track must never stand in for another segment's:
// two layers sampled with records and the same two without give the same
// poses and matrices to the bit, whichever way the time moves. Twelve bones
// fill one batch of slerps and part of the next; every other track turns
// more than 120 degrees between keys (the trigonometric form).
TEST_F(JobAnimationBlendTest, KeptRotationKeysGiveTheSamePoseAsDecodingEveryTime) {
  constexpr int kBones = 12;
  std::vector<TrackKeys> keys(kBones);
  for (int b = 0; b < kBones; ++b) {
    TrackKeys& k = keys[b];
    k.translation_times = {0, 10, 20, 30};
    k.rotation_times = {0, 10, 20, 30};
    k.scale_times = {0, 30};
    for (int i = 0; i < 4; ++i) {
      for (float v : {float(b), float(i), 1.0f, 1.0f}) k.translation_values.push_back(v);
      const float degrees = (b % 2 == 0 ? 25.0f : 150.0f) * float(i) + 7.0f * float(b);
      k.rotation_values.push_back(EncodeRotation(AxisZ(degrees), 3));
    }
    k.scale_values = {1, 1, 1, 0, 2, 2, 2, 0};
  }
  LayerBuffers cached[2], plain[2];
  for (LayerBuffers* set : {cached, plain}) {
    for (int l = 0; l < 2; ++l) {
      for (const TrackKeys& k : keys) set[l].tracks.push_back(k.Track());
      for (int b = 0; b < kBones; ++b) set[l].bone_remap.push_back(uint16_t(l == 0 ? b : kBones - 1 - b));
    }
  }
  AnimationLayer layers[2][2];
  std::vector<AnimationRotationCache> records[2];
  for (int l = 0; l < 2; ++l) {
    layers[0][l] = cached[l].Layer(0.0f, l == 0 ? 1.0f : 0.6f);
    layers[1][l] = plain[l].Layer(0.0f, l == 0 ? 1.0f : 0.6f);
    records[l].assign(kBones, AnimationRotationCache{});
    layers[0][l].rotation_cache = records[l].data();
  }
  Outputs outs[2] = {Outputs(kBones, 0), Outputs(kBones, 0)};
  KtJobAnimation plain_job(2, 0, 0);
  KtJobAnimation* jobs[2] = {&job_, &plain_job};
  const float times[] = {0, 1, 2.5f, 9.99f, 10, 12, 19, 25, 30, 31, 24, 3, 17, 17, 29.5f, -1, 10.5f};
  for (float time : times) {
    for (int set = 0; set < 2; ++set) {
      jobs[set]->Clear();
      for (int l = 0; l < 2; ++l) {
        layers[set][l].time = l == 0 ? time : 30.0f - time;
        jobs[set]->AddLayer(layers[set][l]);
      }
      outs[set].Bind(jobs[set]);
      jobs[set]->Execute();
    }
    SCOPED_TRACE(testing::Message() << "time " << time);
    EXPECT_EQ(std::memcmp(outs[0].pose.data(), outs[1].pose.data(), sizeof(AnimationPoseEntry) * kBones), 0);
    EXPECT_EQ(std::memcmp(outs[0].matrices.data(), outs[1].matrices.data(), sizeof(KtMatrix) * kBones), 0);
    for (int l = 0; l < 2; ++l) {
      EXPECT_EQ(std::memcmp(cached[l].pose.data(), plain[l].pose.data(), sizeof(AnimationPoseEntry) * kBones), 0);
    }
  }
  // And the pose is the keys' own: bone 0 of layer 0 halfway between its keys at 10 and 20.
  KtQuaternion expected;
  const KtQuaternion a = AxisZ(25.0f), b = AxisZ(50.0f);
  QuaternionSlerp(&expected, &a, &b, 0.5f);
  jobs[0]->Clear();
  layers[0][0].time = 15.0f;
  jobs[0]->AddLayer(layers[0][0]);
  outs[0].Bind(jobs[0]);
  jobs[0]->Execute();
  ExpectVector(cached[0].pose[0].rotation, expected.x, expected.y, expected.z, expected.w, 3e-6f);
}

// Channels keyed at the same times share one key search when the track has
// a record; it must give what three searches give, pose and cursors alike,
// and fall back to three searches where the times differ in any bit or the
// cursors are out of step.
TEST_F(JobAnimationBlendTest, ChannelsOfTheSameKeyTimesGiveWhatThreeSearchesGive) {
  const std::vector<float> times = {0, 10, 20, 30};
  std::vector<float> almost = times;
  almost[2] = std::nextafter(20.0f, 30.0f);
  std::vector<float> negative_zero = times;
  negative_zero[0] = -0.0f;
  const struct {
    const char* what;
    const std::vector<float>* rotation;  // null: the translation's own array
    const std::vector<float>* scale;
    bool fewer_scale_keys;
  } kinds[] = {
      {"one array for all three", nullptr, nullptr, false},
      {"equal copies", &times, &times, false},
      {"scale times a bit apart", &times, &almost, false},
      {"rotation starts at -0", &negative_zero, &times, false},
      {"scale has fewer keys", &times, &times, true},
  };
  constexpr int kKinds = 5;
  std::vector<TrackKeys> keys(kKinds);
  std::vector<AnimationTrack> tracks;
  for (int k = 0; k < kKinds; ++k) {
    TrackKeys& t = keys[k];
    t.translation_times = times;
    t.rotation_times = kinds[k].rotation ? *kinds[k].rotation : times;
    t.scale_times = *(kinds[k].scale ? kinds[k].scale : &times);
    if (kinds[k].fewer_scale_keys) t.scale_times.pop_back();
    for (int i = 0; i < 4; ++i) {
      for (float v : {float(k), float(i), -float(i), 1.0f}) t.translation_values.push_back(v);
      t.rotation_values.push_back(EncodeRotation(AxisZ(40.0f * float(i) + 9.0f * float(k)), 3));
      for (float v : {1.0f + float(i), 2.0f, 3.0f - float(i) * 0.5f, 0.0f}) t.scale_values.push_back(v);
    }
    AnimationTrack track = t.Track();
    if (kinds[k].rotation == nullptr) {
      track.channels[AnimationTrack::kRotation].times = t.translation_times.data();
      track.channels[AnimationTrack::kScale].times = t.translation_times.data();
    }
    tracks.push_back(track);
  }
  LayerBuffers kept, plain;
  for (LayerBuffers* set : {&kept, &plain}) {
    set->tracks = tracks;
    for (int k = 0; k < kKinds; ++k) set->bone_remap.push_back(uint16_t(k));
  }
  AnimationLayer layers[2] = {kept.Layer(0.0f, 1.0f), plain.Layer(0.0f, 1.0f)};
  std::vector<AnimationRotationCache> records(kKinds, AnimationRotationCache{});
  layers[0].rotation_cache = records.data();
  Outputs outs[2] = {Outputs(kKinds, 0), Outputs(kKinds, 0)};
  KtJobAnimation plain_job(1, 0, 0);
  KtJobAnimation* jobs[2] = {&job_, &plain_job};
  const float steps[] = {0, -0.0f, 5, 10, 19.99f, 20, 25, 29, 30, 45, 12, 3, -2, 22, 22, 8};
  for (size_t n = 0; n < std::size(steps); ++n) {
    // Halfway through, every cursor of track 0 and 1 is set out of step with the others.
    if (n == std::size(steps) / 2) {
      for (LayerBuffers* set : {&kept, &plain}) {
        set->rotation_hints[0] = 2;
        set->scale_hints[1] = 1;
      }
    }
    for (int set = 0; set < 2; ++set) {
      jobs[set]->Clear();
      layers[set].time = steps[n];
      jobs[set]->AddLayer(layers[set]);
      outs[set].Bind(jobs[set]);
      jobs[set]->Execute();
    }
    SCOPED_TRACE(testing::Message() << "time " << steps[n]);
    for (int k = 0; k < kKinds; ++k) {
      SCOPED_TRACE(kinds[k].what);
      EXPECT_EQ(std::memcmp(&kept.pose[k], &plain.pose[k], sizeof(AnimationPoseEntry)), 0);
      EXPECT_EQ(kept.translation_hints[k], plain.translation_hints[k]);
      EXPECT_EQ(kept.rotation_hints[k], plain.rotation_hints[k]);
      EXPECT_EQ(kept.scale_hints[k], plain.scale_hints[k]);
    }
  }
  // Only the first two kinds share their search.
  for (int k = 0; k < kKinds; ++k) {
    EXPECT_EQ(records[k].key_times,
              k < 2 ? AnimationRotationCache::kKeyTimesShared : AnimationRotationCache::kKeyTimesOwn)
        << kinds[k].what;
  }
}

TEST_F(JobAnimationBlendTest, LayersBlendByWeight) {
  // Bone 0 in both layers, bone 1 only in layer 1, bone 2 in neither.
  const TrackKeys a0 = ConstantTrack({4, 8, 12, 1}, AxisZ(0.0f), {2, 2, 2, 0});
  const TrackKeys b0 = ConstantTrack({8, 0, 4, 1}, AxisZ(90.0f), {6, 6, 6, 0});
  const TrackKeys b1 = ConstantTrack({4, 4, 4, 1}, AxisZ(0.0f), {5, 5, 5, 0});
  const std::vector<float> value_a = {2.0f}, value_b = {10.0f}, time0 = {0.0f};

  LayerBuffers l0, l1;
  l0.tracks = {a0.Track()};
  l0.bone_remap = {0, kAnimationNoTrack, kAnimationNoTrack};
  l0.float_tracks = {AnimationFloatTrack{1, time0.data(), value_a.data(), 0.0f}};
  l0.float_remap = {0, kAnimationNoTrack, kAnimationNoTrack};
  l1.tracks = {b1.Track(), b0.Track()};  // this layer's track order differs from the output
  l1.bone_remap = {1, 0, kAnimationNoTrack};
  l1.float_tracks = {AnimationFloatTrack{1, time0.data(), value_b.data(), 0.0f}};
  l1.float_remap = {0, 0, kAnimationNoTrack};

  job_.AddLayer(l0.Layer(0.0f, 1.0f));
  job_.AddLayer(l1.Layer(0.0f, 3.0f));
  Outputs out(3, 3);
  out.Bind(&job_);
  job_.Execute();

  // 0.25 of layer 0 and 0.75 of layer 1.
  ExpectVector(out.pose[0].translation, 7, 2, 6, 1);
  ExpectVector(out.pose[0].scale, 5, 5, 5, 0);
  const KtQuaternion r = AxisZ(67.5f);
  ExpectVector(out.pose[0].rotation, r.x, r.y, r.z, r.w, 1e-5f);
  // Bone 1 against the identity of layer 0.
  ExpectVector(out.pose[1].translation, 3, 3, 3, 1);
  ExpectVector(out.pose[1].scale, 4, 4, 4, 0);
  ExpectVector(out.pose[1].rotation, 0, 0, 0, 1);
  // Bone 2: identity, not written.
  ExpectSame(out.pose[2].translation, KtVector{0, 0, 0, 1});
  ExpectSame(out.pose[2].rotation, KtQuaternion{0, 0, 0, 1});
  ExpectSame(out.pose[2].scale, KtVector{1, 1, 1, 0});
  EXPECT_TRUE(out.BoneWritten(0));
  EXPECT_TRUE(out.BoneWritten(1));
  EXPECT_FALSE(out.BoneWritten(2));

  // Floats are summed by weight, not divided by the total.
  EXPECT_FLOAT_EQ(out.floats[0], 2.0f * 1.0f + 10.0f * 3.0f);
  EXPECT_FLOAT_EQ(out.floats[1], 10.0f * 3.0f);
  EXPECT_EQ(out.floats[2], 0.0f);
  EXPECT_TRUE(out.FloatWritten(0));
  EXPECT_TRUE(out.FloatWritten(1));
  EXPECT_FALSE(out.FloatWritten(2));
  EXPECT_EQ(out.float_written[0], 3);
}

TEST_F(JobAnimationBlendTest, OneLayerCopiesWithoutWeighting) {
  const TrackKeys k = ConstantTrack({1, 2, 3, 1}, AxisZ(20.0f), {2, 2, 2, 0});
  const std::vector<float> value = {4.0f}, time0 = {0.0f};
  LayerBuffers l;
  l.tracks = {k.Track()};
  l.bone_remap = {0, kAnimationNoTrack};
  l.float_tracks = {AnimationFloatTrack{1, time0.data(), value.data(), 0.0f},
                    AnimationFloatTrack{0, nullptr, nullptr, 7.0f}};
  l.float_remap = {0, 1, kAnimationNoTrack, 9};  // 9: past the layer's tracks, taken as none
  job_.AddLayer(l.Layer(0.0f, 0.5f));
  Outputs out(2, 4);
  out.Bind(&job_);
  job_.Execute();
  ExpectSame(out.pose[0].translation, KtVector{1, 2, 3, 1});
  EXPECT_EQ(out.floats[0], 4.0f);
  EXPECT_EQ(out.floats[1], 7.0f);  // no keys: the track's default
  EXPECT_EQ(out.floats[2], 0.0f);
  EXPECT_EQ(out.floats[3], 0.0f);
  EXPECT_EQ(out.float_written[0], 3);
  EXPECT_EQ(out.bone_written[0], 1);
}

TEST_F(JobAnimationBlendTest, ZeroTotalWeightDoesNotPoisonThePose) {
  const TrackKeys a = ConstantTrack({2, 0, 0, 1}, AxisZ(0.0f), {1, 1, 1, 0});
  const TrackKeys b = ConstantTrack({6, 0, 0, 1}, AxisZ(0.0f), {1, 1, 1, 0});
  LayerBuffers l0, l1;
  l0.tracks = {a.Track()};
  l0.bone_remap = {0};
  l1.tracks = {b.Track()};
  l1.bone_remap = {0};
  job_.AddLayer(l0.Layer(0.0f, 0.0f));
  job_.AddLayer(l1.Layer(0.0f, 0.0f));
  Outputs out(1, 0);
  out.Bind(&job_);
  job_.Execute();
  ExpectVector(out.pose[0].translation, 2, 0, 0, 1);
  EXPECT_FALSE(std::isnan(out.matrices[0].m[3][0]));
}

TEST_F(JobAnimationBlendTest, PreviousPoseBlendFollowsTheMasks) {
  const TrackKeys k = ConstantTrack({8, 0, 0, 1}, AxisZ(90.0f), {4, 4, 4, 0});
  const std::vector<float> values = {8.0f}, time0 = {0.0f};
  LayerBuffers l;
  l.tracks = {k.Track()};
  l.bone_remap = {0, 0};
  l.float_tracks = {AnimationFloatTrack{1, time0.data(), values.data(), 0.0f}};
  l.float_remap = {0, 0, 0, 0};

  std::vector<AnimationPoseEntry> previous(2);
  for (AnimationPoseEntry& p : previous) {
    p.translation = KtVector{0, 4, 0, 1};
    p.rotation = KtQuaternion{0, 0, 0, 1};
    p.scale = KtVector{0, 0, 0, 0};
  }
  const std::vector<float> previous_floats = {0.0f, 0.0f, 0.0f, 0.0f};
  const uint8_t bone_mask[1] = {0x01};     // bone 0 only
  const uint8_t float_mask_a[1] = {0x03};  // floats 0 and 1
  const uint8_t float_mask_b[1] = {0x05};  // floats 0 and 2

  for (float w : {0.25f, 0.0f}) {
    SCOPED_TRACE(w);
    job_.Clear();
    job_.AddLayer(l.Layer(0.0f, 1.0f));
    Outputs out(2, 4);
    out.Bind(&job_);
    job_.SetPreviousPose(previous.data(), previous_floats.data(), float_mask_a, w, bone_mask, float_mask_b);
    job_.Execute();
    if (w > 0.0f) {
      ExpectVector(out.pose[0].translation, 6, 1, 0, 1);
      ExpectVector(out.pose[0].scale, 3, 3, 3, 0);
      const KtQuaternion r = AxisZ(67.5f);
      ExpectVector(out.pose[0].rotation, r.x, r.y, r.z, r.w, 1e-5f);
      EXPECT_FLOAT_EQ(out.floats[0], 6.0f);
    } else {
      ExpectVector(out.pose[0].translation, 8, 0, 0, 1);
      EXPECT_FLOAT_EQ(out.floats[0], 8.0f);
    }
    // Outside the masks nothing changes.
    ExpectVector(out.pose[1].translation, 8, 0, 0, 1);
    ExpectVector(out.pose[1].scale, 4, 4, 4, 0);
    EXPECT_FLOAT_EQ(out.floats[1], 8.0f);
    EXPECT_FLOAT_EQ(out.floats[2], 8.0f);
    EXPECT_FLOAT_EQ(out.floats[3], 8.0f);
    // Matrices are built from the blended pose.
    KtMatrix expected;
    PoseEntryToMatrix(&expected, &out.pose[0]);
    EXPECT_EQ(std::memcmp(&expected, &out.matrices[0], sizeof(KtMatrix)), 0);
  }
}

TEST_F(JobAnimationBlendTest, NoLayersGiveTheIdentity) {
  Outputs out(2, 1);
  out.Bind(&job_);
  job_.Execute();
  for (int b = 0; b < 2; ++b) {
    ExpectSame(out.pose[b].translation, KtVector{0, 0, 0, 1});
    ExpectSame(out.pose[b].rotation, KtQuaternion{0, 0, 0, 1});
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(out.matrices[b].m[r][c], r == c ? 1.0f : 0.0f);
  }
  EXPECT_EQ(out.floats[0], 0.0f);
  EXPECT_EQ(out.bone_written[0], 0);
  EXPECT_EQ(out.float_written[0], 0);
}

TEST_F(JobAnimationBlendTest, PushedJobRunsOnAWorker) {
  ASSERT_NE(EnsureTestJobServer(), nullptr);
  const TrackKeys k = ConstantTrack({1, 2, 3, 1}, AxisZ(90.0f), {2, 3, 4, 0});
  LayerBuffers l;
  l.tracks = {k.Track()};
  l.bone_remap = {0};
  job_.AddLayer(l.Layer(0.0f, 1.0f));
  Outputs out(1, 0);
  out.Bind(&job_);
  const uint64_t ticket = job_.Start(0);
  EXPECT_NE(ticket, 0u);
  KtJobWait(&job_, 1);
  EXPECT_EQ(job_.GetState(), 0);
  const float expected[4][4] = {{0, 2, 0, 0}, {-3, 0, 0, 0}, {0, 0, 4, 0}, {1, 2, 3, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(out.matrices[0].m[r][c], expected[r][c], 1e-5f) << r << "," << c;

  // Destroying a job that a worker may still run waits for it first.
  auto* transient = new KtJobAnimation(1, 0, 0);
  ASSERT_NE(transient, nullptr);
  transient->AddLayer(l.Layer(0.0f, 1.0f));
  Outputs other(1, 0);
  other.Bind(transient);
  transient->Start(0);
  delete transient;
  EXPECT_NEAR(other.matrices[0].m[3][2], 3.0f, 1e-5f);
}

}  // namespace

}  // namespace job_animation_test
