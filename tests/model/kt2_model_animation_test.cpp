// The model animation: play modes as the track steps through them (loop of
// 30, the snap to whole frames, once backwards, holding), Calc with no
// weighty track, evaluation through the animation job against the keys,
// two tracks blended by weight, the cross-fade and its gain curve, and the
// limits of the node table.
#include "model/kt2_model_animation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/job_animation.h"
#include "resource/model_data.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "support/log_capture.h"
#include "writers/model_description.h"
#include "writers/srd_model_writer.h"
#include "writers/srd_writer.h"

namespace {

class Kt2ModelAnimationTest : public ::testing::Test {
 protected:
  // A motion of 30 frames: "arm" moves from x 0 to 30, "lid" turns 90 degrees about z; "flag" fades out.
  void SetUp() override {
    SrdModelAnimation desc;
    desc.duration = 30.0f;
    SrdModelAnimation::Track arm;
    arm.name = "arm";
    arm.times[0] = {0.0f, 30.0f};
    arm.translations = {{0, 0, 0, 1}, {30, 0, 0, 1}};
    SrdModelAnimation::Track lid;
    lid.name = "lid";
    lid.times[1] = {0.0f, 30.0f};
    lid.rotations = {PackModelQuaternion(0, 0, 0, 1), PackModelQuaternion(0, 0, 0.70710678f, 0.70710678f)};
    desc.tracks[1] = {arm, lid};
    SrdModelAnimation::ValueTrack flag;
    flag.name = "flag";
    flag.times = {0.0f, 30.0f};
    flag.values = {1.0f, 0.0f};
    desc.value_tracks = {flag};
    Write(desc, &motion_file_, &motion_);
    SrdModelAnimation other;
    other.duration = 10.0f;
    SrdModelAnimation::Track still;
    still.name = "arm";
    still.times[0] = {0.0f};
    still.translations = {{0, 10, 0, 1}};
    other.tracks[1] = {still};
    Write(other, &other_file_, &other_);
  }
  void Write(const SrdModelAnimation& desc, std::vector<uint8_t>* file, Kt2ModelAnimationData* data) {
    std::string error;
    ASSERT_TRUE(SrdModelWriter::WriteAnimationFile(SrdInfo("motion"), desc, file, &error)) << error;
    ASSERT_TRUE(data->Setup(file->data(), file->size()));
  }
  // A motion of two value tracks, "flag" and "lamp", each 1 from time 0.
  void WriteTwoValueTracks(std::vector<uint8_t>* file, Kt2ModelAnimationData* data) {
    SrdModelAnimation desc;
    desc.duration = 10.0f;
    for (const char* name : {"flag", "lamp"}) {
      SrdModelAnimation::ValueTrack value;
      value.name = name;
      value.times = {0.0f};
      value.values = {1.0f};
      desc.value_tracks.push_back(value);
    }
    Write(desc, file, data);
  }
  uint32_t Node(const Kt2ModelAnimation& animation, const char* name) {
    int32_t found = 0;
    const uint32_t index = animation.FindNodeByName(name, 1, &found);
    EXPECT_EQ(found, 1) << name;
    return index;
  }
  std::vector<uint8_t> motion_file_, other_file_;
  Kt2ModelAnimationData motion_, other_;
};

TEST_F(Kt2ModelAnimationTest, PlayModesStepTheTime) {
  struct Case {
    const char* what;
    int32_t mode;
    float start, speed;
    int steps;
    float time;
    int32_t status, loops;
  };
  const Case kCases[] = {
      {"loop of 30 reaches 29", Kt2ModelAnimation::kLoop, 0, 1, 29, 29, 0, 0},
      {"loop of 30 wraps at 30 (never shown)", Kt2ModelAnimation::kLoop, 0, 1, 30, 0, 2, 1},
      {"a time of 4.9995 snaps to 5", Kt2ModelAnimation::kOnce, 3.9995f, 1, 1, 5, 0, 0},
      {"once backwards stops at 0", Kt2ModelAnimation::kOnce, 2, -1, 5, 0, 1, 0},
      {"once stops at the end", Kt2ModelAnimation::kOnce, 28, 1, 5, 30, 1, 0},
      {"hold never moves", Kt2ModelAnimation::kHold, 7, 1, 5, 7, 0, 0},
      {"loop backwards wraps to the end", Kt2ModelAnimation::kLoop, 2, -1, 2, 30, 2, 1},
      {"loop after the end reaches it", Kt2ModelAnimation::kLoopAfterEnd, 28, 1, 2, 30, 0, 0},
      {"and wraps from it on the next step", Kt2ModelAnimation::kLoopAfterEnd, 28, 1, 3, 0, 2, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Kt2ModelAnimation animation;
    animation.Start(0, &motion_, c.mode);
    Kt2ModelAnimation::Track* track = animation.GetTrack(0);
    track->time = c.start;
    track->time_step = c.speed;
    for (int i = 0; i < c.steps; ++i) animation.Update();
    EXPECT_NEAR(track->time, c.time, 1e-6);
    EXPECT_EQ(track->status, c.status);
    EXPECT_EQ(track->loops, c.loops);
  }
}

TEST_F(Kt2ModelAnimationTest, AStoppedLayerStandsStillAndLayersOutsideAreIgnored) {
  Kt2ModelAnimation animation;
  animation.Start(0, &motion_, Kt2ModelAnimation::kLoop);
  animation.GetLayer(0)->time_step = 3.0f;
  animation.Step();
  animation.Stop(0);
  animation.Step();
  EXPECT_FLOAT_EQ(animation.GetLayer(0)->time, 3.0f);
  animation.Start(2, &motion_, 0);
  animation.Stop(-1);
  EXPECT_EQ(animation.GetLayer(2), nullptr);
}

TEST_F(Kt2ModelAnimationTest, CalcEvaluatesTheKeysThroughTheJob) {
  Kt2ModelAnimation animation;
  ASSERT_TRUE(animation.SetData(0, &motion_, 1));
  animation.GetTrack(0)->time = 15.0f;
  animation.Calc();
  animation.Wait();
  const uint32_t arm = Node(animation, "arm"), lid = Node(animation, "lid");
  EXPECT_NEAR(animation.GetNodeMatrix(arm)->m[3][0], 15.0f, 1e-4);
  EXPECT_TRUE(animation.IsNodeAnimated(arm));
  // Half of 90 degrees about z: row 0 is (cos 45, sin 45, 0).
  EXPECT_NEAR(animation.GetNodeMatrix(lid)->m[0][0], 0.70710678f, 1e-4);
  EXPECT_NEAR(animation.GetNodeMatrix(lid)->m[0][1], 0.70710678f, 1e-4);
  EXPECT_EQ(animation.GetValueCount(0), 1u);
  EXPECT_NEAR(animation.GetValue(0, 0), 0.5f, 1e-6);
  EXPECT_TRUE(animation.GetValueBool(0, 0) == false && animation.GetValueInt(0, 0) == 1);
  EXPECT_EQ(animation.GetKindNodeCount(1), 2u);
  // An absent node: 0xFFFF, and its matrix is the identity rather than a read past the table.
  int32_t found = 1;
  EXPECT_EQ(animation.FindNodeByName("nothing", 1, &found), Kt2ModelAnimation::kNoNode);
  EXPECT_EQ(found, 0);
  EXPECT_FLOAT_EQ(animation.GetNodeMatrix(Kt2ModelAnimation::kNoNode)->m[0][0], 1.0f);
}

TEST_F(Kt2ModelAnimationTest, TracksBlendByWeightAndNoWeightGivesIdentity) {
  Kt2ModelAnimation animation;
  animation.SetData(0, &motion_, 1);
  animation.SetData(1, &other_, 1);
  animation.GetTrack(0)->time = 30.0f;  // arm at (30, 0, 0)
  animation.GetTrack(0)->weight = 1.0f;
  animation.GetTrack(1)->weight = 1.0f;  // arm at (0, 10, 0)
  animation.Calc();
  animation.Wait();
  const uint32_t arm = Node(animation, "arm");
  EXPECT_NEAR(animation.GetNodeMatrix(arm)->m[3][0], 15.0f, 1e-4);
  EXPECT_NEAR(animation.GetNodeMatrix(arm)->m[3][1], 5.0f, 1e-4);
  animation.GetTrack(0)->weight = 0.001f;
  animation.GetTrack(1)->weight = 0.0f;
  animation.Calc();
  animation.Wait();
  EXPECT_FLOAT_EQ(animation.GetNodeMatrix(arm)->m[3][0], 0.0f);
  EXPECT_FALSE(animation.IsNodeAnimated(arm));
}

TEST_F(Kt2ModelAnimationTest, CrossFadeEasesFromTheSnapshot) {
  Kt2ModelAnimation animation;
  animation.SetData(0, &motion_, 1);
  animation.GetTrack(0)->time = 30.0f;
  animation.Calc();
  animation.Wait();
  animation.SetData(0, &other_, 1);  // a new motion, faded in over four updates
  animation.StartCrossFade(0.25f);
  EXPECT_FLOAT_EQ(animation.GetCrossFadeRemaining(), 0.75f);
  animation.Update();
  EXPECT_FLOAT_EQ(animation.GetCrossFadeRemaining(), 0.5f);
  animation.Calc();
  animation.Wait();
  // Halfway the curve gives 0.5: half the snapshot (30, 0) and half the new pose (0, 10).
  const uint32_t arm = Node(animation, "arm");
  EXPECT_NEAR(animation.GetNodeMatrix(arm)->m[3][0], 15.0f, 1e-3);
  EXPECT_NEAR(animation.GetNodeMatrix(arm)->m[3][1], 5.0f, 1e-3);
  animation.Update();
  animation.Update();
  animation.Update();
  EXPECT_FLOAT_EQ(animation.GetCrossFadeRemaining(), 0.0f);
}

TEST(GainCurve, EasesBothHalvesAndHasNoInfiniteExponent) {
  struct Case {
    float a, t, expected;
  };
  const Case kCases[] = {{0.75f, 0.25f, 0.125f}, {0.75f, 0.5f, 0.5f}, {0.75f, 0.75f, 0.875f},
                         {0.5f, 0.25f, 0.25f},   {1.0f, 0.4f, 0.0f},  {1.5f, 0.6f, 1.0f}};
  for (const Case& c : kCases) EXPECT_NEAR(GainCurve(c.a, c.t), c.expected, 1e-5) << c.a << " " << c.t;
}

TEST(PackedQuaternion, DecodesAndRoundTrips) {
  KtQuaternion q;
  DecodeRotationKey(&q, (uint64_t(3) << 60) | (uint64_t(0x80000) << 40) | (uint64_t(0x80000) << 20) | 0x80000);
  EXPECT_NEAR(q.x, 0.0f, 1e-5);
  EXPECT_NEAR(q.w, 1.0f, 1e-5);
  DecodeRotationKey(&q, PackModelQuaternion(0.1f, -0.7f, 0.1f, -0.7f));
  // The largest component is made positive: the same rotation, negated.
  EXPECT_NEAR(q.x, -0.1f, 1e-5);
  EXPECT_NEAR(q.y, 0.7f, 1e-5);
  EXPECT_NEAR(q.z, -0.1f, 1e-5);
  EXPECT_NEAR(q.w, 0.7f, 1e-5);
}

TEST_F(Kt2ModelAnimationTest, NodesPastTheCapacityAreLeftOut) {
  Kt2ModelAnimation animation(2, 1, 1, 0);
  EXPECT_TRUE(animation.SetData(0, &motion_, 1));
  EXPECT_EQ(animation.GetKindNodeCount(1), 1u);
  animation.Calc();
  animation.Wait();
  int32_t found = 1;
  const uint32_t lid = animation.FindNodeByName("lid", 1, &found);
  EXPECT_EQ(found, 0);
  // The "no node" answer is never used as an index: it reads as the identity, not animated.
  EXPECT_EQ(lid, Kt2ModelAnimation::kNoNode);
  EXPECT_FALSE(animation.IsNodeAnimated(lid));
  const KtMatrix* none = animation.GetNodeMatrix(lid);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(none->m[r][c], r == c ? 1.0f : 0.0f) << r << c;
  }
  EXPECT_EQ(animation.GetKindNodeCount(7), 0u);
  EXPECT_EQ(animation.GetKindNodeHash(1, 1), 0u);

  // Values past the capacity: none room for a second; tracks past the count are no tracks.
  Kt2ModelAnimation no_values(1, 4, 1, 0);
  std::vector<uint8_t> file;
  Kt2ModelAnimationData two_values;
  WriteTwoValueTracks(&file, &two_values);
  EXPECT_TRUE(no_values.SetData(0, &two_values, 1));
  EXPECT_EQ(no_values.GetValueCount(0), 1u);
  EXPECT_FALSE(no_values.IsValueAnimated(0, 1));
  EXPECT_EQ(no_values.GetValue(0, 1), 0.0f);
  EXPECT_FALSE(no_values.SetData(1, &motion_, 1));
  EXPECT_FALSE(no_values.SetData(-1, &motion_, 1));
  EXPECT_EQ(no_values.GetTrack(1), nullptr);
}

// What the capacities leave out is said once per motion set: the motion's
// name, how many tracks, and the capacities they did not fit.
TEST_F(Kt2ModelAnimationTest, TracksPastTheCapacitiesAreSaidInOneLine) {
  struct Case {
    int32_t nodes, values;
    const char* said;  // null: nothing left out
  };
  const Case kCases[] = {
      {4, 4, nullptr},
      {2, 1, nullptr},  // room for its two node tracks and its value
      {0, 0, nullptr},  // no capacity given: the defaults
      {1, 4, "motion \"motion\": 1 tracks past the animation's 1 nodes and 4 values left out"},
      {1, 1, "motion \"motion\": 1 tracks past the animation's 1 nodes and 1 values left out"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.nodes) + " nodes, " + std::to_string(c.values) + " values");
    Kt2ModelAnimation animation(1, c.nodes, c.values, 0);
    const std::string log =
        q7test::CaptureLog(KtLogLevel::kWarning, [&] { EXPECT_TRUE(animation.SetData(0, &motion_, 1)); });
    if (c.said == nullptr) {
      EXPECT_EQ(log, "");
      continue;
    }
    EXPECT_NE(log.find(c.said), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  }
  // A value track past the value capacity is said the same way.
  std::vector<uint8_t> file;
  Kt2ModelAnimationData two_values;
  WriteTwoValueTracks(&file, &two_values);
  Kt2ModelAnimation one_value(1, 4, 1, 0);
  const std::string log =
      q7test::CaptureLog(KtLogLevel::kWarning, [&] { EXPECT_TRUE(one_value.SetData(0, &two_values, 1)); });
  EXPECT_NE(log.find("1 tracks past the animation's 4 nodes and 1 values left out"), std::string::npos) << log;
}

// The node map numbers a motion's tracks in 16 bits, 0xFFFF meaning none: a
// track past that number is left out (and said) rather than stored truncated,
// which made it no track or another one.
TEST_F(Kt2ModelAnimationTest, TracksPastTheNodeMapsNumbersAreLeftOut) {
  SrdModelAnimation desc;
  desc.duration = 10.0f;
  SrdModelAnimation::Track filler;
  filler.name = "arm";
  filler.times[0] = {0.0f};
  filler.translations = {{1, 0, 0, 1}};
  desc.tracks[0].assign(0xFFFF, filler);  // tracks 0-65534
  SrdModelAnimation::Track lid;
  lid.name = "lid";
  lid.times[0] = {0.0f};
  lid.translations = {{0, 2, 0, 1}};
  desc.tracks[1] = {lid};  // track 65535
  std::vector<uint8_t> file;
  Kt2ModelAnimationData data;
  Write(desc, &file, &data);
  ASSERT_EQ(data.GetTrackCount(), 0x10000u);
  Kt2ModelAnimation animation;
  const std::string log =
      q7test::CaptureLog(KtLogLevel::kWarning, [&] { EXPECT_TRUE(animation.SetData(0, &data, 1)); });
  EXPECT_NE(log.find("1 tracks past"), std::string::npos) << log;
  int32_t found = 1;
  animation.FindNodeByName("lid", 1, &found);
  EXPECT_EQ(found, 0);
  animation.Calc();
  animation.Wait();
  const uint32_t arm = animation.FindNodeByName("arm", 0, &found);
  ASSERT_EQ(found, 1);
  EXPECT_TRUE(animation.IsNodeAnimated(arm));
  EXPECT_FLOAT_EQ(animation.GetNodeMatrix(arm)->m[3][0], 1.0f);
}

}  // namespace

namespace {

// A channel with no keys plays as the neutral pose (zero translation, no
// rotation, unit scale), as the animation data is read; the description
// builder therefore keys the node's own pose into every channel a
// description leaves unkeyed, as exported animations carry every channel of
// a node they move, so a node keyed only for rotation keeps its place.
TEST_F(Kt2ModelAnimationTest, AChannelWithoutKeysIsNeutralAndDescriptionsKeyTheNodesOwnPose) {
  Kt2ModelAnimation animation;
  ASSERT_TRUE(animation.SetData(0, &motion_, 1));
  animation.GetTrack(0)->time = 15.0f;
  animation.Calc();
  animation.Wait();
  const KtMatrix* lid = animation.GetNodeMatrix(Node(animation, "lid"));  // rotation keys only
  EXPECT_FLOAT_EQ(lid->m[3][0], 0.0f);
  EXPECT_FLOAT_EQ(lid->m[3][1], 0.0f);
  EXPECT_FLOAT_EQ(lid->m[3][2], 0.0f);

  SrdImages images;
  std::string error;
  ASSERT_TRUE(BuildModelFromDescription(R"(mesh board plane 1 1
node post
node sign parent post translate 0 1.2 0.5 scale 2 2 2 mesh board
animation 30
key sign 0 rotate 0 0 0
key sign 30 rotate 0 90 0
)", "", nullptr, &images, &error)) << error;
  Kt2ResourceFile file;
  ASSERT_TRUE(Kt2ResourceFile::Load(&file, images.srd.data(), images.srd.size(), images.srdi.data(),
                                    images.srdi.size(), images.srdv.data(), images.srdv.size(),
                                    Kt2ResourceFactory::GetInstance()));
  ASSERT_NE(file.GetModelAnimation(0), nullptr);
  Kt2ModelAnimation built;
  ASSERT_TRUE(built.SetData(0, file.GetModelAnimation(0), 1));
  struct {
    float time;
    float row0[3];  // scale 2 times the turn about y
  } cases[] = {{0.0f, {2, 0, 0}}, {30.0f, {0, 0, -2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    built.GetTrack(0)->time = c.time;
    built.Calc();
    built.Wait();
    const KtMatrix* sign = built.GetNodeMatrix(Node(built, "sign"));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(sign->m[0][k], c.row0[k], 1e-4) << k;
    EXPECT_NEAR(sign->m[3][0], 0.0f, 1e-5);
    EXPECT_NEAR(sign->m[3][1], 1.2f, 1e-5);
    EXPECT_NEAR(sign->m[3][2], 0.5f, 1e-5);
  }
}

}  // namespace
