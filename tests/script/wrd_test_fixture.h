#pragma once
// A save image with its two script-state records fresh from a reset, and the
// script manager (no resident data: its label tables start empty).
#include <gtest/gtest.h>

#include <cstring>

#include "script/wrd_script_manager.h"
#include "shell/language_selection.h"
#include "shell/save_data.h"

namespace q7test {

class WrdManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(CreateSaveData(), nullptr);
    for (int32_t n = 0; n < 2; ++n) {
      uint8_t* record = SaveData::GetScriptState(n);
      std::memset(record, 0, SaveImage::kScriptStateSize);
      SaveData::InitScriptState(record, 0);
      std::memcpy(record, &n, sizeof(n));  // the state number
    }
    manager_ = WrdScriptManager::Create();
    ASSERT_NE(manager_, nullptr);
    manager_->SetTextLanguage(kTextLanguageUs);
  }
  void TearDown() override {
    WrdScriptManager::Destroy();
    SaveData::Destroy();
  }

  // The save image's record n as a struct (a copy).
  static WrdScriptState Record(int32_t n) {
    WrdScriptState state;
    WrdLoadState(SaveData::GetScriptState(n), &state);
    return state;
  }

  WrdScriptManager* manager_ = nullptr;
};

}  // namespace q7test
