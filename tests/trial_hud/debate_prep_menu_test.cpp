// The debate preparation screen's menu and begin question: a held direction
// stops at the ends and only a fresh press wraps; the items' labels; begin's
// question answered yes (the results cleared on a first briefing only, a
// rebriefing going to its fade), no, and cancel (back on begin).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trial_hud/debate_prep_menu.h"

namespace {

class Players : public DebatePrepPlayers {
 public:
  void Play(int32_t player, const char* label) override { plays.push_back(std::to_string(player) + " " + label); }
  void PlayTitle(const char* label) override { plays.push_back(std::string("title ") + label); }
  void PlaySe(const char* cue) override { cues.push_back(cue); }
  void ClearTrialResults() override { ++clears; }
  bool Played(const std::string& play) const {
    for (const std::string& p : plays)
      if (p == play) return true;
    return false;
  }
  std::vector<std::string> plays, cues;
  int32_t clears = 0;
};

DebatePrepInput Key(char k) {
  DebatePrepInput in;
  // U/D: a fresh press; u/d: the same direction held (repeat).
  in.up = k == 'U' || k == 'u';
  in.up_pressed = k == 'U';
  in.down = k == 'D' || k == 'd';
  in.down_pressed = k == 'D';
  in.left = k == 'l';
  in.right = k == 'r';
  in.decide = k == 'x';
  in.cancel = k == 'c';
  return in;
}

TEST(DebatePrepMenu, AHeldDirectionStopsAtTheEndsAndAFreshPressWraps) {
  struct Case {
    const char* keys;
    int32_t cursor;
  };
  const Case cases[] = {
      {"u", 0}, {"U", 3}, {"ddddd", 3}, {"Dddd", 3}, {"dddD", 0}, {"DDDD", 0}, {"dduu", 0}, {"dUu", 0}, {"Uuuu", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys);
    Players players;
    DebatePrepMenu menu(players);
    for (const char* c = k.keys; *c != '\0'; ++c) EXPECT_EQ(menu.MenuInput(Key(*c)), DebatePrepMenu::kMenuInput);
    EXPECT_EQ(menu.GetMenuCursor(), k.cursor);
    if (!players.plays.empty()) {
      EXPECT_EQ(players.plays.back(), "1 " + std::string(DebatePrepMenu::WaitLabel(k.cursor)));
    }
    EXPECT_EQ(players.cues.size(), players.plays.size()) << "a sound with each move, none for a stop";
  }
}

TEST(DebatePrepMenu, EachItemPlaysItsOwnLabelsAndBeginAsks) {
  struct Case {
    const char* keys;
    int32_t state;
    const char* play;
    bool title_out;
  };
  const Case cases[] = {
      {"x", DebatePrepMenu::kItemChosen, "1 fl_ok_sele_000", false},
      {"dx", DebatePrepMenu::kItemChosen, "1 fl_ok_sele_001", true},
      {"ddx", DebatePrepMenu::kItemChosen, "1 fl_ok_sele_002", false},
      {"Ux", DebatePrepMenu::kConfirmComing, "4 fl_in", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys);
    Players players;
    DebatePrepMenu menu(players);
    int32_t state = 0;
    for (const char* c = k.keys; *c != '\0'; ++c) state = menu.MenuInput(Key(*c));
    EXPECT_EQ(state, k.state);
    EXPECT_TRUE(players.Played(k.play));
    EXPECT_EQ(players.Played("title fl_out"), k.title_out) << "only the handbook takes the title out";
    EXPECT_EQ(players.cues.back(), "Q7_SE_001");
    if (k.state == DebatePrepMenu::kItemChosen) {
      EXPECT_TRUE(players.Played("3 fl_out"));
    }
  }
}

TEST(DebatePrepMenu, TheBeginQuestion) {
  struct Case {
    const char* name;
    const char* keys;
    bool rebriefing;
    int32_t state, clears;
    bool started;
    const char* last;
  };
  const Case cases[] = {
      {"yes on a first briefing: the results cleared", "x", false, DebatePrepMenu::kBeginning, 1, true, "5 fl_ok_2_1"},
      {"yes on a rebriefing: kept, to the fade", "x", true, DebatePrepMenu::kRebriefed, 0, true, "5 fl_ok_2_1"},
      {"no", "rx", false, DebatePrepMenu::kMenuInput, 0, false, "5 fl_ok_2_2"},
      {"no and back to yes", "rlx", false, DebatePrepMenu::kBeginning, 1, true, "5 fl_ok_2_1"},
      {"cancel", "rc", false, DebatePrepMenu::kMenuInput, 0, false, "1 fl_wait_sele_start"},
      {"nothing pressed", "", false, DebatePrepMenu::kConfirmInput, 0, false, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Players players;
    DebatePrepMenu menu(players);
    menu.MenuInput(Key('U'));
    ASSERT_EQ(menu.MenuInput(Key('x')), DebatePrepMenu::kConfirmComing);
    players.plays.clear();
    int32_t state = menu.ConfirmInput(DebatePrepInput{}, k.rebriefing);
    for (const char* c = k.keys; *c != '\0'; ++c) state = menu.ConfirmInput(Key(*c), k.rebriefing);
    EXPECT_EQ(state, k.state);
    EXPECT_EQ(players.clears, k.clears);
    EXPECT_EQ(menu.IsStarted(), k.started);
    EXPECT_EQ(menu.GetMenuCursor(), DebatePrepMenu::kBegin) << "the cursor stays on begin";
    if (k.last != nullptr) {
      ASSERT_FALSE(players.plays.empty());
      EXPECT_TRUE(players.Played(k.last));
    }
  }
}

}  // namespace
