// The player's walk and turn on the program world's field: only the player's
// character under control moves; decide ends the turn at the nearest
// character or object within reach.
#include <gtest/gtest.h>

#include <cmath>

#include "world/prog_world/prog_world_manager.h"

namespace {

class ProgWorldPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = ProgWorldManager::Create();
    ASSERT_NE(world_, nullptr);
    world_->Clear();
    world_->AddChara(0);
    hero_ = world_->FindChara(0);
    hero_->x = 100.0f;
    hero_->y = 100.0f;
  }
  void TearDown() override { ProgWorldManager::Destroy(); }

  ProgWorldChara* Place(int32_t id, float x, float y) {
    world_->AddChara(id);
    ProgWorldChara* chara = world_->FindChara(id);
    chara->x = x;
    chara->y = y;
    return chara;
  }
  ProgWorldObject* PlaceObject(int32_t id, float x, float y) {
    world_->AddObject(id);
    ProgWorldObject* object = world_->FindObject(id);
    object->x = x;
    object->y = y;
    return object;
  }
  static ProgWorldManager::PlayerPad Decide() {
    ProgWorldManager::PlayerPad pad;
    pad.decide = true;
    return pad;
  }

  ProgWorldManager* world_ = nullptr;
  ProgWorldChara* hero_ = nullptr;
};

TEST_F(ProgWorldPlayerTest, WalksOnlyUnderControlAndNoFasterOnADiagonal) {
  ProgWorldManager::PlayerPad right;
  right.x = 1.0f;
  world_->StepPlayer(right);
  EXPECT_EQ(hero_->x, 100.0f) << "no control, no walk";
  hero_->StartPlayerControl();
  world_->StepPlayer(right);
  EXPECT_FLOAT_EQ(hero_->x, 100.0f + ProgWorldManager::kWalkSpeed);
  ProgWorldManager::PlayerPad diagonal;
  diagonal.x = diagonal.y = 1.0f;
  world_->StepPlayer(diagonal);
  const float dx = hero_->x - (100.0f + ProgWorldManager::kWalkSpeed), dy = hero_->y - 100.0f;
  EXPECT_NEAR(std::hypot(dx, dy), ProgWorldManager::kWalkSpeed, 1e-4f);
  // A stick barely off its centre does not walk.
  ProgWorldManager::PlayerPad drift;
  drift.x = 0.1f;
  const float x = hero_->x;
  world_->StepPlayer(drift);
  EXPECT_EQ(hero_->x, x);
}

TEST_F(ProgWorldPlayerTest, DecideEndsTheTurnAtTheNearestWithinReach) {
  struct Case {
    const char* what;
    float chara_x;   // character 15's place (y 100)
    float object_x;  // object 7's place (y 100); < 0: none
    int32_t kind, id;  // the turn's result; kind 0: the turn goes on
  };
  const Case cases[] = {
      {"a character within reach", 200.0f, -1.0f, ProgWorldManager::kTurnTalk, 15},
      {"the character at the reach's edge", 100.0f + ProgWorldManager::kReach, -1.0f, ProgWorldManager::kTurnTalk, 15},
      {"an object nearer than the character", 250.0f, 150.0f, ProgWorldManager::kTurnExamine, 7},
      {"the character nearer than the object", 150.0f, 250.0f, ProgWorldManager::kTurnTalk, 15},
      {"nobody within reach", 400.0f, 500.0f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Place(15, c.chara_x, 100.0f);
    if (c.object_x >= 0.0f) PlaceObject(7, c.object_x, 100.0f);
    hero_->StartPlayerControl();
    world_->StepPlayer(Decide());
    int32_t kind = 0, id = 0;
    EXPECT_EQ(hero_->TakeTurnResult(&kind, &id), c.kind != 0 ? 1 : 0);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(hero_->IsPlayerControlled(), c.kind == 0);
  }
}

TEST_F(ProgWorldPlayerTest, TheMenuEndsTheTurnAndNothingRunsWithoutAPlayer) {
  hero_->StartPlayerControl();
  ProgWorldManager::PlayerPad menu;
  menu.menu = true;
  world_->StepPlayer(menu);
  int32_t kind = 0, id = -1;
  ASSERT_EQ(hero_->TakeTurnResult(&kind, &id), 1);
  EXPECT_EQ(kind, ProgWorldManager::kTurnMenu);
  EXPECT_EQ(id, 0);
  // Without the player's character a press reaches no one.
  world_->Clear();
  Place(15, 100.0f, 100.0f)->StartPlayerControl();
  world_->StepPlayer(Decide());
  EXPECT_EQ(world_->FindChara(15)->TakeTurnResult(&kind, &id), 0);
}

}  // namespace
