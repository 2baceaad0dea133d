// The game rules of the save-image accessors: the caps, the level curve and
// the progress achievements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "save/save_data.h"
#include "save_table_fixture.h"
#include "shell/trophy_manager.h"
#include "tables/chapter_tables.h"
#include "tables/character_tables.h"
#include "tables/gallery_tables.h"
#include "tables/trial_tables.h"

namespace {

using q7test::ResidentTableBuilder;
using Ids = std::vector<int32_t>;

class SaveRulesTest : public q7test::SaveTableTest {
 protected:
  void SetUp() override {
    SaveTableTest::SetUp();
    Rows people;
    for (int32_t i = 0; i <= 15; ++i)
      people.emplace_back("char0" + std::string(i < 10 ? "0" : "") + std::to_string(i), i);
    people.emplace_back("char020", 20);
    Load(PersonTable::Get(resident_), 1, people);
    Load(ItemTable::Get(resident_), 1, {{"key", 3}, {"coin", 40}, {"map", 255}});
  }

  // Level rows (level, required experience): the first needs 50, so that a
  // smaller experience matches no row; levels 3 and 4 need the same 300.
  void LoadLevels() {
    const TableClassInfo& info = LevelTable::kInfo;
    ResidentTableBuilder builder(info);
    for (const auto& [level, experience] : std::vector<std::pair<int32_t, int32_t>>{
             {1, 50}, {2, 100}, {3, 300}, {4, 300}, {98, 1000}, {99, 2000}, {100, 3000}}) {
      builder.Row({{ColumnOf(info, 0), {std::to_string(level)}}, {ColumnOf(info, 1), {std::to_string(experience)}}});
    }
    KeepAndLoad(LevelTable::Get(resident_), builder.Build());
  }
};

TEST_F(SaveRulesTest, LevelCurve) {
  LoadLevels();
  struct Case {
    uint32_t experience;
    int32_t level;
    int32_t stored_experience;
  };
  const Case cases[] = {
      {0, 1, 0},              // below every row: the first row
      {49, 1, 49},            //
      {50, 1, 50},            // the first row itself
      {100, 2, 100},          //
      {299, 2, 299},          //
      {300, 4, 300},          // a tie: the later row
      {999, 4, 999},          //
      {1000, 98, 1000},       //
      {2000, 99, 2000},       //
      {3000, 100, 3000},      // beyond 99 the capacity stays 99
      {200000, 100, 168500},  // the experience cap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.experience);
    SaveData::InitNewGame();
    SaveData::SetExperience(c.experience);
    EXPECT_EQ(SaveData::GetExperience(), c.stored_experience);
    EXPECT_EQ(SaveData::GetLevel(), c.level);
    // The capacity follows a rising level (new game: 1), at most 99.
    EXPECT_EQ(SaveData::GetSkillCapacity(), std::min(c.level, 99));
  }
  EXPECT_TRUE(TakeTrophies().empty());
}

TEST_F(SaveRulesTest, LevelNeverFallsAndCapacityRisesOnlyWithIt) {
  LoadLevels();
  SaveData::SetExperience(300);
  SaveData::SetSkillCapacity(50);
  SaveData::AddExperience(100);  // still level 4
  EXPECT_EQ(SaveData::GetLevel(), 4);
  EXPECT_EQ(SaveData::GetSkillCapacity(), 50);
  SaveData::SetExperience(100);  // the curve says 2
  EXPECT_EQ(SaveData::GetLevel(), 4);
  EXPECT_EQ(SaveData::GetExperience(), 100);
  SaveData::AddExperience(4294967295u);  // wraps to 99 as the game adds, unsigned
  EXPECT_EQ(SaveData::GetExperience(), 99);
}

TEST_F(SaveRulesTest, NextLevelExperience) {
  LoadLevels();
  struct Case {
    uint32_t experience;
    int32_t next;
  };
  // Level 4 has no level-5 row, nor 100 a level-101 one.
  for (const Case& c :
       {Case{0, 100}, Case{100, 300}, Case{300, 99999}, Case{1000, 2000}, Case{2000, 3000}, Case{3000, 99999}}) {
    SCOPED_TRACE(c.experience);
    SaveData::SetExperience(c.experience);
    EXPECT_EQ(SaveData::GetNextLevelExperience(), c.next);
  }
}

TEST_F(SaveRulesTest, LevelMaxAchievementOnlyFromAddingAt98) {
  LoadLevels();
  SaveData::SetExperience(1999);
  SaveData::SetExperience(2000);  // 98 -> 99, but set
  EXPECT_EQ(TakeTrophies(), Ids{});
  SaveData::InitNewGame();
  SaveData::SetExperience(1999);
  SaveData::AddExperience(1);
  EXPECT_EQ(SaveData::GetLevel(), 99);
  EXPECT_EQ(TakeTrophies(), Ids{13});
  SaveData::InitNewGame();
  SaveData::AddExperience(2000);  // 1 -> 99 at once
  EXPECT_EQ(TakeTrophies(), Ids{});
}

// One accessor call from a starting value, with the result and the achievements it requests.
struct CapCase {
  const char* name;
  std::function<void()> start;
  std::function<void()> act;
  std::function<int64_t()> read;
  int64_t expected;
  Ids trophies;
};

TEST_F(SaveRulesTest, CapsAndTheirAchievements) {
  const char* c1 = "char001";
  // clang-format off
  const std::vector<CapCase> cases = {
      {"skill capacity add", [] { SaveData::SetSkillCapacity(97); }, [] { SaveData::AddSkillCapacity(5); },
       [] { return SaveData::GetSkillCapacity(); }, 99, {}},
      {"skill capacity 100", [] {}, [] { SaveData::SetSkillCapacity(100); }, [] { return SaveData::GetSkillCapacity(); },
       99, {}},
      {"skill capacity -1 (as unsigned 16-bit)", [] {}, [] { SaveData::SetSkillCapacity(-1); },
       [] { return SaveData::GetSkillCapacity(); }, 99, {}},
      {"friendship points add", [] { SaveData::SetFriendshipPoints(997); }, [] { SaveData::AddFriendshipPoints(5); },
       [] { return SaveData::GetFriendshipPoints(); }, 999, {}},
      {"friendship points 998", [] {}, [] { SaveData::SetFriendshipPoints(998); },
       [] { return SaveData::GetFriendshipPoints(); }, 998, {}},
      {"friendship points sub has no floor", [] { SaveData::SetFriendshipPoints(5); },
       [] { SaveData::SubFriendshipPoints(10); }, [] { return SaveData::GetFriendshipPoints(); }, 65531, {}},
      {"medals add", [] { SaveData::SetMedals(997); }, [] { SaveData::AddMedals(5); },
       [] { return SaveData::GetMedals(); }, 999, {}},
      {"medals set 16-bit", [] {}, [] { SaveData::SetMedals(65536 + 12); }, [] { return SaveData::GetMedals(); }, 12, {}},
      {"medals spend more than held", [] { SaveData::SetMedals(5); }, [] { SaveData::SpendMedals(10); },
       [] { return SaveData::GetMedals(); }, 0, {}},
      {"medals spend", [] { SaveData::SetMedals(10); }, [] { SaveData::SpendMedals(4); },
       [] { return SaveData::GetMedals(); }, 6, {}},
      {"coins add to the cap", [] { SaveData::SetCasinoCoins(999999998); }, [] { SaveData::AddCasinoCoins(5); },
       [] { return SaveData::GetCasinoCoins(); }, 999999999, {31}},
      {"coins below 10000", [] {}, [] { SaveData::AddCasinoCoins(9999); }, [] { return SaveData::GetCasinoCoins(); },
       9999, {}},
      {"coins reach 10000", [] { SaveData::SetCasinoCoins(9999); }, [] { SaveData::AddCasinoCoins(1); },
       [] { return SaveData::GetCasinoCoins(); }, 10000, {31}},
      {"coins below 0 (unsigned: the cap)", [] { SaveData::SetCasinoCoins(5); }, [] { SaveData::AddCasinoCoins(-10); },
       [] { return SaveData::GetCasinoCoins(); }, 999999999, {31}},
      {"coins set -1", [] {}, [] { SaveData::SetCasinoCoins(-1); }, [] { return SaveData::GetCasinoCoins(); },
       999999999, {}},
      {"coins spend more than held", [] { SaveData::SetCasinoCoins(5); }, [] { SaveData::SpendCasinoCoins(6); },
       [] { return SaveData::GetCasinoCoins(); }, 0, {}},
      {"gaya break 499", [] { SaveData::SetGayaBreakCount(498); }, [] { SaveData::IncGayaBreakCount(); },
       [] { return SaveData::GetGayaBreakCount(); }, 499, {}},
      {"gaya break 500", [] { SaveData::SetGayaBreakCount(499); }, [] { SaveData::IncGayaBreakCount(); },
       [] { return SaveData::GetGayaBreakCount(); }, 500, {18}},
      {"gaya break again later", [] { SaveData::SetGayaBreakCount(600); }, [] { SaveData::IncGayaBreakCount(); },
       [] { return SaveData::GetGayaBreakCount(); }, 601, {18}},
      {"gaya break cap", [] { SaveData::SetGayaBreakCount(100000); }, [] { SaveData::IncGayaBreakCount(); },
       [] { return SaveData::GetGayaBreakCount(); }, 100000, {18}},
      {"gaya break set -1", [] {}, [] { SaveData::SetGayaBreakCount(-1); },
       [] { return SaveData::GetGayaBreakCount(); }, 100000, {}},
      {"object reactions 999", [] { SaveData::SetObjectReactionCount(998); }, [] { SaveData::IncObjectReactionCount(); },
       [] { return SaveData::GetObjectReactionCount(); }, 999, {}},
      {"object reactions 1000", [] { SaveData::SetObjectReactionCount(999); },
       [] { SaveData::IncObjectReactionCount(); }, [] { return SaveData::GetObjectReactionCount(); }, 1000, {26}},
      {"friendship list 0", [] {}, [c1] { SaveData::SetFriendshipLevel(0, c1, 4); },
       [c1] { return SaveData::GetCharaCounter(0, c1); }, 3, {}},
      {"friendship list 0 add", [c1] { SaveData::SetFriendshipLevel(0, c1, 2); },
       [c1] { SaveData::AddFriendshipLevel(0, c1, 5); }, [c1] { return SaveData::GetCharaCounter(0, c1); }, 3, {}},
      {"friendship list 1 set: no achievement", [] {}, [c1] { SaveData::SetFriendshipLevel(1, c1, 7); },
       [c1] { return SaveData::GetCharaCounter(1, c1); }, 6, {}},
      {"friendship list 1 reaches 6", [c1] { SaveData::SetFriendshipLevel(1, c1, 5); },
       [c1] { SaveData::AddFriendshipLevel(1, c1, 1); }, [c1] { return SaveData::GetCharaCounter(1, c1); }, 6, {14}},
      {"friendship list 1 stays at 6", [c1] { SaveData::SetFriendshipLevel(1, c1, 6); },
       [c1] { SaveData::AddFriendshipLevel(1, c1, 1); }, [c1] { return SaveData::GetCharaCounter(1, c1); }, 6, {14}},
      {"friendship list 1 below 6", [] {}, [c1] { SaveData::AddFriendshipLevel(1, c1, 4); },
       [c1] { return SaveData::GetCharaCounter(1, c1); }, 5, {}},
      {"friendship: the fifteenth at 6",
       [] {
         for (int32_t i = 1; i <= 15; ++i) SaveData::GetInstance()->live.friendship_level1[i] = 6;
         SaveData::GetInstance()->live.friendship_level1[7] = 5;
       },
       [] { SaveData::AddFriendshipLevel(1, "char007", 1); }, [] { return SaveData::GetCharaCounter(1, "char007"); },
       6, {14, 15}},
      {"friendship: character 20 does not count",
       [] {
         for (int32_t i = 1; i <= 14; ++i) SaveData::GetInstance()->live.friendship_level1[i] = 6;
       },
       [] { SaveData::AddFriendshipLevel(1, "char020", 6); }, [] { return SaveData::GetCharaCounter(1, "char020"); },
       6, {14}},
      {"LOV above 100", [] {}, [c1] { SaveData::SetCharaLov(c1, 101); }, [c1] { return SaveData::GetCharaLov(c1); },
       100, {}},
      {"LOV -1 (unsigned)", [] {}, [c1] { SaveData::SetCharaLov(c1, -1); }, [c1] { return SaveData::GetCharaLov(c1); },
       100, {}},
      {"LOV 100", [] {}, [c1] { SaveData::SetCharaLov(c1, 100); }, [c1] { return SaveData::GetCharaLov(c1); }, 100,
       {}},
      {"item count set", [] {}, [] { SaveData::SetItemCount("key", 1000); }, [] { return SaveData::GetItemCount("key"); },
       999, {}},
      {"item add at 998", [] { SaveData::SetItemCount("key", 998); }, [] { SaveData::AddItem("key"); },
       [] { return SaveData::GetItemCount("key"); }, 999, {}},
      {"item add at 999", [] { SaveData::SetItemCount("key", 999); }, [] { SaveData::AddItem("key"); },
       [] { return SaveData::GetItemCount("key"); }, 999, {}},
      {"item remove at 0", [] {}, [] { SaveData::RemoveItem("key"); }, [] { return SaveData::GetItemCount("key"); }, 0,
       {}},
      {"hidden mascot", [] {}, [] { SaveData::SetHiddenMascotFound(3); },
       [] { return SaveData::IsHiddenMascotFound(3); }, 1, {24}},
      {"hidden mascots 0-29",
       [] {
         for (uint32_t n = 0; n < 29; ++n) SaveData::SetHiddenMascotBit(n, 1);
       },
       [] { SaveData::SetHiddenMascotFound(29); }, [] { return SaveData::IsHiddenMascotFound(29); }, 1, {24, 25}},
      {"hidden mascot 30 does not count",
       [] {
         for (uint32_t n = 0; n < 29; ++n) SaveData::SetHiddenMascotBit(n, 1);
       },
       [] { SaveData::SetHiddenMascotFound(30); }, [] { return SaveData::IsHiddenMascotFound(30); }, 1, {24}},
  };
  // clang-format on
  for (const CapCase& c : cases) {
    SCOPED_TRACE(c.name);
    SaveData::InitNewGame();
    c.start();
    TakeTrophies();
    c.act();
    EXPECT_EQ(c.read(), c.expected);
    EXPECT_EQ(TakeTrophies(), c.trophies);
  }
}

TEST_F(SaveRulesTest, AchievementsGoToTheManagerAndOnlyWhenItExists) {
  TrophyManager* manager = TrophyManager::GetInstance();
  SaveData::AddCasinoCoins(20000);
  SaveData::SetHiddenMascotFound(1);
  EXPECT_EQ(manager->GetQueuedCount(), 2);
  EXPECT_EQ(TakeTrophies(), (Ids{31, 24}));

  TrophyManager::Destroy();
  SaveData::AddCasinoCoins(1);
  EXPECT_EQ(SaveData::GetCasinoCoins(), 20001);
  EXPECT_EQ(TakeTrophies(), Ids{});
}

TEST_F(SaveRulesTest, AllItemsAchievementOnceForTheLastNeverObtained) {
  // Only the table's three items count; the other bits stay set.
  SaveData::AddItem("key");
  SaveData::AddItem("map");
  EXPECT_EQ(TakeTrophies(), Ids{});
  SaveData::AddItem("coin");
  EXPECT_EQ(TakeTrophies(), Ids{16});
  SaveData::AddItem("coin");
  EXPECT_EQ(TakeTrophies(), Ids{});
  SaveData::SetItemUnobtained("map", 1);
  SaveData::SetItemCount("map", 3);  // no achievement from a set count
  EXPECT_EQ(SaveData::IsItemUnobtained("map"), 0);
  EXPECT_EQ(TakeTrophies(), Ids{});
}

TEST_F(SaveRulesTest, AllGalleriesViewedAchievement) {
  Load(EventGalleryTable::Get(resident_), 1, {{"ev_a", 0}, {"ev_b", 511}});
  Load(MovieGalleryTable::Get(resident_), 1, {{"mv_a", 127}});
  Load(ArtworkTable::Get(resident_), 1, {{"art_a", 2}});
  Load(SoundGalleryTable::Get(resident_), 1, {{"bgm_a", 5}});
  Load(ShinmitsuEventTable::Get(resident_), 1, {{"sh_a", 9}});
  for (const char* label : {"ev_a", "ev_b"}) SaveData::SetEventGalleryViewed(label);
  SaveData::SetMovieGalleryViewed("mv_a");
  SaveData::SetArtworkViewed("art_a");
  SaveData::SetSoundGalleryViewed("bgm_a");
  EXPECT_EQ(TakeTrophies(), Ids{});
  SaveData::SetShinmitsuEventViewed("sh_a");
  EXPECT_EQ(TakeTrophies(), Ids{40});
  EXPECT_EQ(SaveData::IsEventGalleryViewed("ev_b"), 1);
  EXPECT_EQ(SaveData::GetInstance()->live.event_gallery_viewed[15], 1u << 31);

  SaveData::InitNewGame();
  TakeTrophies();
  SaveData::ViewAllGalleries();  // the check follows every row: only the last one finds all viewed
  EXPECT_EQ(TakeTrophies(), Ids{40});
}

class SaveRouteTest : public SaveRulesTest {
 protected:
  // Prologue, then six chapters with save numbers 1-6; chapter k's result
  // ranks: phase 0 (ignored), phase 1 and, for chapters 1 and 3, a route phase.
  void SetUp() override {
    SaveRulesTest::SetUp();
    Rows chapters = {{"Prologue", 0}};
    for (int32_t k = 1; k <= 6; ++k) chapters.emplace_back("chap" + std::to_string(k), k);
    Load(ChapterTable::Get(resident_), 2, chapters);
    const TableClassInfo& info = ResultRankTable::kInfo;
    for (int32_t k = 0; k < 6; ++k) {
      ResidentTableBuilder builder(info);
      builder.Type(ColumnOf(info, 1), "u16");
      auto row = [&](const char* label, int32_t phase, int32_t route) {
        builder.Row({{info.label_column, {label}},
                     {ColumnOf(info, 1), {std::to_string(phase)}},
                     {ColumnOf(info, 5), {std::to_string(route)}}});
      };
      row("none", 0, 1);
      row("first", 1, 0);
      if (k == 0) row("route", 4, 1);
      if (k == 2) row("route", 32, 2);
      KeepAndLoad(ResultRankTable::GetTable(resident_, k), builder.Build());
    }
  }
};

TEST_F(SaveRouteTest, RouteBitsAndTheirAchievements) {
  SaveData::SetRouteBit("chap3", 3);  // not chapter 3's route phase
  EXPECT_EQ(TakeTrophies(), Ids{21});
  SaveData::SetRouteBit("chap1", 3);  // phase 4 of chapter 1
  EXPECT_EQ(TakeTrophies(), Ids{21});
  SaveData::SetRouteBit("chap3", 31);  // phase 32 of chapter 3: all done
  EXPECT_EQ(TakeTrophies(), (Ids{21, 22}));
  EXPECT_EQ(SaveData::GetInstance()->live.route_bits[0], 1u << 3);
  EXPECT_EQ(SaveData::GetInstance()->live.route_bits[2], (1u << 3) | (1u << 31));
  EXPECT_EQ(SaveData::IsRouteBitSet("chap3", 31), 1);
  EXPECT_EQ(SaveData::IsRouteBitSet("chap2", 31), 0);
  // The prologue (save number 0) uses word 0, the first chapter's.
  EXPECT_EQ(SaveData::IsRouteBitSet("Prologue", 3), 1);
  SaveData::SetRouteBit("chap1", 32);  // beyond the word: refused
  EXPECT_EQ(TakeTrophies(), Ids{});
}

TEST_F(SaveRouteTest, UnlockAllFillsTheChapterResults) {
  SaveData::UnlockAll();
  const SaveImage& image = Live();
  const TrialResultBlock& chapter1 = image.chapter_trials[0];
  EXPECT_EQ(chapter1.phases[0].kind, 0);
  EXPECT_EQ(chapter1.phases[3].kind, 3);
  EXPECT_EQ(chapter1.phases[3].route_flag, 1);
  EXPECT_EQ(chapter1.phases[3].first_difficulty, 0);
  EXPECT_EQ(chapter1.phases[3].time_tenths, 100000);
  EXPECT_EQ(chapter1.phases[1].kind, TrialPhaseRecord::kNoPhase);
  const TrialResultBlock& chapter3 = image.chapter_trials[2];
  EXPECT_EQ(chapter3.phases[31].kind, 31 % 9);
  EXPECT_EQ(chapter3.phases[31].second_difficulty, 31 % 3);
  EXPECT_EQ(chapter3.first_penalty, 2);
  EXPECT_EQ(chapter3.total_points, 999999);
  EXPECT_EQ(chapter3.medals, 999);
  EXPECT_EQ(image.route_bits[2], 1u << 31);
  EXPECT_EQ(image.level, 99);
  EXPECT_EQ(image.experience, 168500);
  EXPECT_EQ(image.casino_coins, 999999999);
  EXPECT_EQ(image.story_cleared, 1);
  EXPECT_EQ(SaveData::HasChapterTrialResult("chap6"), 1);
  EXPECT_EQ(SaveData::HasChapterTrialResult("Prologue"), 0);
  const Ids trophies = TakeTrophies();
  EXPECT_NE(std::find(trophies.begin(), trophies.end(), 22), trophies.end());
  for (int32_t n = 0; n < 2; ++n) {
    int32_t flags;
    std::memcpy(&flags, SaveData::GetScriptState(n) + 1732, 4);
    EXPECT_EQ(flags, -1);
  }
}

}  // namespace
