// Characters stand on the position points of the stage shown: the stage
// model's table reached through the lookup the world managers install, found
// only while the stage is loaded and gone with it.
#include <gtest/gtest.h>

#include "world/stage/bg_model.h"
#include "wrd_chara_fixture.h"

namespace {

class WrdStagePointsTest : public q7test::WrdCharaTest {
 protected:
  void SetUp() override {
    WrdCharaTest::SetUp();
    models_->SetPointLookup(&BgModel::LookupPositionPoint);
    stage_ = BgModel::GetInstance();
    // No stage package in the test data: an empty stage, loaded.
    ASSERT_EQ(stage_->Load("QUAY"), 1);
    ASSERT_TRUE(Settle());
  }
  void TearDown() override {
    BgModel::Destroy();
    WrdCharaTest::TearDown();
  }
  // The load machine's frames until it rests.
  bool Settle() {
    for (int i = 0; i < 32 && stage_->IsLoadFinished() == 0; ++i) stage_->Update();
    return stage_->IsLoadFinished() != 0;
  }
  BgModel* stage_ = nullptr;
};

TEST_F(WrdStagePointsTest, APlacedCharacterTakesThePointOfTheStageShown) {
  ASSERT_TRUE(stage_->SetPositionPoint(4, CharaPoint{{1.5f, 0.0f, -2.0f}, {0.0f, 90.0f, 0.0f}, 1}));
  const int32_t slot = Ready(q7test::kAsha, 5);
  Load("CHR 3d chrAsha 0 prmGate swCharaPosSet\nLOG\n");  // prmGate is point 4
  Run();
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(state_->chara_point[slot], 4);
  const CharaModel* model = ModelOf(slot);
  ASSERT_NE(model, nullptr);
  EXPECT_FLOAT_EQ(model->position[0], 1.5f);
  EXPECT_FLOAT_EQ(model->position[2], -2.0f);
  EXPECT_FLOAT_EQ(model->rotation[1], 90.0f);
  EXPECT_EQ(model->billboard_flag, 1);
}

TEST_F(WrdStagePointsTest, ThePointsGoWithTheStageAndAFullTableRefusesMore) {
  CharaPoint point{};
  ASSERT_TRUE(stage_->SetPositionPoint(7, CharaPoint{{1, 2, 3}, {0, 0, 0}, 0}));
  ASSERT_TRUE(stage_->SetPositionPoint(7, CharaPoint{{4, 5, 6}, {0, 0, 0}, 0}));  // replaced, not added
  EXPECT_EQ(stage_->GetPositionPointCount(), 1);
  ASSERT_TRUE(BgModel::LookupPositionPoint(7, &point));
  EXPECT_FLOAT_EQ(point.position[0], 4.0f);
  EXPECT_FALSE(BgModel::LookupPositionPoint(8, &point));
  ASSERT_EQ(stage_->Load("DOCKS"), 1);
  EXPECT_FALSE(BgModel::LookupPositionPoint(7, &point)) << "a new stage starts without the old one's points";
  for (int32_t key = 0; key < BgModel::kPositionPointCount; ++key) {
    ASSERT_TRUE(stage_->SetPositionPoint(key, point));
  }
  EXPECT_FALSE(stage_->SetPositionPoint(BgModel::kPositionPointCount, point));
  stage_->Unload();
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(BgModel::LookupPositionPoint(0, &point)) << "no stage, no points";
}

}  // namespace
