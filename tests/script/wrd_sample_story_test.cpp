// The sample game's story data (build/<preset>/data/WIN) through the game's
// own path: the archives bound as the game binds them (English), the resident
// data loaded, the script manager's label tables bound from it, and the
// prologue loaded by script loading from its script and text packages, with
// the five story data packages.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "adventure/adv_ui_manager.h"
#include "files/file_server.h"
#include "files/file_system_glue.h"
#include "files/package_manager.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "save/backlog.h"
#include "save/save_data.h"
#include "save/save_progress.h"
#include "script/wrd_script_manager.h"
#include "shell/language_selection.h"
#include "shell/partition_table_file.h"
#include "support/file_server_fixture.h"
#include "support/job_server_fixture.h"
#include "tables/game_resident_manager.h"
#include "tables/resident_services.h"
#include "world/stage/bg_model.h"
#include "world/characters/chara_model_manager.h"

namespace {

class WrdSampleStory : public testing::Test {
 protected:
  void SetUp() override {
    EnsureTestJobServer();
    char error[512] = {};
    ASSERT_TRUE(LoadPartitionTable(Q7_SAMPLE_DATA_DIR, &table_, error, sizeof error)) << error;
    count_ = MakeGamePartitions(table_.records, table_.count, "english", partitions_);
    ASSERT_EQ(count_, 3);
    KtFileServerSettings settings;
    settings.host_root = Q7_SAMPLE_DATA_DIR;
    settings.partitions = partitions_;
    settings.partition_count = count_;
    server_ = new KtFileServer(settings);
    WaitPartitions(-1);

    SetResidentTextLanguageIndex(kResidentLanguageEnglish);
    resident_ = GameResidentManager::Create();
    ASSERT_NE(resident_, nullptr);
    packages_ = PackageManager::GetInstance();
    resident_->RequestResidentPackages();
    ASSERT_TRUE(Frames([&] { return resident_->IsResidentLoaded() || resident_->IsResidentFailed(); }));
    ASSERT_TRUE(resident_->IsResidentLoaded()) << resident_->GetFailedPackageName();

    ASSERT_NE(CreateSaveData(), nullptr);
    SaveData::InitNewGame();
    manager_ = WrdScriptManager::Create();  // binds the label tables from the resident data
    ASSERT_NE(manager_, nullptr);
    manager_->SetTextLanguage(kTextLanguageUs);
    ASSERT_TRUE(manager_->BeginRun(1, 0));
  }

  void TearDown() override {
    if (manager_ != nullptr) manager_->UnloadScripts();
    WrdScriptManager::Destroy();
    SaveData::Destroy();
    GameResidentManager::Destroy();
    if (packages_ != nullptr) {
      for (int32_t i = 0; packages_->GetRecordName(i) != nullptr; ++i) packages_->Release(packages_->GetRecordName(i));
      EXPECT_TRUE(Frames([&] { return packages_->GetRecordCount() == 0; }));
    }
    delete server_;
    ResetResidentServices();
  }

  bool Frames(const std::function<bool()>& done) {
    return q7test::FramesUntil(done, [&] {
      if (GameResidentManager* resident = GameResidentManager::GetInstance()) resident->Update();
      packages_->Update();
      for (int32_t i = 0; i < 4; ++i) UpdateFileServer();
    });
  }

  PartitionTableFile table_;
  PartitionDescriptor partitions_[kPartitionArchiveCount];
  int32_t count_ = 0;
  KtFileServer* server_ = nullptr;
  GameResidentManager* resident_ = nullptr;
  PackageManager* packages_ = nullptr;
  WrdScriptManager* manager_ = nullptr;
};

std::string Utf8(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != u'\0'; ++text) out += static_cast<char>(*text < 0x80 ? *text : '?');
  return out;
}

TEST_F(WrdSampleStory, ThePrologueLoadsWithItsTextsAndTheStoryData) {
  ASSERT_TRUE(manager_->CallScript("chap0/prologue_top", "lab_Top", 0));
  bool ready = false;
  ASSERT_TRUE(Frames([&] {
    const int32_t result = manager_->UpdateLoad();
    bool data = true;
    for (uint8_t state : manager_->Loader().wrd_data_state) data = data && state == 5;
    ready = result == 0 && data;
    return ready || result == WrdScriptManager::kLoadFailed;
  }));
  ASSERT_TRUE(ready) << manager_->GetLoadError();
  EXPECT_STREQ(manager_->GetScriptPackageName(0), "wrd_script/006/chap0.KTC");
  EXPECT_STREQ(manager_->GetTextPackageName(0), "wrd_script/006/chap0_text_US.KTC");
  const WrdScriptFile* reader = manager_->GetReader(0);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(manager_->GetWorkingState()->pc[0], 0);
  EXPECT_EQ(Utf8(manager_->GetScriptText(1)).rfind("The ferry bumps", 0), 0u) << Utf8(manager_->GetScriptText(1));
  EXPECT_NE(manager_->GetScriptText(6), nullptr);

  // Every flag and work-variable name of the script stands in its table.
  int32_t flags = 0;
  int32_t works = 0;
  for (uint16_t i = 0; i < reader->GetParamCount(); ++i) {
    const char* name = reader->GetParamName(i);
    if (std::strncmp(name, "flg", 3) == 0) {
      EXPECT_TRUE(manager_->LookupName(kWrdLabelFlag, name).has_value()) << name;
      ++flags;
    } else if (std::strncmp(name, "wk", 2) == 0) {
      const auto work = manager_->LookupName(kWrdLabelWork, name);
      ASSERT_TRUE(work.has_value()) << name;
      EXPECT_STREQ(work->kind, "WAK") << name;
      ++works;
    }
  }
  EXPECT_EQ(flags, 3);  // flgPrologueSeen, flgPrologueDone, flgVisualiser
  EXPECT_EQ(works, 4);  // wkMode, wkPrologueStep, wkWAIT, wkHero
  ASSERT_TRUE(manager_->LookupName(kWrdLabelCommand, "on").has_value());
  EXPECT_EQ(manager_->LookupName(kWrdLabelCommand, "on")->number, 1);
  EXPECT_EQ(manager_->LookupName(kWrdLabelCommand, "off")->number, 0);
  ASSERT_TRUE(manager_->LookupName(kWrdLabelWork, "wkMode").has_value());
  EXPECT_EQ(manager_->LookupName(kWrdLabelWork, "wkMode")->number, WrdScriptManager::kWorkMode);

  // The sub-script of the same group: no load, the reader in the same frame.
  ASSERT_TRUE(manager_->CallScript("chap0/prologue_sub", "lab_Top", 1));
  ASSERT_EQ(manager_->UpdateLoad(), 0) << manager_->GetLoadError();
  ASSERT_NE(manager_->GetReader(1), nullptr);
  EXPECT_EQ(Utf8(manager_->GetScriptText(1)).rfind("Somewhere behind the office", 0), 0u);

  // The story data.
  int32_t count = 0;
  EXPECT_NE(manager_->GetMapJumpTable(&count), nullptr);
  EXPECT_EQ(count, 3);
  EXPECT_NE(manager_->GetMascotAnim(1), nullptr);
  EXPECT_NE(manager_->GetCharaEffectTable(&count), nullptr);
  EXPECT_EQ(count, 2);
  for (int32_t which = 0; which < 3; ++which) {
    EXPECT_NE(manager_->GetMapPointTable(which, &count), nullptr) << which;
  }
  ASSERT_TRUE(manager_->LoadMapText("HARBOUR"));
  EXPECT_EQ(Utf8(manager_->GetMapText(0)), "Bollard");
  ASSERT_TRUE(manager_->LoadMapText("DORM"));
  EXPECT_EQ(Utf8(manager_->GetMapText(1)), "Laundry room door");
}

// The prologue played through the story step with the pad: every button wait
// answered with decide, and Veska's timed question and the choice after it
// answered (or left to run out) by moving the cursor and deciding. Each way
// runs the whole scene (stage, kinema, cut-in, map change, save point, fades,
// movie) to the story's end with the prologue's flags, and the backlog holds
// the lines of that way in order, with the speakers' labels.
TEST_F(WrdSampleStory, EachWayThroughThePrologueChoicesReachesItsEnd) {
  struct Way {
    const char* name;
    std::vector<int> downs;  // cursor moves before decide at each choice window; -1 lets it run out
    size_t lines;             // the lines of the way between line 8 and line 4
    const char* last_line;    // the way's last line
    const char* last_speaker;
  };
  const Way ways[] = {
      {"follow, to the office", {0, 0}, 3, "The office door is unlocked.", "char000"},
      {"follow, to the tide clock", {0, 1}, 3, "Behind the tide clock hangs a lantern", "char000"},
      {"stay by the ferry", {1}, 2, "We wait by the ferry.", "char000"},
      {"the question runs out", {-1}, 2, "Too slow.", "char015"},
  };
  PadInputManager* input = PadInputManager::Create();
  KtPad pad(0);
  input->SetPad(&pad);
  // The characters the scene puts on its stages; the same models for every
  // way, as in a game that starts the story again.
  CharaModelManager* models = CharaModelManager::Create();
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ClearBacklog(0);
    ASSERT_TRUE(manager_->BeginRun(1, 0));
    manager_->Story().step_started = 0;
    ASSERT_TRUE(manager_->CallScript("chap0/prologue_top", "lab_Top", 0));
    size_t choice = 0;
    int moves = 0;
    int frame = 0;
    bool ended = false;
    ASSERT_TRUE(Frames([&] {
      ++frame;
      uint32_t press = 0;
      const AdvUiManager* ui = manager_->GetAdvUi();
      if (ui != nullptr && ui->GetChoiceWindow().GetState() == AdvChoiceWindow::kStateChoosing && frame % 2 == 0 &&
          choice < way.downs.size()) {
        if (way.downs[choice] >= 0 && moves < way.downs[choice]) {
          press = 0x2;  // down
          ++moves;
        } else if (way.downs[choice] >= 0) {
          press = 0x20;  // decide
          ++choice;
          moves = 0;
        }
      } else if (manager_->IsMessageWaiting() != 0 && frame % 2 == 0) {
        press = 0x20;
      }
      pad.SetButtons(press, press);
      models->Update();
      // The world's frame steps the stage's load.
      if (BgModel* stage = BgModel::Peek()) stage->Update();
      ended = manager_->Step() == 0;
      return ended;
    }));
    ASSERT_TRUE(ended);
    WrdScriptState* state = manager_->GetWorkingState();
    EXPECT_TRUE(state->GetFlag(300));
    EXPECT_TRUE(state->GetFlag(301));
    EXPECT_EQ(state->GetWork(60), 4);
    // The scene ends in the dormitory, to the quay's music, past its save
    // point, with the kinema off and the gull's cut-in gone.
    EXPECT_EQ(state->map_id, 1);
    EXPECT_EQ(state->bgm_id, 2);
    EXPECT_STREQ(state->bgm_cue, "Q7_BGM_002");
    EXPECT_STREQ(SaveProgress::GetSavePointLabel(), "PrologueQuay");
    EXPECT_FALSE(state->GetFlag(6));
    EXPECT_EQ(state->cutin_id[0], -1);
    EXPECT_EQ(state->cutin_id[1], -1);
    // The backlog: lines 1, 3, 7 and 8, the kinema's 19 and 20, the way, the
    // truth bullet's 24, the dormitory's 21-23, 4, the sub-script's 1 and its
    // message scene's 2, 5, 6.
    std::vector<std::string> got;
    char16_t buffer[256];
    for (int32_t n = 0; n < GetBacklogCount(0); ++n) {
      GetBacklogText(0, buffer, 256, n);
      got.push_back(Utf8(buffer));
    }
    ASSERT_EQ(got.size(), 6u + way.lines + 9u);
    EXPECT_EQ(got[0].rfind("The ferry bumps", 0), 0u) << got[0];
    EXPECT_EQ(got[2], "The lanterns went out before the tide came in.");
    EXPECT_STREQ(GetBacklogSpeakerLabel(0, 2), "char015") << "Veska";
    EXPECT_STREQ(GetBacklogSpeakerLabel(0, 3), "char000") << "Talvi";
    EXPECT_EQ(got[4].rfind("Talvi, this is the newcomer.", 0), 0u) << got[4];
    EXPECT_STREQ(GetBacklogSpeakerLabel(0, 4), "char015");
    EXPECT_STREQ(GetBacklogSpeakerLabel(0, 5), "char000");
    EXPECT_EQ(got[5 + way.lines].rfind(way.last_line, 0), 0u) << got[5 + way.lines];
    EXPECT_STREQ(GetBacklogSpeakerLabel(0, static_cast<int32_t>(5 + way.lines)), way.last_speaker);
    EXPECT_EQ(got[6 + way.lines].rfind("The broken lantern goes into the handbook", 0), 0u) << got[6 + way.lines];
    EXPECT_EQ(got[7 + way.lines].rfind("Up the stairs, the dormitory corridor", 0), 0u) << got[7 + way.lines];
    EXPECT_EQ(got.back(), "End of the prologue.");
    manager_->UnloadScripts();
  }
  CharaModelManager::Destroy();
  BgModel::Destroy();
  PadInputManager::Destroy();
}

}  // namespace
