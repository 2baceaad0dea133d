// The sound checkers on the sample game's data (build/<preset>/data/WIN): the
// sound-effect checker lists exactly the rows of "se_checker.dat" whose cues
// are in a loaded bank (the resident effects, then also the adventure bank),
// plays and stops the chosen one, and leaves through "終了" to mode 16; the
// voice checker groups the voice sheet's cues by speaker. Render commands run
// at once (the test thread is the queue's window thread); the sound library
// runs without audio output, so what starts keeps playing until stopped.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "debug_menus/se_checker_panels.h"
#include "debug_menus/sound_effect_checker.h"
#include "debug_menus/voice_checker.h"
#include "files/package_manager.h"
#include "kernel/thread.h"
#include "media/game_sound_manager.h"
#include "shell/checker_pad.h"
#include "shell/mode_dispatcher.h"
#include "shell/render_command_queue.h"
#include "sound/sound_system_glue.h"
#include "support/fake_resident_services.h"
#include "support/sample_game_fixture.h"
#include "tables/game_resident_manager.h"
#include "tables/resident_services.h"

namespace {

class SoundCheckersOnSampleData : public testing::Test {
 protected:
  void SetUp() override {
    ResidentServices services;
    services.language = &languages_;
    GameSoundManager::FillResidentServices(&services);
    ASSERT_TRUE(sample_.Boot(Q7_SAMPLE_DATA_DIR, services));
    resident_ = sample_.resident();
    packages_ = sample_.packages();
    ASSERT_TRUE(InitSoundSystem());
    sound_ = GameSoundManager::GetInstance();
    ASSERT_TRUE(sound_->LoadSoundBanks());
    ASSERT_TRUE(Frames([&] { return sound_->IsReady(); }));

    queue_ = std::make_unique<RenderCommandQueue>();
    queue_->SetWindowThreadId(KtGetCurrentThreadId());
  }

  // One game frame: the logic side (resident manager, sound manager, `logic`),
  // then the package manager's and the file server's steps.
  void Frame(const std::function<void()>& logic = {}) {
    sample_.Frame([&] {
      if (sound_ != nullptr) sound_->Update();
      if (logic) logic();
    });
  }
  bool Frames(const std::function<bool()>& done, const std::function<void()>& logic = {}) {
    return q7test::FramesUntil(done, [&] { Frame(logic); });
  }

  FakeResidentLanguageService languages_{kResidentVoiceEnglish};
  q7test::SampleGame sample_;
  GameResidentManager* resident_ = nullptr;
  PackageManager* packages_ = nullptr;
  GameSoundManager* sound_ = nullptr;
  std::unique_ptr<RenderCommandQueue> queue_;
};

std::vector<std::string> Listed(const SeCheckerSoundTask* panel) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < panel->count.load(); ++i) names.emplace_back(panel->names[i]);
  return names;
}

TEST_F(SoundCheckersOnSampleData, TheEffectCheckerListsTheLoadedCuesAndPlaysTheChosenOne) {
  SoundEffectChecker checker;
  checker.Open(nullptr, queue_.get());
  bool closed = false;
  // A press: one frame with the buttons held, one with none.
  auto press = [&](uint32_t buttons) {
    Frame([&] { closed = checker.Step(buttons); });
    Frame([&] { closed = checker.Step(0u); });
  };
  auto idle = [&] { Frame([&] { closed = checker.Step(0u); }); };
  ASSERT_TRUE(Frames([&] { return checker.phase() == SoundEffectChecker::kBanks; }, idle));
  EXPECT_EQ(checker.table().GetCount(), 7);
  SeCheckerBankTask* banks = checker.bankPanel();
  SeCheckerSoundTask* list = checker.soundPanel();
  ASSERT_NE(banks, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(banks->visible, 1);
  EXPECT_EQ(list->visible, 0);
  // A on the bank panel does nothing.
  press(CheckerPad::kA);
  EXPECT_EQ(checker.phase(), SoundEffectChecker::kBanks);

  // No type bank: the resident effects only, in table order.
  press(CheckerPad::kDown);
  press(CheckerPad::kDown);
  EXPECT_EQ(banks->cursor, 2);
  press(CheckerPad::kB);
  ASSERT_TRUE(Frames([&] { return checker.phase() == SoundEffectChecker::kList; }, idle));
  EXPECT_EQ(banks->visible, 0);
  EXPECT_EQ(list->visible, 1);
  EXPECT_EQ(Listed(list), (std::vector<std::string>{"Q7_SE_000", "Q7_SE_001", "Q7_SE_002"}));

  // Back to the banks, the adventure type bank, start again: its cues join in table order.
  press(CheckerPad::kA);
  EXPECT_EQ(checker.phase(), SoundEffectChecker::kBanks);
  press(CheckerPad::kUp);
  press(CheckerPad::kUp);
  press(CheckerPad::kRight);
  EXPECT_EQ(checker.typeBank(), GameResidentManager::kModeAdventure);
  ASSERT_TRUE(Frames([&] { return resident_->IsModeResidentReady(); }, idle));
  EXPECT_EQ(banks->typeBank, GameResidentManager::kModeAdventure);
  press(CheckerPad::kDown);
  press(CheckerPad::kDown);
  press(CheckerPad::kB);
  ASSERT_TRUE(Frames([&] { return checker.phase() == SoundEffectChecker::kList; }, idle))
      << checker.phase() << " row " << checker.bankRow() << " mode " << resident_->GetModeState() << " chapter "
      << resident_->GetChapterState();
  EXPECT_EQ(Listed(list), (std::vector<std::string>{"Q7_SE_000", "Q7_SE_100", "Q7_SE_001", "Q7_SE_101", "Q7_SE_002"}));
  EXPECT_EQ(list->list.cursor, 0);

  // The chosen cue plays (and nothing else), Y stops it.
  press(CheckerPad::kDown);
  EXPECT_EQ(checker.listCursor(), 1);
  EXPECT_EQ(list->list.cursor, 1);
  press(CheckerPad::kB);
  EXPECT_TRUE(sound_->IsSePlaying("Q7_SE_100"));
  EXPECT_FALSE(sound_->IsSePlaying("Q7_SE_000"));
  EXPECT_EQ(list->loopMarks[1], 0);  // a cue with an end is no loop
  press(CheckerPad::kY);
  EXPECT_FALSE(sound_->IsSePlaying("Q7_SE_100"));
  // Right raises the kept ratio (the sound treats ratios above 1 as 1); a move resets it.
  press(CheckerPad::kRight);
  EXPECT_FLOAT_EQ(list->pitchRatio, 1.03125f);
  press(CheckerPad::kUp);
  EXPECT_FLOAT_EQ(list->pitchRatio, 1.0f);
  EXPECT_EQ(list->list.cursor, 0);
  press(CheckerPad::kB);
  press(CheckerPad::kX);
  EXPECT_FALSE(sound_->IsSePlaying("Q7_SE_000"));

  // "終了": the panels go, the package is released, mode 16 is set.
  press(CheckerPad::kA);
  press(CheckerPad::kDown);
  EXPECT_EQ(banks->cursor, 3);
  SetGameMode(17);
  press(CheckerPad::kB);
  ASSERT_TRUE(Frames([&] { return closed; }, idle));
  EXPECT_EQ(checker.bankPanel(), nullptr);
  EXPECT_EQ(checker.soundPanel(), nullptr);
  EXPECT_EQ(GetGameMode(), 16);
  EXPECT_EQ(resident_->GetMode(), GameResidentManager::kModeAdventure);
  EXPECT_TRUE(Frames([&] { return !packages_->IsRequested(SoundEffectChecker::kPackage); }));
}

// The colour of the bank panel's value label `label` on row y.
uint32_t ValueColor(const SeCheckerBankTask* panel, float y, const char16_t* label) {
  for (const CheckerLine& line : panel->Lines()) {
    if (line.y == y && line.wide != nullptr && std::u16string(line.wide) == label) return line.color;
  }
  return 0;
}

TEST_F(SoundCheckersOnSampleData, BankValuesWrapOnlyOnAFreshPressAndShowTheirLoadState) {
  SoundEffectChecker checker;
  checker.Open(nullptr, queue_.get());
  auto step = [&](uint32_t held) { Frame([&] { checker.Step(held); }); };
  ASSERT_TRUE(Frames([&] { return checker.phase() == SoundEffectChecker::kBanks; }, [&] { checker.Step(0u); }));
  const SeCheckerBankTask* banks = checker.bankPanel();
  EXPECT_EQ(ValueColor(banks, 340.0f, u"なし"), kCheckerMagenta);
  EXPECT_EQ(ValueColor(banks, 340.0f, u"ＡＤＶ"), kCheckerWhite);
  EXPECT_EQ(ValueColor(banks, 400.0f, u"なし"), kCheckerMagenta);

  // Right to the adventure bank: light cyan while its package loads (the file
  // server is not stepped in between), light magenta once ready.
  checker.Step(CheckerPad::kRight);
  checker.Step(0u);
  EXPECT_EQ(checker.typeBank(), 1);
  EXPECT_EQ(ValueColor(banks, 340.0f, u"ＡＤＶ"), kCheckerCyan);
  EXPECT_EQ(ValueColor(banks, 340.0f, u"なし"), kCheckerWhite);
  ASSERT_TRUE(Frames([&] { return ValueColor(banks, 340.0f, u"ＡＤＶ") == kCheckerMagenta; }, [&] { checker.Step(0u); }));

  // Holding left: one step to "なし", then the repeats stop there.
  for (int32_t frame = 0; frame < 45; ++frame) step(CheckerPad::kLeft);
  EXPECT_EQ(checker.typeBank(), 0);
  step(0u);
  step(CheckerPad::kLeft);  // a fresh press wraps
  EXPECT_EQ(checker.typeBank(), 5);
  EXPECT_EQ(banks->typeBank, 5);
  // The chapter row wraps from "なし" (-1) to the epilogue (7) and back.
  step(0u);
  step(CheckerPad::kDown);
  step(0u);
  step(CheckerPad::kLeft);
  EXPECT_EQ(checker.chapterBank(), 7);
  step(0u);
  step(CheckerPad::kRight);
  EXPECT_EQ(checker.chapterBank(), -1);
  checker.Close();
  EXPECT_EQ(checker.bankPanel(), nullptr);
}

TEST_F(SoundCheckersOnSampleData, TheVoiceCheckerGroupsTheSheetsCuesBySpeaker) {
  VoiceChecker checker;
  checker.Open(nullptr, queue_.get());
  ASSERT_FALSE(checker.Step(0u));  // the panels were made at once
  ASSERT_EQ(checker.phase(), VoiceChecker::kGroups);
  std::vector<std::string> names(checker.voiceNames().begin(), checker.voiceNames().end());
  EXPECT_EQ(names, (std::vector<std::string>{"V_TALVI_000", "V_TALVI_REACT_HM", "V_TALVI_REACT_WAIT", "V_UNIFORM_SELECT",
                                             "V_UNIFORM_VOLUME", "V_VESKA_000", "V_VESKA_001"}));
  std::vector<int32_t> counts;
  for (const VoiceGroup& group : checker.voiceGroups()) counts.push_back(group.count);
  EXPECT_EQ(counts, (std::vector<int32_t>{3, 2, 2}));
  ASSERT_NE(checker.namePanel(), nullptr);
  EXPECT_EQ(checker.namePanel()->rowCount, 3);
  // B opens the chosen group; B plays its cue; A goes back, A again leaves.
  checker.Step(CheckerPad::kDown);
  checker.Step(0u);
  checker.Step(CheckerPad::kB);
  checker.Step(0u);
  ASSERT_EQ(checker.phase(), VoiceChecker::kVoices);
  EXPECT_EQ(checker.voicePanel()->rowCount, 2);
  EXPECT_EQ(checker.voicePanel()->visible, 1);
  EXPECT_EQ(checker.namePanel()->visible, 0);
  checker.Step(CheckerPad::kB);
  EXPECT_TRUE(sound_->IsVoicePlaying("V_UNIFORM_SELECT"));
  checker.Step(0u);
  checker.Step(CheckerPad::kA);
  checker.Step(0u);
  EXPECT_EQ(checker.phase(), VoiceChecker::kGroups);
  EXPECT_EQ(checker.namePanel()->visible, 1);
  EXPECT_EQ(checker.namePanel()->list.cursor, 1);
  SetGameMode(18);
  checker.Step(CheckerPad::kA);
  EXPECT_TRUE(checker.Step(0u));
  EXPECT_EQ(GetGameMode(), 16);
  EXPECT_FALSE(sound_->IsVoicePlaying("V_UNIFORM_SELECT"));
}

}  // namespace
