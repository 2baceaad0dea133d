#pragma once
// The message and choice commands' tests: a story run of save-image record 0
// (or 1) with the label tables the scripts name, a script with its text table
// bound at depth 0, a scene of a kind (its screens made by ApplyMode), the
// pad the screens read, and the speakers' PersonTable rows for the backlog.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "adventure/adv_ui_manager.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "save/save_table_fixture.h"
#include "script_vm/wrd_interpreter.h"
#include "support/wrd_fixture.h"
#include "tables/character_tables.h"
#include "wrd_test_fixture.h"
#include "writers/dat_writer.h"
#include "writers/stx_writer.h"

namespace q7test {

class WrdStoryLinesTest : public WrdManagerTest, public ResidentRows {
 protected:
  static constexpr uint32_t kDecide = 0x20;
  static constexpr uint32_t kDown = 0x2;

  void SetUp() override {
    resident_ = GameResidentManager::Create();
    ASSERT_NE(resident_, nullptr);
    WrdManagerTest::SetUp();
    Load(PersonTable::Get(resident_), 1, {{"char000", 0}, {"char012", 12}, {"char015", 15}, {"char026", 26}});
    BindLabels(kWrdLabelChara,
               "Talvi\tCHR\t0\nVeska\tCHR\t15\nFerryman\tCHR\t35\nClerk\tCHR\t104\nNobody\tCHR\t998\nHidden\tCHR\t997\n"
               "Seven\tCHR\t7\n");
    BindLabels(kWrdLabelParam, "winA\tPRM\t1\nwinB\tPRM\t2\nwinC\tPRM\t3\nwinNone\tPRM\t0\nChoiceCrossOut\tPRM\t0\n");
    BindLabels(kWrdLabelMode, "modChoice\tMOD\t1\nmodTansaku\tMOD\t2\nmodTimeLimit\tMOD\t67\nmodKinema\tMOD\t3\n");
    BindLabels(kWrdLabelMap, "HARBOUR\tMAP\t1\nDORM\tMAP\t2\n");
    input_ = PadInputManager::Create();
    input_->SetPad(&pad_);
    Begin(0, 1);
  }
  void TearDown() override {
    PadInputManager::Destroy();
    WrdManagerTest::TearDown();
    GameResidentManager::Destroy();
  }

  // A run of record 0 or 1 (2: a temporary run) in a scene of the kind (0: none).
  void Begin(int32_t record, int32_t kind) {
    if (record == 2) {
      manager_->BeginTemporaryRun();
    } else {
      ASSERT_TRUE(manager_->BeginRun(1, record));
    }
    state_ = manager_->GetWorkingState();
    interpreter_ = manager_->GetInterpreter();
    interpreter_->Reset();
    manager_->DeleteAdvUi();
    manager_->DeleteTrialScene();
    state_->SetWork(WrdScriptManager::kWorkMode, static_cast<int16_t>(kind));
    manager_->ApplyMode();
  }

  // The script and its texts ("n<TAB>text" lines) at depth 0, from position 0.
  void Load(const std::string& script, const std::string& texts = "") {
    image_ = AssembleWrd(script.c_str());
    std::vector<StxEntry> entries;
    std::string error;
    ASSERT_TRUE(StxParseText(texts, &entries, &error)) << error;
    ASSERT_TRUE(StxWrite(entries, StxWriterOptions{}, &text_image_, &error)) << error;
    ASSERT_TRUE(manager_->BindDepth(0, image_.data(), image_.size(), text_image_.data(), text_image_.size(), &error))
        << error;
    std::snprintf(state_->script_file[0], kWrdNameSize, "%s", script_name_.c_str());
    state_->depth = 0;
    state_->pc[0] = 0;
  }
  using ResidentRows::Load;

  uint16_t& Pc() { return state_->pc[0]; }
  // One interpreter run of depth 0, as the story step does it (unless held).
  uint16_t Run() {
    interpreter_->SetScript(manager_->GetReader(0));
    return WrdExecute(interpreter_, manager_->GetReader(0)->GetCode(), &Pc());
  }
  // One frame of the scene's screens with these pad buttons pressed.
  void Frame(uint32_t pressed = 0) {
    pad_.SetButtons(pressed, pressed);
    manager_->UpdateScene();
    pad_.SetButtons(0, 0);
  }
  std::string Error() const { return interpreter_->HasError() ? interpreter_->GetError().text : ""; }

  WrdScriptState* state_ = nullptr;
  WrdInterpreter* interpreter_ = nullptr;
  PadInputManager* input_ = nullptr;
  KtPad pad_{0};
  std::string script_name_ = "prologue_top.wrd";
  Bytes image_;
  std::vector<uint8_t> text_image_;
};

}  // namespace q7test
