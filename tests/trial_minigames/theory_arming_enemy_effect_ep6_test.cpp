// The chapter-6 joint effect over the sample effect table, a model with one
// joint and a flash player that keeps its calls.
#include "trial_minigames/theory_arming_enemy_effect_ep6.h"

#include <gtest/gtest.h>

#include "theory_arming_fixture.h"
#include "trial_minigames/theory_arming_enemy_ep6.h"
#include "trial_minigames/theory_arming_param.h"

namespace {

using q7test::TheoryBattleHost;

class JointModel final : public TheoryArmingOpponentModel {
 public:
  bool GetJointPosition(int32_t slot, const char* joint, float (&out)[3]) override {
    if (slot != 2 || std::string(joint) != "HEAD") return false;
    out[0] = 0.0f;
    out[1] = 1.0f;
    out[2] = 0.0f;
    return true;
  }
  void GetCameraPosition(float (&out)[3]) override {
    for (int i = 0; i < 3; ++i) out[i] = camera[i];
  }
  float camera[3] = {};
};

class EffectFlash final : public TheoryArmingFlash {
 public:
  int32_t Load(const char* path, int32_t layer, int32_t priority) override {
    calls.push_back(std::string("load ") + path + " " + std::to_string(layer) + " " + std::to_string(priority));
    return 3;
  }
  int32_t CreateInstance(int32_t, int32_t layer, int32_t priority) override {
    calls.push_back("instance " + std::to_string(layer) + " " + std::to_string(priority));
    return 4;
  }
  void Place3d(int32_t, const float (&)[3], const float (&r)[3], const float (&s)[3]) override {
    ++places;
    rotation_x = r[0];
    scale_z = s[2];
  }
  void Play(int32_t flash, const char* label) override { calls.push_back(std::to_string(flash) + " " + label); }
  void SetVisible(int32_t, bool visible) override { calls.push_back(visible ? "visible" : "hidden"); }
  void Release(int32_t flash) override { calls.push_back("release " + std::to_string(flash)); }
  std::vector<std::string> calls;
  int32_t places = 0;
  float rotation_x = 0.0f, scale_z = 0.0f;
};

struct EffectFixture {
  explicit EffectFixture(int32_t slot = 2, int32_t stage = 0) {
    param.StartLoad();
    for (int32_t i = 0; i < 5 && !param.IsReady(); ++i) param.Update();
    EXPECT_TRUE(param.IsReady()) << param.GetError();
    effect.SetModelSlot(slot);
    effect.Load(stage);
    Steps(2);
    EXPECT_TRUE(effect.IsReady());
  }
  void Steps(int32_t n) {
    for (int32_t i = 0; i < n; ++i) effect.Update(param.GetEnemyEffectEp6Table());
  }
  TheoryBattleHost host;
  TheoryArmingParam param{host};
  EffectFlash flash;
  JointModel model;
  TheoryArmingEnemyEffectEp6 effect{flash, model};
};

TEST(TheoryArmingEnemyEffectEp6, FollowsItsJointAwayFromTheCameraAndHidesAfter30Frames) {
  EffectFixture f;
  EXPECT_EQ(f.flash.calls, (std::vector<std::string>{"load flash/trial/t_riron_zel-k_ef.ktc 10 102", "instance 0 102"}));
  f.effect.Show();
  EXPECT_EQ(f.flash.calls.back(), "4 fl_in");
  // No camera position yet: nothing is placed.
  f.Steps(3);
  EXPECT_EQ(f.flash.places, 0);
  // The camera straight in front: the effect sits 10 behind the joint, seen from it.
  f.model.camera[1] = 1.0f;
  f.model.camera[2] = 5.0f;
  f.Steps(1);
  EXPECT_FLOAT_EQ(f.effect.GetPosition()[2], -10.0f);
  EXPECT_FLOAT_EQ(f.effect.GetPosition()[1], 1.0f);
  EXPECT_FLOAT_EQ(f.flash.rotation_x, 90.0f);
  EXPECT_FLOAT_EQ(f.flash.scale_z, 1.0f);
  // A camera back at 0 (being set up) keeps the last one.
  f.model.camera[1] = f.model.camera[2] = 0.0f;
  f.Steps(1);
  EXPECT_FLOAT_EQ(f.effect.GetPosition()[2], -10.0f);
  EXPECT_EQ(f.flash.places, 2);

  f.effect.Hide();
  f.Steps(29);
  EXPECT_TRUE(f.effect.IsVisible());
  f.Steps(1);
  EXPECT_FALSE(f.effect.IsVisible());
  EXPECT_EQ(f.flash.calls.back(), "hidden");
}

TEST(TheoryArmingEnemyEffectEp6, NoModelSlotOrAModelWithoutTheJointPlacesNothing) {
  EffectFixture none(-1, 5);
  EXPECT_EQ(none.flash.calls.front(), "load flash/trial/t_riron_zel-k_ef.ktc -1 102");
  none.effect.Show();
  none.model.camera[2] = 5.0f;
  none.Steps(5);
  EXPECT_EQ(none.flash.places, 0);

  EffectFixture other(7);  // the model of slot 7 has no such joint
  other.effect.Show();
  other.model.camera[2] = 5.0f;
  other.Steps(5);
  EXPECT_EQ(other.flash.places, 0);
}

}  // namespace
