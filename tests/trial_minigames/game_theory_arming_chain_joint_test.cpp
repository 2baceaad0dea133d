// Chapter 6's chains end at a joint of the opponent as the stage draws him:
// the chain world finds the joint of the stage's character of the slot's
// character id at its world position in the pose last stepped (moved and
// turned with him); a missing joint, another slot or a forgotten battle find
// none (the chain then ends at the anchor). The sample game's chain and
// joint-effect tables name joints that the sample opponent's model has.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/package_index.h"
#include "kernel/heap.h"
#include "platform/thread.h"
#include "resource/model_data.h"
#include "resource/resource_install.h"
#include "support/loaded_packages.h"
#include "support/package_fixture.h"
#include "theory_arming_fixture.h"
#include "trial_minigames/game_theory_arming_chain_world.h"
#include "trial_minigames/game_theory_arming_court_battle.h"
#include "trial_minigames/theory_arming_enemy_ep6.h"
#include "trial_minigames/theory_arming_param.h"
#include "world/stage/bg_model.h"
#include "world/characters/camera_manager.h"
#include "world/characters/chara_model.h"
#include "world/characters/chara_model_manager.h"
#include "writers/dat_writer.h"
#include "writers/ktc_writer.h"
#include "writers/model_description.h"

namespace {

using q7test::KtcFile;

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The column `name` of every data row of a table in text form (header first, '#' comments).
std::vector<std::string> Column(const std::string& text, const std::string& name) {
  std::vector<std::string> values;
  std::istringstream lines(text);
  std::string line;
  int index = -1;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::istringstream split(line);
    for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
    if (index < 0) {
      for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].rfind(name + ":", 0) == 0) index = int(i);
      }
      if (index < 0) return values;
      continue;
    }
    if (size_t(index) < cells.size()) values.push_back(cells[size_t(index)]);
  }
  return values;
}

class ChainJointTest : public testing::Test {
 protected:
  // No job server: the stage's jobs run at once, and the binary's later
  // tests need the process without one (process_state_test.cpp).
  void SetUp() override {
    KtResourceInstall();
    models_ = CharaModelManager::Create();
    stage_ = BgModel::GetInstance();
  }
  void TearDown() override {
    GameTheoryArmingChainWorld::Get().Forget();
    BgModel::Destroy();  // before the packages its characters' models use
    CharaModelManager::Destroy();
    packages_.Release();
    KtResourceUninstall();
  }

  PackageIndex* LoadCharacter(const std::string& description) {
    KtcNode root;
    root.directory = true;
    q7test::LoadedPackages::AddModel(&root, "model", description);
    return packages_.Load(root, "model/chara/stand_007_000.KTC");
  }

  // Ordell of the sample game on the stage, character 7, at `at` turned by `yaw`.
  bool AddOrdell(const float (&at)[3], float yaw) {
    PackageIndex* package = LoadCharacter(ReadText(std::string(Q7_CONTENT_DIR) + "/models/chara/ordell.desc"));
    if (package == nullptr) return false;
    BgModelPlace::CharaPoint point;
    point.id = 7;
    for (int i = 0; i < 3; ++i) point.position[i] = at[i];
    point.yaw = yaw;
    return stage_->AddStageCharacter(*package, point);
  }

  // One logic frame and one window frame (the stage poses its characters).
  void Frame() {
    stage_->Update();
    stage_->GetStageModel().Step();
  }

  CharaModelManager* models_ = nullptr;
  BgModel* stage_ = nullptr;
  q7test::LoadedPackages packages_;
};

TEST_F(ChainJointTest, TheSampleTablesNameJointsOfTheSampleOpponent) {
  const std::string params = std::string(Q7_CONTENT_DIR) + "/minigame/theory_arming/theory_arming_param/";
  std::vector<std::string> joints = Column(ReadText(params + "theory_chain_ep6.tsv"), "キャラ側のジョイント名");
  ASSERT_FALSE(joints.empty());
  for (const std::string& j : Column(ReadText(params + "theory_enemy_effect_ep6.tsv"), "キャラのジョイント名"))
    joints.push_back(j);
  const float at[3] = {0.0f, 0.0f, 0.0f};
  ASSERT_TRUE(AddOrdell(at, 0.0f));
  Frame();
  for (const std::string& joint : joints) {
    float out[3];
    EXPECT_TRUE(stage_->GetStageModel().GetCharacterJointPosition(7, joint.c_str(), out)) << joint;
  }
}

TEST_F(ChainJointTest, TheChainEndsAtTheJointWhereverTheOpponentStands) {
  const float at[3] = {0.0f, 0.0f, 0.0f};
  ASSERT_TRUE(AddOrdell(at, 0.0f));
  const int32_t slot = models_->LoadModel(7, 0, -1);
  ASSERT_GE(slot, 0);
  CharaModel* opponent = models_->GetCharaModel(slot);
  GameTheoryArmingChainWorld& world = GameTheoryArmingChainWorld::Get();
  GameTheoryArmingCourt court;
  float position[3], joint[3];

  // Before the logic thread has read the slot's position, no joint is known.
  Frame();
  EXPECT_FALSE(world.GetJointPosition(slot, "CHEST", joint));

  // ordell.desc: CHEST at (0, 1.38, 0), ARM_L at (0.24, 1.48, 0) in the
  // model; the idle loop turns the chest by 3 degrees at most, which moves
  // the arm by less than a centimetre.
  struct Pose {
    const char* what;
    float x, z, yaw;
    const char* joint;
    float expected[3];
  };
  const Pose poses[] = {
      {"where he stands at first", 0.0f, 0.0f, 0.0f, "CHEST", {0.0f, 1.38f, 0.0f}},
      {"moved by the battle", 1.5f, -2.0f, 0.0f, "CHEST", {1.5f, 1.38f, -2.0f}},
      {"turned a quarter: the left arm swings to -z", 1.5f, -2.0f, 90.0f, "ARM_L", {1.5f, 1.48f, -2.24f}},
  };
  for (const Pose& p : poses) {
    SCOPED_TRACE(p.what);
    opponent->position[0] = p.x;
    opponent->position[2] = p.z;
    opponent->rotation[1] = p.yaw;
    Frame();  // the stage's character follows the slot's model
    Frame();
    ASSERT_TRUE(world.GetModelPosition(slot, position));  // logic thread: notes the slot's character
    ASSERT_TRUE(world.GetJointPosition(slot, p.joint, joint));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(joint[i], p.expected[i], 0.01f) << i;
    // The battle's joint effect reads the same joint through the courtroom.
    float effect[3];
    ASSERT_TRUE(court.GetJointPosition(slot, p.joint, effect));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(effect[i], joint[i], 1e-6f) << i;
    // The chain's strip at full progress ends there: the middle of its
    // joint end (corners 0 and 1, relative to the target) is the joint.
    TheoryArmingChainVertex strip[4];
    const float target[3] = {-3.6f, 3.2f, 0.4f};
    const float camera[3] = {0.0f, 1.4f, -4.2f};
    const int32_t pattern[2] = {0, 0};
    TheoryArmingChainCommon common;
    common.thickness = 0.2f;
    BuildTheoryArmingChainStrip(target, joint, 1.0f, camera, common, pattern, strip);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(target[i] + (strip[0].position[i] + strip[1].position[i]) / 2.0f, joint[i], 1e-4f) << i;
  }

  // A joint the model lacks, another slot, and the battle's end find none.
  EXPECT_FALSE(world.GetJointPosition(slot, "joint_chest", joint));
  EXPECT_FALSE(world.GetJointPosition(slot, "", joint));
  EXPECT_FALSE(world.GetJointPosition(slot + 1, "CHEST", joint));
  EXPECT_FALSE(court.GetJointPosition(slot + 1, "CHEST", joint));
  world.Forget();
  EXPECT_FALSE(world.GetJointPosition(slot, "CHEST", joint));
}

// The stage's setting rows and the battle's move rows are both in stage
// centimetres with x mirrored, but only the setting rows' turn is mirrored:
// the battle writes "角度Y" into the model as it stands (the reading the
// game's own move tables are made for). A character point at stage yaw 30
// and a move row with "角度Y" -30 at the same place stand him alike.
TEST_F(ChainJointTest, TheBattlesYawAndTheStagesMirroredYawTurnHimAlike) {
  std::vector<uint8_t> image;
  std::string error;
  ASSERT_TRUE(DatBuildFromText(
      "種類:ASCII\tNo.:ASCII\tint1:s16\tfloat1:f32\tfloat2:f32\tfloat3:f32\tfloat4:f32\tfloat5:f32\tfloat6:f32\t"
      "float7:f32\tfloat8:f32\tascii:ASCII\n"
      "キャラ\tNo.7\t0\t150\t0\t200\t0\t1\t30\t0\t0\t-\n",
      &image, &error))
      << error;
  BgModelPlace settings;
  ASSERT_TRUE(settings.ReadTable(image.data(), image.size()));
  ASSERT_EQ(settings.GetCharaPoints().size(), 1u);
  const BgModelPlace::CharaPoint point = settings.GetCharaPoints()[0];
  EXPECT_FLOAT_EQ(point.position[0], -1.5f);
  EXPECT_FLOAT_EQ(point.yaw, -30.0f);
  ASSERT_TRUE(AddOrdell(point.position, point.yaw));
  const int32_t slot = models_->LoadModel(7, 0, -1);
  ASSERT_GE(slot, 0);
  Frame();
  Frame();
  float at_point[3];
  ASSERT_TRUE(stage_->GetStageModel().GetCharacterJointPosition(7, "ARM_L", at_point));
  // Turned: the arm (0.24 across in the model) is off the line x = -1.5.
  EXPECT_GT(std::fabs(at_point[2] - 2.0f), 0.1f);

  // The battle moves him away (turned the other way), then back by a row
  // that names the same place in the battle's reading.
  q7test::TheoryBattleHost host;
  host.texts["theory_move_pattern_ep6"] +=
      "MOVE001\t65535\t1.0\t1\t0\t0\t0\t0\t30\t0\t0\t0\t0\t1.4\t-4.2\t0\t0\t0\t72\n"
      "MOVE002\t65535\t1.0\t1\t150\t0\t200\t0\t-30\t0\t0\t0\t0\t1.4\t-4.2\t0\t0\t0\t72\n";
  TheoryArmingParam param{host};
  param.StartLoad();
  for (int32_t i = 0; i < 5 && !param.IsReady(); ++i) param.Update();
  ASSERT_TRUE(param.IsReady()) << param.GetError();
  CameraManager::Create();  // the moves set camera 0
  {
    GameTheoryArmingCourt court;
    TheoryArmingEnemyEp6 enemy{host, court};
    enemy.SetModelSlot(slot);
    enemy.Load();
    enemy.Place(param.GetMovePatternEp6Table());
    enemy.Show();
    float joint[3];
    for (int32_t move : {1, 2}) {
      SCOPED_TRACE(move);
      enemy.StartMove(param.GetMovePatternEp6Table(), move);
      for (int32_t i = 0; i < 3; ++i) {
        enemy.Update();
        Frame();
      }
      Frame();
      ASSERT_TRUE(stage_->GetStageModel().GetCharacterJointPosition(7, "ARM_L", joint));
      const float apart = std::hypot(joint[0] - at_point[0], joint[2] - at_point[2]);
      if (move == 1) {
        EXPECT_GT(apart, 1.0f) << "moved away";
      }
      if (move == 2) {
        EXPECT_LT(apart, 0.03f) << "where the point stood him, turned the same way";
      }
    }
    EXPECT_FLOAT_EQ(models_->GetCharaModel(slot)->rotation[1], -30.0f) << "the row's angle as it stands";
  }
  CameraManager::Destroy();
}

}  // namespace
