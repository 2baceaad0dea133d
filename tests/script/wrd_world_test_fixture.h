#pragma once
// The world's story commands on a temporary run: label tables for their
// names, a small assembled script bound at depth 0, the world's managers
// fresh for every test, and the story step's runs of the interpreter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_vm/wrd_interpreter.h"
#include "support/wrd_fixture.h"
#include "world/objects/area_point.h"
#include "world/stage/bg_model.h"
#include "world/characters/camera_manager.h"
#include "world/characters/chara_model_manager.h"
#include "world/stage/lens_flare_manager.h"
#include "world/objects/obj_model.h"
#include "world/prog_world/prog_world_manager.h"
#include "trial/saiban_manager.h"
#include "world/exploration/tansaku_manager.h"
#include "wrd_test_fixture.h"
#include "writers/dat_writer.h"

namespace q7test {

// The world's managers gone, as a test that made them leaves the process.
inline void DestroyWorldManagers() {
  BgModel::Destroy();
  ObjModelManager::Destroy();
  AreaPointManager::Destroy();
  ProgWorldManager::Destroy();
  CharaModelManager::Destroy();
  TansakuManager::Destroy();
  SaibanManager::Destroy();
  LensFlareManager::Destroy();
  CameraManager::Destroy();
}

// Ten lens flares with ids 0-9, as a stage with that many records sets them
// up (enabled; no package, so they stay loading): what the story's switches
// act on.
inline void StageLensFlares() {
  std::vector<LensFlareStageRecord> records;
  for (int32_t id = 0; id < LensFlareManager::kFlareCount; ++id) {
    LensFlareStageRecord r;
    r.id = id;
    r.number = id;
    records.push_back(r);
  }
  LensFlareManager::GetInstance()->SetupFromStage(records);
  LensFlareManager::GetInstance()->Update();
}

// Public, for the tables of cases whose set-up functions reach into it.
class WrdWorldTest : public WrdManagerTest {
 public:
  using WrdManagerTest::manager_;

  void SetUp() override {
    WrdManagerTest::SetUp();
    Bind(kWrdLabelBg, "bgHall\tBG\t3\nbgSky\tBG\t1000\nbgSea\tBG\t7\n");
    Bind(kWrdLabelBgm,
         "bgmField\tBGM\t5\nbgmFieldNight\tBGM\t84\nbgmHarbour\tBGM\t12\nbgmLongNameOverTheLimit\tBGM\t13\n");
    Bind(kWrdLabelCamera, "CameraMain\tCAM\t0\nCameraSide\tCAM\t2\n");
    Bind(kWrdLabelFlash, "flHall\tFLS\t21\n");
    Bind(kWrdLabelMap,
         "HARBOUR\tMAP\t10\nDORM\tMAP\t11\nCOURT\tMAP\t300\nCOURT_B\tMAP\t301\nstartGate\tPOS\t4\n"
         "mapStartDebug\tPOS\t9\n");
    Bind(kWrdLabelMode, "KineLeft\tKNM\t0\nKineRight\tKNM\t2\n");
    Bind(kWrdLabelParam,
         "obj7\tPRM\t7\nobj99\tPRM\t99\nobj100\tPRM\t100\nmp3\tPRM\t3\nmp20\tPRM\t20\ncol4\tPRM\t4\n"
         "col10\tPRM\t10\narea2\tPRM\t2\nObjPos5\tPRM\t5\nshake40\tPRM\t40\nlast30\tPRM\t30\n"
         "stone12\tPRM\t12\nstone25\tPRM\t25\nrowWave\tPRM\t6\nbit40\tPRM\t40\n");
    Bind(kWrdLabelSe, "seDoor\tSE\t31\nseRain\tSE\t32\nseWind\tSE\t33\n");
    Bind(kWrdLabelSoundParam,
         "vol100\tSND\t100\nvol50\tSND\t50\nvol0\tSND\t0\nfade30\tSND\t30\n"
         "VoiLeftVolDefault\tSND\t90\nVoiRightVolLow\tSND\t40\nVoiCenter\tSND\t80\n");
    manager_->BeginTemporaryRun();
    state_ = manager_->GetWorkingState();
    interpreter_ = manager_->GetInterpreter();
    CameraManager::Create();
    ProgWorldManager::Create();
    SaibanManager::Create();
    StageLensFlares();
  }
  void TearDown() override {
    CharaModelManager::SetBackgroundHeld(false);
    DestroyWorldManagers();
    WrdManagerTest::TearDown();
  }

  void Bind(int32_t kind, const char* rows) { BindLabels(kind, rows); }
  void Load(const std::string& text) {
    image_ = AssembleWrd(text.c_str());
    std::string reason;
    ASSERT_TRUE(manager_->BindDepth(0, image_.data(), image_.size(), nullptr, 0, &reason)) << reason;
    state_->depth = 0;
    state_->pc[0] = 0;
    interpreter_->Reset();
  }
  uint16_t& Pc() { return state_->pc[0]; }
  uint32_t CodeLength() const { return manager_->GetReader(0)->GetCodeLength(); }
  // One run of depth 0, as the story step does it (the wait counter is the step's, not the run's).
  void Run() {
    interpreter_->SetScript(manager_->GetReader(0));
    WrdExecute(interpreter_, manager_->GetReader(0)->GetCode(), &Pc());
  }
  // Runs until the code's end, an error or `max` runs; the count of runs.
  int RunToEnd(int max = 50) {
    int runs = 0;
    while (runs < max && Pc() < CodeLength() && !interpreter_->HasError()) {
      Run();
      ++runs;
    }
    return runs;
  }
  std::string Error() const { return interpreter_->HasError() ? interpreter_->GetError().text : ""; }

  std::vector<uint8_t> image_;
  WrdScriptState* state_ = nullptr;
  WrdInterpreter* interpreter_ = nullptr;
};

}  // namespace q7test
