#pragma once
// A story run with the character pieces of the world: the character models,
// the program world and the cameras (the real objects), a stage whose
// position points 1-3 are known, and label tables that name five
// characters. Scripts run either one interpreter run at a time (Run) or as
// whole story frames (Frame: the world's update, then the story step).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "script/wrd_script_manager.h"
#include "script_vm/wrd_interpreter.h"
#include "support/wrd_fixture.h"
#include "world/characters/camera_manager.h"
#include "world/characters/chara_model_manager.h"
#include "world/prog_world/prog_world_manager.h"
#include "wrd_test_fixture.h"
#include "writers/dat_writer.h"

namespace q7test {

// Characters of the tests' table.
inline constexpr int32_t kHero = 0;     // "chrHero": its low animations are raised by 300
inline constexpr int32_t kRobot = 7;    // "chrRobot"
inline constexpr int32_t kMasker = 12;  // "chrMask": changes costume with its animation
inline constexpr int32_t kAsha = 3;     // "chrAsha"
inline constexpr int32_t kIdler = 36;   // "chrIdle": plays idle motions, takes a heading

class WrdCharaTest : public WrdManagerTest {
 public:
  using WrdManagerTest::manager_;
  void SetUp() override {
    WrdManagerTest::SetUp();
    charas_ = LabelTableImage("chrHero\tCHR\t0\nchrRobot\tCHR\t7\nchrMask\tCHR\t12\nchrAsha\tCHR\t3\nchrIdle\tCHR\t36\n");
    params_ = LabelTableImage(
        "prmGate\tPRM\t4\nprmTen\tPRM\t10\nprmByte\tPRM\t255\nANIME_DIR_RIGHT\tPRM\t5\nprmGateObjPos\tPRM\t4\n");
    specials_ = LabelTableImage("spwTalk\tSPW\t9\nspwFar\tSPW\t70\n");
    ASSERT_TRUE(manager_->BindLabelTable(kWrdLabelChara, charas_.data(), charas_.size()));
    ASSERT_TRUE(manager_->BindLabelTable(kWrdLabelParam, params_.data(), params_.size()));
    ASSERT_TRUE(manager_->BindLabelTable(kWrdLabelSpecialWork, specials_.data(), specials_.size()));
    CameraManager::Create();
    NewWorld();
    ASSERT_TRUE(manager_->BeginRun(1, 0));
    manager_->Story().step_started = 0;
    manager_->Loader().load_state = 2;
    std::memset(manager_->Loader().wrd_data_state, 5, sizeof(manager_->Loader().wrd_data_state));
    state_ = manager_->GetWorkingState();
    runtime_ = manager_->GetRuntimeState();
    interpreter_ = manager_->GetInterpreter();
    state_->SetWork(WrdScriptManager::kWorkMode, 1);
    state_->scene_kind = 1;
    state_->map_is_3d = 1;
  }
  void TearDown() override {
    CharaModelManager::SetBackgroundHeld(false);
    CharaModelManager::Destroy();
    ProgWorldManager::Destroy();
    CameraManager::Destroy();
    WrdManagerTest::TearDown();
  }

  // Fresh character models and program world; the field's points 1-3 at (10p, -5p).
  void NewWorld() {
    CharaModelManager::Destroy();
    ProgWorldManager::Destroy();
    models_ = CharaModelManager::Create();
    world_ = ProgWorldManager::Create();
    models_->SetPointLookup(&StagePoint);
    for (int32_t p = 1; p <= 3; ++p) world_->SetPositionPoint(p, 10.0f * p, -5.0f * p);
  }

  // Points 1-3 of the stage: (p, 0, -p), turned 30p degrees; point 3 says billboard.
  static bool StagePoint(int32_t point, CharaPoint* out) {
    if (point < 1 || point > 3) return false;
    const float p = static_cast<float>(point);
    *out = CharaPoint{{p, 0.0f, -p}, {0.0f, 30.0f * p, 0.0f}, point == 3 ? 1 : 0};
    return true;
  }

  // Binds the script as "chap0/test_top" at depth 0, counter at its start.
  void Load(const std::string& text) {
    image_ = AssembleWrd(text.c_str());
    std::string reason;
    ASSERT_TRUE(manager_->BindDepth(0, image_.data(), image_.size(), nullptr, 0, &reason)) << reason;
    std::strcpy(state_->script_package[0], "wrd_script/chap0.KTC");
    std::strcpy(state_->script_file[0], "test_top.wrd");
    state_->depth = 0;
    state_->pc[0] = 0;
    interpreter_->Reset();
  }
  // One interpreter run of depth 0.
  uint16_t Run() {
    interpreter_->SetScript(manager_->GetReader(0));
    return WrdExecute(interpreter_, manager_->GetReader(0)->GetCode(), &state_->pc[0]);
  }
  std::string Error() const { return interpreter_->HasError() ? interpreter_->GetError().text : ""; }
  // One story frame: the world, then the story step.
  int32_t Frame() {
    models_->Update();
    world_->Update();
    return manager_->Step();
  }
  // One frame of the slots alone (with the world's update after it).
  int32_t SlotFrame() {
    const int32_t result = manager_->UpdateCharaSlots();
    models_->Update();
    world_->Update();
    return result;
  }
  // The character in a free slot, shown and ready (state 7) at point 1.
  int32_t Ready(int32_t chara, int32_t anim) {
    const int32_t slot = manager_->FindCharaSlot(chara);
    EXPECT_GE(slot, 0);
    state_->chara_id[slot] = chara;
    state_->chara_anim[slot][0] = anim;
    state_->chara_point[slot] = 1;
    state_->chara_placed[slot] = 1;
    state_->chara_visible[slot] = 1;
    for (int i = 0; i < 8 && runtime_->chara_slot_state[slot] != 7; ++i) SlotFrame();
    EXPECT_EQ(runtime_->chara_slot_state[slot], 7);
    return slot;
  }
  CharaModel* ModelOf(int32_t slot) { return models_->GetCharaModel(runtime_->chara_model[slot][1]); }
  int32_t SlotState(int32_t slot) const { return runtime_->chara_slot_state[slot]; }

  std::vector<uint8_t> charas_, params_, specials_, image_;
  CharaModelManager* models_ = nullptr;
  ProgWorldManager* world_ = nullptr;
  WrdScriptState* state_ = nullptr;
  WrdRuntimeState* runtime_ = nullptr;
  WrdInterpreter* interpreter_ = nullptr;
};

}  // namespace q7test
