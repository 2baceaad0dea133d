// Exploration's stage appearance with what the stage's settings give it: the
// camera keys ("出現カメラアニメ") it follows from the start of the
// appearance, or without keys the turn across the look-at point's yaw range;
// and the character models bouncing in after the stage's entry animation,
// which the run waits for.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "world/stage/bg_model_place.h"
#include "world/exploration/tansaku_manager.h"
#include "writers/dat_writer.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace tansaku_appearance_test {

namespace {

using Key = TansakuManager::AppearanceKey;

class KeySettings : public TansakuManager::StageSettings {
 public:
  bool GetLookAtPoint(int32_t id, TansakuManager::LookAtPoint* out) const override {
    auto it = look_ats.find(id);
    if (it == look_ats.end()) return false;
    *out = it->second;
    return true;
  }
  int32_t GetAppearanceKeyCount() const override { return int32_t(keys.size()); }
  bool GetAppearanceKey(int32_t id, Key* out) const override {
    auto it = keys.find(id);
    if (it == keys.end()) return false;
    *out = it->second;
    return true;
  }
  std::map<int32_t, Key> keys;
  std::map<int32_t, TansakuManager::LookAtPoint> look_ats;
};

Key MakeKey(float x, float distance, float yaw, float pitch, float fov, int32_t frame) {
  Key key;
  key.position[0] = x;
  key.position[1] = 1.0f;
  key.position[2] = -x;
  key.distance = distance;
  key.yaw = yaw;
  key.pitch = pitch;
  key.fov = fov;
  key.frame = frame;
  return key;
}

// What the camera of the player shows: look-at x, distance, yaw, pitch, fov.
struct View {
  float x, distance, yaw, pitch, fov;
};
View ViewOf(const TansakuManager::Player& p) {
  return View{p.look_at[0], p.look_distance, p.yaw, p.pitch, p.default_fov};
}

class TansakuAppearanceKeyTest : public testing::Test {
 protected:
  void SetUp() override {
    // Key 0 has no field of view; keys 1 and 2 have one; key 3 lies on
    // key 2's frame; key 5 has no key 4 before it.
    settings_.keys[0] = MakeKey(0.0f, 10.0f, 0.0f, 20.0f, 0.0f, 0);
    settings_.keys[1] = MakeKey(4.0f, 6.0f, 90.0f, 10.0f, 50.0f, 100);
    settings_.keys[2] = MakeKey(8.0f, 2.0f, 180.0f, 0.0f, 70.0f, 200);
    settings_.keys[3] = MakeKey(-8.0f, 4.0f, 270.0f, 5.0f, 30.0f, 200);
    settings_.keys[5] = MakeKey(1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 300);
    explore_ = TansakuManager::GetInstance();
    explore_->SetStageSettings(settings_);
  }
  void TearDown() override {
    explore_->ClearStageSettings(settings_);
    TansakuManager::Destroy();
  }

  KeySettings settings_;
  TansakuManager* explore_ = nullptr;
};

TEST_F(TansakuAppearanceKeyTest, KeysSetOrInterpolateFromTheKeyBeforeByTheFrame) {
  struct Case {
    const char* name;
    int32_t key, frame;
    int32_t reached;
    View view;  // after the call, from a player at key 0 with field of view 60
  };
  const Case kCases[] = {
      {"key 0 sets its values; no field of view of its own keeps the default", 0, 0, 1,
       {0.0f, 10.0f, 0.0f, 20.0f, 60.0f}},
      {"key 0 on a later frame is reached all the same", 0, 40, 1, {0.0f, 10.0f, 0.0f, 20.0f, 60.0f}},
      {"halfway to key 1; key 0 has no field of view, so it stays", 1, 50, 0, {2.0f, 8.0f, 45.0f, 15.0f, 60.0f}},
      {"on key 1's frame", 1, 100, 1, {4.0f, 6.0f, 90.0f, 10.0f, 60.0f}},
      {"past key 1's frame it holds there", 1, 130, 1, {4.0f, 6.0f, 90.0f, 10.0f, 60.0f}},
      {"a quarter to key 2; both have a field of view", 2, 125, 0, {5.0f, 5.0f, 112.5f, 7.5f, 55.0f}},
      {"key 3 on key 2's frame holds at once", 3, 200, 1, {-8.0f, 4.0f, 270.0f, 5.0f, 30.0f}},
      {"no key 4 before key 5: nothing moves", 5, 250, 0, {0.0f, 10.0f, 0.0f, 20.0f, 60.0f}},
      {"no key 4 before key 5, its frame passed", 5, 300, 1, {0.0f, 10.0f, 0.0f, 20.0f, 60.0f}},
      {"no key 9 at all", 9, 0, 1, {0.0f, 10.0f, 0.0f, 20.0f, 60.0f}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // From key 0 with the default field of view 60 each time.
    TansakuManager::Destroy();
    explore_ = TansakuManager::GetInstance();
    explore_->SetStageSettings(settings_);
    ASSERT_EQ(explore_->ApplyAppearanceKey(0, 0), 1);
    EXPECT_EQ(explore_->ApplyAppearanceKey(c.key, c.frame), c.reached);
    const View v = ViewOf(explore_->GetPlayer());
    EXPECT_FLOAT_EQ(v.x, c.view.x);
    EXPECT_FLOAT_EQ(v.distance, c.view.distance);
    EXPECT_FLOAT_EQ(v.yaw, c.view.yaw);
    EXPECT_FLOAT_EQ(v.pitch, c.view.pitch);
    EXPECT_FLOAT_EQ(v.fov, c.view.fov);
  }
}

class RecordingLinks : public TansakuManager::AppearanceLinks {
 public:
  float GetStageAnimationLength() override { return 150.0f; }
  bool IsCancelHeld() override { return cancel_held; }
  void StartAllReactions(int32_t kind, float speed, float delay, float random_delay) override {
    reactions.push_back({float(kind), speed, delay, random_delay});
  }
  void StartAllFades(int32_t kind, float speed, float delay, float random_delay) override {
    fades.push_back({float(kind), speed, delay, random_delay});
  }
  void SetAllReactionSpeeds(float speed) override { reaction_speed = speed; }
  bool AreReactionsDone() override { return reactions_done; }
  void SetStageAnimationSpeed(float speed) override { stage_speed = speed; }

  bool cancel_held = false;
  bool reactions_done = false;
  float reaction_speed = 0.0f, stage_speed = 0.0f;
  std::vector<std::vector<float>> reactions, fades;
};

TEST_F(TansakuAppearanceKeyTest, TheRunFollowsTheKeysFromItsStartAndWaitsForTheBounces) {
  settings_.keys.erase(5);  // ids 0-3 in turn
  for (const bool cancel_held : {false, true}) {
    SCOPED_TRACE(cancel_held ? "cancel held" : "at speed 1");
    TansakuManager::Destroy();
    explore_ = TansakuManager::GetInstance();
    explore_->SetStageSettings(settings_);
    RecordingLinks links;
    links.cancel_held = cancel_held;
    explore_->SetAppearanceLinks(links);
    const float a = cancel_held ? 2.0f : 1.0f;

    explore_->StartAppearance(0);
    explore_->Update();  // step 0
    ASSERT_EQ(links.reactions.size(), 1u);
    EXPECT_EQ(links.reactions[0], (std::vector<float>{0.0f, a, 150.0f, 60.0f}))
        << "reaction 0 at the speed factor after the stage's animation and up to 60 frames more";
    EXPECT_FLOAT_EQ(links.reaction_speed, a);
    EXPECT_EQ(explore_->GetStep(), 1);
    EXPECT_EQ(explore_->GetStartPoint(), -1) << "with keys the appearance point is not used";

    // Key 0 on the first frame; key 1 reached on frame 100 (50 with cancel
    // held), halfway on frame 50 (25); key 2 on frame 200 (100), key 3 on
    // the frame after, which reaches it at once.
    const int per = cancel_held ? 2 : 1;
    explore_->Update();
    EXPECT_FLOAT_EQ(explore_->GetPlayer().yaw, 0.0f);
    for (int f = 2 * per; f <= 50; f += per) explore_->Update();
    EXPECT_FLOAT_EQ(explore_->GetPlayer().yaw, 45.0f);
    for (int f = 50 + per; f <= 100; f += per) explore_->Update();
    EXPECT_FLOAT_EQ(explore_->GetPlayer().yaw, 90.0f);
    for (int f = 100 + per; f <= 200; f += per) explore_->Update();
    EXPECT_FLOAT_EQ(explore_->GetPlayer().yaw, 180.0f);
    EXPECT_FLOAT_EQ(explore_->GetPlayer().default_fov, 70.0f);
    EXPECT_EQ(explore_->GetStep(), 1);
    explore_->Update();
    EXPECT_FLOAT_EQ(explore_->GetPlayer().yaw, 270.0f);
    EXPECT_EQ(explore_->GetStep(), 1);
    explore_->Update();
    EXPECT_EQ(explore_->GetStep(), 2) << "the keys are used up";
    // The camera stands the key's distance from its point, along its yaw.
    const TansakuManager::Player& p = explore_->GetPlayer();
    ASSERT_EQ(p.control_mode, TansakuManager::kLookControl);
    EXPECT_NEAR(p.position[0], -8.0f - std::sin(270.0f * 3.14159265f / 180.0f) * 4.0f, 1e-4f);

    explore_->Update();  // the entry animation has finished (default links)
    EXPECT_EQ(explore_->GetStep(), 3);
    EXPECT_FLOAT_EQ(links.stage_speed, 1.0f);
    for (int i = 0; i < 5; ++i) explore_->Update();
    EXPECT_EQ(explore_->IsActive(), 1) << "the characters still bounce";
    EXPECT_FLOAT_EQ(links.reaction_speed, a);
    links.reactions_done = true;
    explore_->Update();
    EXPECT_EQ(explore_->IsActive(), 0);
    EXPECT_EQ(explore_->GetEndCode(), 0);
    EXPECT_FLOAT_EQ(links.reaction_speed, 1.0f);
    EXPECT_TRUE(links.fades.empty());
    explore_->ClearAppearanceLinks(links);
  }
}

TEST_F(TansakuAppearanceKeyTest, WithoutKeysTheCameraTurnsAcrossTheLookAtPointsRange) {
  settings_.keys.clear();
  struct Case {
    const char* name;
    float minimum, maximum;  // as the look-at point gives them
    float low, high;         // the turn
    int32_t limited;
  };
  const Case kCases[] = {
      {"a limited range", -30.0f, 50.0f, -30.0f, 50.0f, 1},
      {"a range given the wrong way round", 50.0f, -30.0f, -30.0f, 50.0f, 1},
      {"a full turn", 0.0f, 360.0f, 0.0f, 360.0f, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TansakuManager::Destroy();
    explore_ = TansakuManager::GetInstance();
    TansakuManager::LookAtPoint point;
    point.distance = 3.0f;
    point.yaw_minimum = c.minimum;
    point.yaw_maximum = c.maximum;
    settings_.look_ats[10] = point;
    explore_->SetStageSettings(settings_);
    explore_->StartAppearance(0);
    explore_->Update();
    EXPECT_EQ(explore_->GetStartPoint(), 10);
    EXPECT_FLOAT_EQ(explore_->GetPlayer().yaw_minimum, c.low);
    EXPECT_FLOAT_EQ(explore_->GetPlayer().yaw_maximum, c.high);
    EXPECT_EQ(explore_->GetPlayer().yaw_limited, c.limited);
    // The turn starts at one end and is at the middle after 120 frames.
    explore_->Update();
    const float first = explore_->GetPlayer().yaw;
    EXPECT_TRUE(first == c.low || first == c.high) << first;
    for (int i = 0; i < 120; ++i) explore_->Update();
    EXPECT_FLOAT_EQ(explore_->GetPlayer().yaw, (c.low + c.high) / 2.0f);
    while (explore_->IsActive() != 0) explore_->Update();
  }
}

TEST_F(TansakuAppearanceKeyTest, ShowingTheStageAtOnceFadesEveryCharacterInAtOnce) {
  RecordingLinks links;
  explore_->SetAppearanceLinks(links);
  explore_->StartAppearance(1);
  EXPECT_EQ(links.fades, (std::vector<std::vector<float>>{{1.0f, 0.0f, 0.0f, 0.0f}}));
  EXPECT_TRUE(links.reactions.empty());
  explore_->ClearAppearanceLinks(links);
}

TEST(BgModelPlaceAppearanceTest, KeysAndTheLookAtRangeInWorldUnits) {
  const char* const header =
      "種類:ASCII\tNo.:ASCII\tint1:s16\tfloat1:f32\tfloat2:f32\tfloat3:f32\tfloat4:f32\tfloat5:f32\tfloat6:f32\t"
      "float7:f32\tfloat8:f32\tascii:ASCII\n";
  std::vector<uint8_t> image;
  std::string error;
  ASSERT_TRUE(DatBuildFromText(std::string(header) +
                                   "出現カメラアニメ\tNo.1\t120\t100\t150\t-200\t900\t30\t6\t70\t0\t-\n"
                                   "出現カメラアニメ\tNo.0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t-\n"
                                   "注視点座標\tNo.0\t0\t0\t0\t0\t500\t0\t360\t0\t0\t-\n"
                                   "注視点座標\tNo.10\t0\t0\t0\t0\t500\t20\t-60\t0\t0\t-\n"
                                   "注視点座標\tNo.11\t0\t0\t0\t0\t500\t0\t0\t0\t0\t-\n",
                               &image, &error))
      << error;
  BgModelPlace place;
  ASSERT_TRUE(place.ReadTable(image.data(), image.size()));
  EXPECT_EQ(place.GetAppearanceKeyCount(), 2);
  Key key;
  ASSERT_TRUE(place.GetAppearanceKey(1, &key));
  EXPECT_FLOAT_EQ(key.position[0], -1.0f);
  EXPECT_FLOAT_EQ(key.position[1], 1.5f);
  EXPECT_FLOAT_EQ(key.position[2], -2.0f);
  EXPECT_FLOAT_EQ(key.distance, 9.0f);
  EXPECT_FLOAT_EQ(key.yaw, -30.0f);
  EXPECT_FLOAT_EQ(key.pitch, 6.0f);
  EXPECT_FLOAT_EQ(key.fov, 70.0f);
  EXPECT_EQ(key.frame, 120);
  EXPECT_TRUE(place.GetAppearanceKey(0, &key));
  EXPECT_FALSE(place.GetAppearanceKey(2, &key));

  struct Range {
    int32_t id;
    float minimum, maximum;
  };
  // 0 and 360 as written is the full turn; other pairs are mirrored.
  for (const Range& r : {Range{0, 0.0f, 360.0f}, Range{10, -20.0f, 60.0f}, Range{11, -0.0f, -0.0f}}) {
    SCOPED_TRACE(r.id);
    TansakuManager::LookAtPoint look;
    ASSERT_TRUE(place.GetLookAtPoint(r.id, &look));
    EXPECT_FLOAT_EQ(look.yaw_minimum, r.minimum);
    EXPECT_FLOAT_EQ(look.yaw_maximum, r.maximum);
  }
  place.Clear();
  EXPECT_EQ(place.GetAppearanceKeyCount(), 0);
}

}  // namespace

}  // namespace tansaku_appearance_test
