// The save-image accessors by family: lists, bit sets, gauges, labels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "kernel/log.h"
#include "save/save_data.h"
#include "save_table_fixture.h"
#include "shell/frame_draw_lists.h"
#include "shell/game_server.h"
#include "shell/logic_frame_pacer.h"
#include "shell/render_command_queue.h"
#include "support/log_capture.h"
#include "support/scoped_engine_globals.h"
#include "tables/casino_tables.h"
#include "tables/chapter_tables.h"
#include "tables/character_tables.h"
#include "tables/gallery_tables.h"
#include "tables/trial_tables.h"

namespace {

using q7test::ResidentTableBuilder;

class SaveAccessorsTest : public q7test::SaveTableTest {
 protected:
  void SetUp() override {
    SaveTableTest::SetUp();
    Rows items;
    for (int32_t i = 0; i < 256; ++i) items.emplace_back("item" + std::to_string(i), i);
    items.emplace_back("too_far", 256);
    Load(ItemTable::Get(resident_), 1, items);
  }

  static std::vector<uint16_t> Recent() {
    std::vector<uint16_t> list;
    for (uint16_t entry : Live().recent_items) {
      if (entry == 0xFFFF) break;
      list.push_back(entry);
    }
    return list;
  }

  // Skills with their bonuses (the signed 16-bit column).
  void LoadSkills(const std::vector<std::tuple<std::string, int32_t, int32_t>>& rows) {
    const TableClassInfo& info = SkillTable::kInfo;
    ResidentTableBuilder builder(info);
    builder.Type(ColumnOf(info, 2), "u16").Type(ColumnOf(info, 10), "s16");
    for (const auto& [label, save_no, bonus] : rows) {
      builder.Row({{info.label_column, {label}},
                   {ColumnOf(info, 2), {std::to_string(save_no)}},
                   {ColumnOf(info, 10), {std::to_string(bonus)}}});
    }
    KeepAndLoad(SkillTable::Get(resident_), builder.Build());
  }
};

TEST_F(SaveAccessorsTest, RecentItemList) {
  SaveData::AddItem("item5");
  SaveData::AddItem("item9");
  SaveData::AddItem("item7");
  SaveData::AddItem("item9");  // second of three: to the end
  EXPECT_EQ(Recent(), (std::vector<uint16_t>{5, 7, 9}));
  EXPECT_STREQ(SaveData::GetRecentItemLabel(2), "item9");
  EXPECT_EQ(SaveData::GetRecentItemLabel(3), nullptr);
  EXPECT_EQ(SaveData::GetRecentItemLabel(-1), nullptr);
  EXPECT_EQ(SaveData::GetRecentItemLabel(256), nullptr);
  SaveData::SetItemCount("item5", 4);  // a set count moves it too
  EXPECT_EQ(Recent(), (std::vector<uint16_t>{7, 9, 5}));
  SaveData::RemoveItem("item5");
  EXPECT_EQ(Recent(), (std::vector<uint16_t>{7, 9, 5}));
  EXPECT_EQ(SaveData::GetItemCount("item5"), 3);

  // Full with 256 other items (43 twice, no 42): the count changes, the list does not.
  for (int32_t i = 0; i < 256; ++i) Live().recent_items[i] = static_cast<uint16_t>(i == 42 ? 43 : i);
  const std::vector<uint16_t> full = Recent();
  ASSERT_EQ(full.size(), 256u);
  SaveData::AddItem("item42");
  EXPECT_EQ(Recent(), full);
  EXPECT_EQ(SaveData::GetItemCount("item42"), 1);
}

TEST_F(SaveAccessorsTest, ItemBitsAndCompletion) {
  EXPECT_EQ(SaveData::IsItemNew("item3"), 1);
  SaveData::ClearItemNew("item3");
  EXPECT_EQ(SaveData::IsItemNew("item3"), 0);
  EXPECT_EQ(SaveData::IsItemOfferedInExchange("item255"), 0);
  SaveData::OfferItemInExchange("item255");
  EXPECT_EQ(Live().prize_items[7], 1u << 31);
  EXPECT_FLOAT_EQ(SaveData::GetItemCompletionRatio(), 0.0f);
  SaveData::AddItem("item1");
  EXPECT_FLOAT_EQ(SaveData::GetItemCompletionRatio(), 1.0f / 257.0f);  // every row counts
  SaveData::ObtainAllItems();
  EXPECT_EQ(SaveData::GetItemCount("item200"), 999);
  EXPECT_EQ(SaveData::IsItemUnobtained("item200"), 0);
  EXPECT_FLOAT_EQ(SaveData::GetItemCompletionRatio(), 256.0f / 257.0f);
}

TEST_F(SaveAccessorsTest, MissingRowsAndFarSaveNumbersChangeNothing) {
  SaveImage before = Live();
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [] {
    SaveData::AddItem("no_such_item");
    SaveData::AddItem("too_far");
    SaveData::SetItemCount(nullptr, 5);
  });
  EXPECT_EQ(std::memcmp(&before, &Live(), sizeof(SaveImage)), 0);
  EXPECT_NE(log.find("save image: no row \"no_such_item\" in ItemTable"), std::string::npos) << log;
  EXPECT_NE(log.find("save number 256 of \"too_far\" in ItemTable is beyond its field (256 entries)"),
            std::string::npos)
      << log;
  EXPECT_EQ(SaveData::GetItemCount("too_far"), 0);
  EXPECT_EQ(SaveData::IsItemNew("no_such_item"), 0);
}

TEST_F(SaveAccessorsTest, TruthBullets) {
  Load(KotodamaTable::Get(resident_), 1, {{"knife", 4}, {"note", 0}, {"rope", 255}});
  SaveData::AddKotodama("knife");
  SaveData::AddKotodama("note");
  SaveData::AddKotodama("knife");  // keeps its place
  EXPECT_STREQ(SaveData::GetKotodamaLabel(0), "knife");
  EXPECT_STREQ(SaveData::GetKotodamaLabel(1), "note");
  EXPECT_EQ(SaveData::GetKotodamaLabel(2), nullptr);
  SaveData::SetKotodamaState("rope", 254);
  SaveData::IncKotodamaState("rope");
  EXPECT_EQ(SaveData::GetKotodamaState("rope"), 255);
  SaveData::ClearKotodamaNew("rope");
  EXPECT_EQ(SaveData::IsKotodamaNew("rope"), 0);
  EXPECT_EQ(SaveData::IsKotodamaNew("note"), 1);
  SaveData::ClearKotodamaList();
  EXPECT_EQ(SaveData::GetKotodamaLabel(0), nullptr);
  EXPECT_EQ(SaveData::GetKotodamaState("rope"), 255);
  SaveData::ResetKotodama();
  EXPECT_EQ(SaveData::GetKotodamaState("rope"), 0);
  EXPECT_EQ(SaveData::IsKotodamaNew("rope"), 1);
  // A full list takes no more.
  for (uint16_t& entry : Live().truth_bullets) entry = 7;
  SaveData::AddKotodama("knife");
  EXPECT_EQ(Live().truth_bullets[255], 7);
}

TEST_F(SaveAccessorsTest, GalleryEntryIsNewOnlyWhenUnlocked) {
  Load(EventGalleryTable::Get(resident_), 1, {{"ev", 12}});
  EXPECT_EQ(SaveData::IsEventGalleryNew("ev"), 0);  // new mark set, not unlocked
  SaveData::UnlockEventGallery("ev");
  EXPECT_EQ(SaveData::IsEventGalleryUnlocked("ev"), 1);
  EXPECT_EQ(SaveData::IsEventGalleryNew("ev"), 1);
  SaveData::ClearEventGalleryNew("ev");
  EXPECT_EQ(SaveData::IsEventGalleryNew("ev"), 0);
  EXPECT_EQ(SaveData::IsEventGalleryViewed("ev"), 0);
}

TEST_F(SaveAccessorsTest, GaugesWithTheirSkills) {
  LoadSkills({{"POWERFUL_VOICE_LV1", 1, 2001},
              {"POWERFUL_VOICE_LV2", 2, 5000},
              {"CONCENTRATION_LV1", 3, 1000},
              {"CONCENTRATION_LV2", 63, -400}});
  EXPECT_EQ(SaveData::GetMaxPowerfulVoice(), 10000u);
  EXPECT_EQ(SaveData::GetPowerfulVoiceLevel(), 0);
  SaveData::SetSkillEquipped("POWERFUL_VOICE_LV1", 1);
  EXPECT_EQ(SaveData::GetMaxPowerfulVoice(), 12001u);
  EXPECT_EQ(SaveData::GetMaxPowerfulVoiceHalfLv1(), 11000u);
  EXPECT_EQ(SaveData::GetPowerfulVoiceLevel(), 1);
  SaveData::SetSkillEquipped("POWERFUL_VOICE_LV2", 1);
  EXPECT_EQ(SaveData::GetMaxPowerfulVoice(), 15000u);
  EXPECT_EQ(SaveData::GetMaxPowerfulVoiceHalfLv1(), 15000u);
  EXPECT_EQ(SaveData::GetPowerfulVoiceLevel(), 2);
  // Both concentration skills: only the LV2 bonus.
  SaveData::SetSkillEquipped("CONCENTRATION_LV1", 1);
  SaveData::SetSkillEquipped("CONCENTRATION_LV2", 1);
  EXPECT_EQ(SaveData::GetMaxConcentration(), 9600u);
  EXPECT_EQ(SaveData::GetConcentrationLevel(), 2);

  struct Case {
    const char* name;
    int32_t start;
    void (*act)();
    int32_t expected;
  };
  const Case concentration[] = {
      {"use at 1999", 1999, [] { SaveData::UseConcentration(); }, 0},
      {"use at 2000", 2000, [] { SaveData::UseConcentration(); }, 0},
      {"use at 5000", 5000, [] { SaveData::UseConcentration(); }, 3000},
      {"drain 0.5", 1000, [] { SaveData::DrainConcentration(0.5f); }, 975},
      {"drain more than held", 10, [] { SaveData::DrainConcentration(1.0f); }, 0},
      {"add 0.5", 1000, [] { SaveData::AddConcentrationScaled(0.5f); }, 1010},
      {"add up to the maximum", 9590, [] { SaveData::AddConcentrationScaled(1.0f); }, 9600},
      {"sub more than held", 5, [] { SaveData::SubConcentration(6); }, 0},
      {"fill", 0, [] { SaveData::FillConcentration(); }, 9600},
  };
  for (const Case& c : concentration) {
    SCOPED_TRACE(c.name);
    SaveData::SetConcentration(c.start);
    c.act();
    EXPECT_EQ(SaveData::GetConcentration(), c.expected);
  }
  SaveData::SetConcentration(2000);
  EXPECT_EQ(SaveData::HasConcentrationOver2000(), 0);
  SaveData::SetConcentration(2001);
  EXPECT_EQ(SaveData::HasConcentrationOver2000(), 1);

  SaveData::SetVoice(14999);
  SaveData::AddVoice(5);
  EXPECT_EQ(SaveData::GetVoice(), 15000);
  EXPECT_EQ(SaveData::SubVoice(15001), 0);
  EXPECT_EQ(SaveData::FillVoice(), 15000u);
  SaveData::AddVoiceBaseMax(-10000);
  EXPECT_EQ(SaveData::GetMaxPowerfulVoice(), 5000u);
}

TEST_F(SaveAccessorsTest, SkillRowsThatDoNotExistAreIgnoredQuietly) {
  LoadSkills({{"SHIELD", 5, 0}});
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [] {
    SaveData::AddSkill("SPEAR");
    SaveData::OfferSkillInExchange("SPEAR");
    EXPECT_EQ(SaveData::IsSkillOwned("SPEAR"), 0);
    EXPECT_EQ(SaveData::GetMaxPowerfulVoice(), 10000u);  // no voice skill rows at all
  });
  EXPECT_EQ(log, "");
  SaveData::AddSkill("SHIELD");
  SaveData::ClearSkillNew("SHIELD");
  EXPECT_EQ(Live().skill_owned[0], 1u << 5);
  EXPECT_EQ(SaveData::IsSkillNew("SHIELD"), 0);
}

TEST_F(SaveAccessorsTest, ProgressPointersAnswerTheFirstMatchingLabel) {
  Load(ChapterTable::Get(resident_), 2, {{"Prologue", 0}, {"chap1", 1}, {"chap1_again", 1}});
  SaveData::SetChapter("chap1_again");
  EXPECT_EQ(Live().chapter, 1);
  EXPECT_STREQ(SaveData::GetChapterLabel(), "chap1");
  Live().chapter = 9;
  EXPECT_EQ(SaveData::GetChapterLabel(), nullptr);
  EXPECT_EQ(SaveData::GetSavePointLabel(), nullptr);  // no table
}

TEST_F(SaveAccessorsTest, CasinoDifficulties) {
  const TableClassInfo& info = CasinoTable::kInfo;
  ResidentTableBuilder casino(info);
  casino.Type(ColumnOf(info, 1), "u16").Type(ColumnOf(info, 3), "ASCII");
  casino.Row({{info.label_column, {"salmon"}}, {ColumnOf(info, 1), {"0"}}, {ColumnOf(info, 3), {"a.dat"}}});
  casino.Row({{info.label_column, {"monolith"}}, {ColumnOf(info, 1), {"1"}}, {ColumnOf(info, 3), {"b.dat"}}});
  KeepAndLoad(CasinoTable::Get(resident_), casino.Build());
  Load(CasinoDifficultyTable::GetTable(resident_, 0), 2, {{"easy", 0}, {"normal", 1}, {"hard", 2}});
  Load(CasinoDifficultyTable::GetTable(resident_, 1), 2, {{"easy", 30}, {"hard", 31}});
  SaveData::InitNewGame();
  EXPECT_EQ(Live().casino_open_bits, (1u << 0) | (1u << 30));  // "easy" of both games
  SaveData::SetCasinoDifficultyOpen("monolith", "easy", 0);
  EXPECT_EQ(SaveData::IsCasinoGameOpen("monolith"), 0);
  SaveData::SetCasinoDifficultyOpen("monolith", "hard", 1);
  EXPECT_EQ(SaveData::IsCasinoGameOpen("monolith"), 1);  // no "normal" row: skipped
  SaveData::SetCasinoBest("monolith", "hard", -5);
  EXPECT_EQ(Live().casino_best[31], -5);
  SaveData::SetCasinoDifficultyPlayed("salmon", "normal");
  EXPECT_EQ(SaveData::IsCasinoGamePlayed("salmon"), 1);
  EXPECT_EQ(SaveData::IsCasinoDifficultyPlayed("salmon", "hard"), 0);
  SaveData::OpenAllCasinoDifficulties();
  EXPECT_EQ(Live().casino_open_bits, 0xC0000007u);
}

TEST_F(SaveAccessorsTest, FlagsAreNormalisedAndOptionsStoredAsPassed) {
  SaveData::SetVibration(7);
  EXPECT_EQ(Live().vibration, 1);
  SaveData::SetAutoMode(-3);
  EXPECT_EQ(SaveData::IsAutoMode(), 1);
  Live().test_play = 5;
  EXPECT_EQ(SaveData::IsTestPlay(), 1);
  Live().story_cleared = 5;
  EXPECT_EQ(SaveData::IsStoryCleared(), 5);  // read as stored
  SaveData::SetStoryCleared(5);
  EXPECT_EQ(Live().story_cleared, 1);
  SaveData::SetTextSpeed(70000);
  EXPECT_EQ(SaveData::GetTextSpeed(), 70000 - 65536);
  SaveData::SetHorizontalCameraInvert(3);
  EXPECT_EQ(SaveData::GetHorizontalCameraInvert(), 3);
  EXPECT_EQ(SaveData::IsSameTextLanguage(), 0);  // no game server
}

TEST_F(SaveAccessorsTest, StoryInProgressReadsTheNameInsideItsField) {
  uint8_t* state = SaveData::GetScriptState(0);
  std::memcpy(state + 324, "chap1_01.wrd", 13);
  EXPECT_EQ(SaveData::HasStoryInProgress(), 1);
  EXPECT_EQ(SaveData::HasStoryInProgressAlt(), 0);
  std::memset(state + 324, 'x', 64);
  std::memcpy(state + 324 + 62, ".wrd", 4);  // runs past the field: not read
  EXPECT_EQ(SaveData::HasStoryInProgress(), 0);
}

TEST_F(SaveAccessorsTest, TrialResultBlocks) {
  Load(ChapterTable::Get(resident_), 2, {{"Prologue", 0}, {"chap2", 2}, {"extra", 9}});
  EXPECT_EQ(SaveData::GetTrialPhaseResult(49), &Live().current_trial.phases[49]);
  EXPECT_EQ(SaveData::GetTrialPhaseResult(50), nullptr);
  EXPECT_EQ(SaveData::GetChapterTrialResults("chap2"), &Live().chapter_trials[1]);
  EXPECT_EQ(SaveData::GetChapterTrialResults("extra"), &Live().chapter_trials[0]);
  EXPECT_EQ(SaveData::HasChapterTrialResult("chap2"), 0);
  Live().chapter_trials[1].phases[0].kind = 3;
  EXPECT_EQ(SaveData::HasChapterTrialResult("chap2"), 1);
}

TEST_F(SaveAccessorsTest, TextLanguageStampAgainstTheGameServer) {
  ScopedEngineGlobals globals{/*clear=*/true};
  RenderCommandQueue queue;
  LogicFramePacer pacer;
  FrameDrawLists lists;
  {
    GameServer server(queue, pacer, lists);
    server.settings().SetTextLanguage(3);
    EXPECT_EQ(SaveData::IsSameTextLanguage(), 0);  // a new game stamps nothing
    SaveData::StampTextLanguage();
    EXPECT_EQ(Live().text_language_stamp, 3);
    EXPECT_EQ(SaveData::IsSameTextLanguage(), 1);
    server.settings().SetTextLanguage(1);
    EXPECT_EQ(SaveData::IsSameTextLanguage(), 0);
  }
  EXPECT_EQ(SaveData::IsSameTextLanguage(), 0);  // no game server
}

}  // namespace
