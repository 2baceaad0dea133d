// The exploration HUD's view of the story: the characters its minimap shows
// come from the ready character slots the story shows, by their models'
// positions, with the player character left out; and the map-rotation
// option is the saved one.
#include <gtest/gtest.h>

#include <vector>

#include "save/save_data.h"
#include "script/wrd_field_hud_world.h"
#include "wrd_chara_fixture.h"

namespace {

using q7test::kAsha;
using q7test::kHero;
using q7test::kIdler;
using q7test::kMasker;

class WrdFieldHudWorldTest : public q7test::WrdCharaTest {
 protected:
  // The slot's character ready and shown, its model standing at (x, z).
  int32_t Stand(int32_t chara, int32_t anim, float x, float z) {
    const int32_t slot = Ready(chara, anim);
    CharaModel* model = ModelOf(slot);
    EXPECT_NE(model, nullptr);
    if (model != nullptr) {
      model->position[0] = x;
      model->position[2] = z;
    }
    return slot;
  }
  std::vector<AdvFieldHudDot> Dots(int32_t capacity = AdvFieldHudWorld::kMaxDots) {
    std::vector<AdvFieldHudDot> dots(static_cast<size_t>(capacity));
    const int32_t count = WrdFieldHudWorld(*manager_).GetMapCharacters(dots.data(), capacity);
    dots.resize(static_cast<size_t>(count < 0 ? 0 : count));
    return dots;
  }
};

TEST_F(WrdFieldHudWorldTest, TheMapShowsTheShownReadyCharactersButThePlayer) {
  state_->SetWork(1, kHero);
  Stand(kHero, 1, 9.0f, 9.0f);
  const int32_t asha = Stand(kAsha, 1, 2.5f, -4.0f);
  Stand(kMasker, 1, -1.0f, 3.0f);
  Stand(kIdler, 1, 7.0f, 7.0f);
  Stand(100, 1, 0.5f, 0.25f);
  Stand(20, 15, 4.0f, 5.0f);

  const std::vector<AdvFieldHudDot> dots = Dots();
  ASSERT_EQ(dots.size(), 4u) << "the player (0) and a character of 16 and above (36) are left out";
  const struct {
    int32_t id;
    float x, z;
  } expected[] = {{kAsha, 2.5f, -4.0f}, {kMasker, -1.0f, 3.0f}, {100, 0.5f, 0.25f}, {20, 4.0f, 5.0f}};
  for (size_t k = 0; k < dots.size(); ++k) {
    EXPECT_EQ(dots[k].id, expected[k].id) << k;
    EXPECT_FLOAT_EQ(dots[k].x, expected[k].x) << k;
    EXPECT_FLOAT_EQ(dots[k].z, expected[k].z) << k;
  }
  EXPECT_EQ(Dots(2).size(), 2u) << "no more than the room given";

  // Hidden by the story, a hidden model, a slot not ready yet: none counts.
  state_->chara_visible[asha] = 0;
  EXPECT_EQ(Dots().size(), 3u);
  state_->chara_visible[asha] = 1;
  ModelOf(asha)->shown = 0;
  EXPECT_EQ(Dots().size(), 3u);
  ModelOf(asha)->shown = 1;
  runtime_->chara_slot_state[asha] = kWrdSlotPlaced;
  EXPECT_EQ(Dots().size(), 3u);
}

TEST_F(WrdFieldHudWorldTest, CharacterTwentyCountsByItsAnimationOrInTheDateMode) {
  const int32_t slot = Stand(20, 4, 1.0f, 1.0f);
  state_->scene_kind = 1;
  EXPECT_TRUE(Dots().empty()) << "animation 4 outside the date mode";
  state_->scene_kind = 3;
  ASSERT_EQ(Dots().size(), 1u) << "the date mode";
  EXPECT_EQ(Dots()[0].id, 20);
  state_->scene_kind = 1;
  state_->chara_anim[slot][1] = 15;
  EXPECT_EQ(Dots().size(), 1u) << "animation 15";
}

TEST_F(WrdFieldHudWorldTest, TheMapRotationIsTheSavedOption) {
  const WrdFieldHudWorld world(*manager_);
  SaveData::ResetOptions();
  EXPECT_EQ(world.GetMapRotation(), 0) << "north up by default";
  SaveData::SetMapRotation(1);
  EXPECT_EQ(world.GetMapRotation(), 1);
  SaveData::SetMapRotation(5);
  EXPECT_EQ(world.GetMapRotation(), 1) << "stored as 0/1";
  SaveData::ResetOptions();
  EXPECT_EQ(world.GetMapRotation(), 0);
}

}  // namespace
