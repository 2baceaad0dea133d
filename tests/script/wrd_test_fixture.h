#pragma once
// A save image with its two script-state records fresh from a reset, and the
// script manager (no resident data: its label tables start empty).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "postprocess/fade_screen_manager.h"
#include "save/save_data.h"
#include "script/wrd_script_manager.h"
#include "shell/language_selection.h"
#include "writers/dat_writer.h"

namespace q7test {

// A label table's image from its rows ("label<TAB>kind text<TAB>number" a line).
inline std::vector<uint8_t> LabelTableImage(const char* rows) {
  std::vector<uint8_t> image;
  std::string error;
  EXPECT_TRUE(DatBuildFromText(std::string("ラベル:LABEL\t種類:ASCII\tNo:u16\n") + rows, &image, &error)) << error;
  return image;
}

class WrdManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fade screen outlives every test (a static object): a fade an earlier
    // test left running would hold this test's story commands.
    FadeScreenManager::GetInstance()->Reset();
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

  // Binds a label table of the rows as table `kind`; its image lives as long as the test.
  void BindLabels(int32_t kind, const char* rows) {
    labels_.push_back(LabelTableImage(rows));
    ASSERT_FALSE(labels_.back().empty());
    ASSERT_TRUE(manager_->BindLabelTable(kind, labels_.back().data(), labels_.back().size()));
  }

  WrdScriptManager* manager_ = nullptr;
  std::vector<std::vector<uint8_t>> labels_;
};

}  // namespace q7test
