// The argument battle's label and part names: each screen object's table of
// names in index order, their ids (the string hash of exactly those bytes)
// distinct within a table but for the gauge's doubled damage label, and every
// name a screen object plays or sets in a battle won through its final
// question and in one lost on the timer found in that object's table. A name
// spelt another way than the flash files carry would play nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kernel/string_hash.h"
#include "theory_arming_fixture.h"
#include "trial_minigames/theory_arming_flash_screen.h"

namespace {

using Names = std::vector<std::string>;

void AddNumbered(Names& names, const char* format, int32_t first, int32_t count) {
  for (int32_t i = first; i < first + count; ++i) {
    char name[64];
    std::snprintf(name, sizeof(name), format, i);
    names.push_back(name);
  }
}

// Every table of the battle's objects, in index order; "" is an entry that stays 0.
std::map<std::string, Names> BattleTables() {
  std::map<std::string, Names> t;
  t["bg"] = {"fl_stop",      "fl_in",        "fl_wait",      "fl_out",        "fl_attack",     "fl_end",
             "fl_rythm",     "fl_end_in",    "fl_end_out",   "fl_end_rythm",  "p_wall_l_000",  "p_wall_l_001",
             "p_wall_l_002", "p_wall_r_000", "p_wall_r_001", "p_wall_r_002",  "p_floor_000",   "p_floor_001",
             "p_floor_002",  "p_ceiling_000", "p_ceiling_001", "p_ceiling_002", "p_end",        "p_shadow"};
  t["cutin"] = {"fl_stop", "fl_in", "fl_wait", "fl_out", "fl_in_lang", "p_dummy"};
  t["enemy"] = {"fl_stop",      "fl_in",      "fl_wait",      "fl_out",       "fl_hakai1",  "fl_hakai2",
                "fl_hakai3",    "fl_hakai4",  "fl_damage1",   "fl_damage2",   "fl_damage3", "fl_damage4",
                "fl_todome",    "fl_last",    "fl_default",   "fl_lt",        "fl_lt_back", "fl_rt",
                "fl_rt_back",   "fl_up",      "fl_up_back",   "fl_dn",        "fl_dn_back", "fl_lt_l",
                "fl_lt_l_back", "fl_rt_l",    "fl_rt_l_back", "fl_up_l",      "fl_up_l_back", "fl_dn_l",
                "fl_dn_l_back", "fl_big",     "fl_big_back",  "fl_small",     "fl_small_back", "",
                "p_bui_1",      "p_bui_2",    "p_bui_3",      "p_bui_4",      "p_chara_zahyo", "p_chara_size"};
  t["enemy_effect_ep6"] = {"fl_stop", "fl_in", "fl_wait", "fl_out", "p_dummy"};
  t["enemy_ep6"] = {"fl_stop", "fl_in", "fl_wait", "fl_out", "p_dummy"};
  Names gauge = {"fl_stop", "fl_in", "fl_wait", "fl_out", "fl_damage", "fl_damage", "fl_fever_in", "fl_fever_out"};
  AddNumbered(gauge, "p_combo_num_%03d", 0, 3);
  AddNumbered(gauge, "p_tension_%03d", 0, 20);
  for (const char* name : {"p_tension_max", "_a_fever", "p_ht", "p_st", "_a_t_riron_gauge_ht", "_a_t_riron_gauge_st",
                           "_a_t_riron_gauge_ht_max", "_a_t_riron_gauge_st_max", "p_enemy_gauge",
                           "_a_enemy_gauge_max", "p_enemy_name", "p_frame_up", "p_frame_dn", "p_t_riron_dorvane"}) {
    gauge.push_back(name);
  }
  t["gauge"] = gauge;
  t["lq"] = {"fl_stop",
             "fl_in",
             "fl_wait",
             "fl_out",
             "fl_press",
             "fl_out2",
             "p_triangle",
             "p_square",
             "p_cross",
             "p_circle",
             "i_todome_pl_triangle",
             "i_todome_pl_square",
             "i_todome_pl_cross",
             "i_todome_pl_circle",
             "_a_triangle_ef",
             "_a_square_ef",
             "_a_cross_ef",
             "_a_circle_ef",
             "todome_triangle",
             "todome_square",
             "todome_cross",
             "todome_circle"};
  Names music = {"fl_stop",           "fl_in",          "fl_wait",        "fl_out",
                 "fl_nagaosi_in",     "fl_nagaosi_out", "fl_renda_in",    "fl_renda_out",
                 "fl_critical_in",    "fl_hit_in",      "fl_miss_in",     "fl_hit_sk_in",
                 "p_mask_normal_000", "p_mask_normal_001", "p_bt",        "p_bt_2",
                 "p_mask_nagaosi"};
  AddNumbered(music, "p_renda_memori_%03d", 0, 10);
  for (const char* name : {"p_mask_renda_000", "p_mask_renda_001", "_a_normal_000", "_a_normal_001", "_a_nagaosi_000",
                           "_a_nagaosi_001", "_a_gauge_nagaosi", "p_nagaosi_base", "_a_renda_000", "_a_renda_001",
                           "_a_out_ef", "p_base", "_a_fever_ef", "_a_fever_ef_end", "p_hold", "p_hold_stop",
                           "p_nagaosi", "i_renda", "i_000", "i_001", "i_002", "i_003"}) {
    music.push_back(name);
  }
  t["music"] = music;
  t["mw"] = {"fl_stop", "fl_in", "fl_wait", "fl_out", "p_font"};
  t["panel_ep6"] = {"fl_stop", "fl_in", "fl_wait", "fl_out", "fl_in_1", "fl_in_2", "fl_in_3", "fl_in_4", "p_dummy"};
  Names rhythm = {"fl_stop", "fl_in", "fl_wait", "fl_out", "fl_rythm", "fl_hit", "", "",
                  "_a_t_riron_rythm_ef_l", "_a_t_riron_rythm_ef_r"};
  AddNumbered(rhythm, "_a_t_riron_rythm_onpu_000_%03d", 0, 12);
  AddNumbered(rhythm, "_a_t_riron_rythm_onpu_001_%03d", 0, 12);
  AddNumbered(rhythm, "_a_t_riron_rythm_onpu_002_%03d", 0, 12);
  t["rhythm"] = rhythm;
  t["sp_attack"] = {"fl_stop", "fl_in", "fl_wait", "fl_out", "p_atari"};
  t["time"] = {"fl_stop",           "fl_in",             "fl_wait",           "fl_out",
               "fl_rd_in",          "fl_rd_wait",        "fl_rd_out",         "_a_t_time_num_001",
               "_a_t_time_num_000", "_a_t_time_num_003", "_a_t_time_num_002", "_a_t_time_num_006",
               "_a_t_time_num_005", "_a_t_time_num_004"};
  return t;
}

TEST(TheoryArmingLabelIds, EveryTableHasItsEntriesAndDistinctIds) {
  const std::map<std::string, Names> tables = BattleTables();
  const std::map<std::string, size_t> sizes = {
      {"bg", 24},        {"cutin", 6},     {"enemy", 42}, {"enemy_effect_ep6", 5}, {"enemy_ep6", 5},
      {"gauge", 45},     {"lq", 22},       {"music", 49}, {"mw", 5},               {"panel_ep6", 9},
      {"rhythm", 46},    {"sp_attack", 5}, {"time", 14}};
  for (const auto& [object, size] : sizes) {
    ASSERT_EQ(tables.at(object).size(), size) << object;
  }
  for (const auto& [object, names] : tables) {
    std::map<uint32_t, std::string> ids;
    for (const std::string& name : names) {
      if (name.empty()) continue;
      const uint32_t id = KtStringHash(name.c_str());
      EXPECT_EQ(id, KtStringHash(name.c_str(), name.size())) << name << ": hashed over exactly its characters";
      auto [it, added] = ids.emplace(id, name);
      if (!added) {
        EXPECT_TRUE(object == "gauge" && name == "fl_damage" && it->second == name)
            << object << ": " << name << " and " << it->second << " share id " << id;
      }
    }
  }
  // Entries that stay 0: the opponent's 35 and the beat frame's 6 and 7.
  EXPECT_EQ(tables.at("enemy")[35], "");
  EXPECT_EQ(tables.at("rhythm")[6], "");
  EXPECT_EQ(tables.at("rhythm")[7], "");
}

// Labels and parts by the screen object that owns the file they go to.
class NamingFlash : public TheoryArmingFlash {
 public:
  int32_t Load(const char* path, int32_t, int32_t) override {
    owners.push_back(OwnerOf(path));
    return static_cast<int32_t>(owners.size()) - 1;
  }
  void Play(int32_t flash, const char* label) override { Use(flash, label); }
  void SetPartFrame(int32_t flash, const char* part, int32_t) override { Use(flash, part); }
  void SetPartVisible(int32_t flash, const char* part, bool) override { Use(flash, part); }
  void SetPartOffset(int32_t flash, const char* part, float, float) override { Use(flash, part); }
  void GetPartSize(int32_t flash, const char* part, float* w, float* h) override {
    Use(flash, part);
    *w = *h = 0.0f;
  }
  void GetPartPosition(int32_t flash, const char* part, float* x, float* y) override {
    Use(flash, part);
    *x = *y = 0.0f;
  }
  void SetText(int32_t flash, const char* part, const char16_t*) override { Use(flash, part); }

  static std::string OwnerOf(const std::string& path) {
    struct Rule {
      const char* piece;
      const char* owner;
    };
    // Longest pieces first: "t_riron_gauge" is a piece of "t_riron_enemy_gauge" too.
    static const Rule kRules[] = {
        {"t_riron_enemy_gauge", "gauge"}, {"t_riron_rythm_frame", "rhythm"}, {"t_riron_chara", "enemy"},
        {"t_riron_hakai", "enemy"},       {"t_riron_kakusi", "sp_attack"},   {"t_riron_msg", "mw"},
        {"t_riron_frame", "gauge"},       {"t_riron_gauge", "gauge"},        {"t_riron_combo", "gauge"},
        {"t_riron_time", "time"},         {"t_riron_stage", "bg"},           {"cutin", "cutin"},
        {"t_vekto_break", "cutin"},       {"t_minigame_crack", "cutin"},     {"t_timeup", "cutin"},
        {"t_gameover", "cutin"}};
    for (const Rule& rule : kRules) {
      if (path.find(rule.piece) != std::string::npos) return rule.owner;
    }
    return "unknown " + path;
  }
  void Use(int32_t flash, const char* name) {
    const std::string owner =
        flash >= 0 && flash < static_cast<int32_t>(owners.size()) ? owners[flash] : "no file " + std::to_string(flash);
    used[owner].insert(name);
  }

  std::vector<std::string> owners;
  std::map<std::string, std::set<std::string>> used;
};

// The note view and the final question's view name the music's and the question's labels.
class NamingNotes : public TheoryArmingNoteView {
 public:
  void Play(int32_t, int32_t, const char* label) override { used.insert(label); }
  std::set<std::string> used;
};

class NamingQuestion : public TheoryArmingLqView {
 public:
  void PlayPanel(int32_t, const char* label) override { used.insert(label); }
  std::set<std::string> used;
};

struct NamedBattle {
  NamedBattle() : screen(host, flash), game(host, screen, notes, question) {}
  ~NamedBattle() { game.Destroy(); }
  int32_t Run() {
    int32_t step = TheoryArmingGame::kRunning;
    for (int32_t i = 0; i < 20000 && step == TheoryArmingGame::kRunning; ++i) {
      host.WaitNextFrame();
      step = game.Step();
    }
    return step;
  }
  q7test::TheoryBattleHost host;
  NamingFlash flash;
  TheoryArmingFlashScreen screen;
  NamingNotes notes;
  NamingQuestion question;
  TheoryArmingGame game;
};

void ExpectNamesInTables(const std::map<std::string, std::set<std::string>>& used) {
  const std::map<std::string, Names> tables = BattleTables();
  for (const auto& [owner, names] : used) {
    auto table = tables.find(owner);
    ASSERT_NE(table, tables.end()) << "a file of no screen object: " << owner;
    for (const std::string& name : names) {
      EXPECT_NE(std::find(table->second.begin(), table->second.end(), name), table->second.end())
          << owner << " uses \"" << name << "\", which its table does not hold";
    }
  }
}

TEST(TheoryArmingLabelIds, EveryNameTheScreenObjectsUseIsInTheirTable) {
  NamedBattle won;
  won.host.pad = [&won](int32_t frame) {
    if (won.game.GetPlayState() != 8) return q7test::PerfectPress(won.game.GetMusic());
    TheoryArmingPad pad;
    const TheoryArmingLq& lq = won.game.GetQuestion();
    if (won.game.GetQuestionState() == 4 && lq.GetState() == TheoryArmingLq::kAnswering && (frame & 1) == 0) {
      pad.pressed = 1u << lq.GetButton(lq.GetPicks());
    }
    return pad;
  };
  won.game.SetStageLabel("theory_stage1");
  ASSERT_EQ(won.Run(), TheoryArmingGame::kCleared) << won.game.GetError();

  NamedBattle lost;  // idle: the timer runs out
  lost.host.Replace("theory_stage", "theory_stage1\t0\t90\t", "theory_stage1\t0\t2\t");
  lost.game.SetStageLabel("theory_stage1");
  ASSERT_EQ(lost.Run(), TheoryArmingGame::kLost) << lost.game.GetError();
  ASSERT_TRUE(lost.game.IsTimeOver());

  std::map<std::string, std::set<std::string>> used = won.flash.used;
  for (const auto& [owner, names] : lost.flash.used) used[owner].insert(names.begin(), names.end());
  used["music"] = won.notes.used;
  used["music"].insert(lost.notes.used.begin(), lost.notes.used.end());
  used["lq"] = won.question.used;
  // The objects a battle of chapter 1 to 5 draws all named something.
  for (const char* owner : {"bg", "cutin", "enemy", "gauge", "lq", "music", "mw", "rhythm", "time"}) {
    EXPECT_FALSE(used[owner].empty()) << owner;
  }
  ExpectNamesInTables(used);
}

}  // namespace
