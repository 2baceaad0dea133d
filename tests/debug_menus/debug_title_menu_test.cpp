#include "debug_menus/debug_title_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "debug_menus/debug_main_menu.h"
#include "debug_menus/debug_title_menu_lists.h"
#include "debug_menu_driver.h"
#include "shell/mode_dispatcher.h"
#include "support/fake_mode_dispatcher_service.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace debug_title_menu_test {

namespace {

std::u16string DebugTitleMenuLabel(const char16_t* text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

TEST(DebugTitleMenuListsTest, TopMenuByDebugMenuLevel) {
  struct Case {
    int32_t level;
    std::vector<int32_t> kinds;
  };
  const Case cases[] = {
      {0, {kDebugTopMainMenu, kDebugTopLoad}},
      {1, {kDebugTopScript, kDebugTopMinigame, kDebugTopProduct}},
      {999, {0, 1, 2, 3, 4}},
      {2, {kDebugTopMainMenu, kDebugTopLoad}},
      {-1, {kDebugTopMainMenu, kDebugTopLoad}},
  };
  const char16_t* labels[] = {u"デバッグ用メニュー", u"デバッグ用ロード", u"スクリプト確認", u"ミニゲーム確認",
                              u"製品版確認"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const DebugMenuEntry* entries[kDebugTopMaxEntries] = {};
    const int32_t count = DebugTitleTopEntries(c.level, entries);
    ASSERT_EQ(count, int32_t(c.kinds.size()));
    for (int32_t i = 0; i < count; ++i) {
      EXPECT_EQ(entries[i]->kind, c.kinds[i]);
      EXPECT_EQ(DebugTitleMenuLabel(entries[i]->label), DebugTitleMenuLabel(labels[c.kinds[i]]));
    }
  }
  // Level 0: two rows; the panel spans y 680 to 840.
  const DebugPanelGeometry top = DebugPanelGeometryOf(DebugTitlePanel::kTop, 2);
  EXPECT_EQ(top.quad_top, 680.0f);
  EXPECT_EQ(top.quad_bottom, 840.0f);
  EXPECT_EQ(top.first_row_y, 720.0f);
  const DebugPanelGeometry list = DebugPanelGeometryOf(DebugTitlePanel::kList, 9);
  EXPECT_EQ(list.first_row_y, 350.0f);
  EXPECT_EQ(list.quad_bottom, 890.0f);
}

TEST(DebugTitleMenuListsTest, MinigameProductAndStageLists) {
  EXPECT_EQ(DebugTitleMenuLabel(kDebugMinigameMenu[0].label), u"ブレインドライブ");
  EXPECT_EQ(DebugTitleMenuLabel(kDebugMinigameMenu[1].label), u"閃きアナグラムVer3.0");
  EXPECT_EQ(DebugTitleMenuLabel(kDebugMinigameMenu[2].label), u"発掘イマジネーション");
  EXPECT_EQ(DebugTitleMenuLabel(kDebugMinigameMenu[3].label), u"脱出ゲーム");
  EXPECT_EQ(DebugTitleMenuLabel(kDebugMinigameMenu[4].label), u"理論武装");
  EXPECT_EQ(DebugTitleMenuLabel(kDebugMinigameMenu[5].label), u"カジノ");
  EXPECT_EQ(DebugTitleMenuLabel(kDebugMinigameMenu[6].label), u"６章金庫");
  for (int32_t i = 0; i < kDebugMinigameCount; ++i) EXPECT_EQ(kDebugMinigameMenu[i].kind, i);
  EXPECT_EQ(DebugTitleMenuLabel(kDebugProductMenu[0].label), u"製品版タイトルへ");
  EXPECT_EQ(DebugTitleMenuLabel(kDebugProductMenu[1].label), u"製品版メインメニューへ(全開放)");
  EXPECT_EQ(DebugTitleMenuLabel(kDebugProductMenu[2].label), u"製品版ロゴから開始");

  struct Case {
    int32_t list;
    int32_t rows;
    const char16_t* first_label;
    const char16_t* last_label;
    const char* first_stage;
    const char* last_stage;
  };
  const Case cases[] = {
      {kDebugListBrainDrive, 9, u"ブレインstage000", u"ブレインstage008", "stage000", "stage008"},
      {kDebugListAnagram, 14, u"アナグラムstage000", u"パブ用アナグラム", "stage000", "stage999"},
      {kDebugListImagination, 10, u"発掘stage000", u"発掘stage009", "stage000", "stage009"},
      {kDebugListCasino, 9, u"換金所", u"スロットマシン（reel10あいのり）", nullptr, "reel10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    const DebugListTable table = DebugTitleList(c.list);
    ASSERT_EQ(table.count, c.rows);
    EXPECT_EQ(DebugTitleMenuLabel(table.rows[0].label), DebugTitleMenuLabel(c.first_label));
    EXPECT_EQ(DebugTitleMenuLabel(table.rows[c.rows - 1].label), DebugTitleMenuLabel(c.last_label));
    EXPECT_EQ(table.rows[0].stage == nullptr ? std::string("-") : table.rows[0].stage,
              c.first_stage == nullptr ? std::string("-") : c.first_stage);
    EXPECT_STREQ(table.rows[c.rows - 1].stage, c.last_stage);
    for (int32_t i = 0; i < c.rows; ++i) EXPECT_EQ(table.rows[i].index, i);
  }
  // The stage names of the middle rows follow their numbers; the casino's
  // slot machines name their reel tables.
  EXPECT_STREQ(DebugTitleList(kDebugListAnagram).rows[12].stage, "stage012");
  EXPECT_STREQ(DebugTitleList(kDebugListCasino).rows[5].stage, "reel00");
  EXPECT_STREQ(DebugTitleList(kDebugListCasino).rows[7].stage, "reel02");
  EXPECT_EQ(DebugTitleMenuLabel(DebugTitleList(kDebugListCasino).rows[3].label), u"ＳＡＫＥ　ＮＯ　ＴＵＫＡＭＩＤＯＲＩ");
  EXPECT_EQ(DebugTitleList(kDebugListCount).count, 0);
}

TEST(DebugMenuCursorTest, MovesWrapsOnlyOnNewPressesAndDecidesFirst) {
  struct Case {
    const char* name;
    int32_t start;
    const char* keys;
    int32_t end;
    DebugCursorResult result;
  };
  const Case cases[] = {
      {"down one row", 0, "d", 1, DebugCursorResult::kMoved},
      {"held down repeats", 1, "W", 2, DebugCursorResult::kMoved},
      {"held down stops at the last row", 4, "W", 4, DebugCursorResult::kNone},
      {"a new down press wraps to row 0", 4, "d", 0, DebugCursorResult::kMoved},
      {"held up stops at row 0", 0, "U", 0, DebugCursorResult::kNone},
      {"a new up press wraps to the last row", 0, "u", 4, DebugCursorResult::kMoved},
      {"decide before the direction", 2, "Dd", 2, DebugCursorResult::kDecided},
      {"cancel before the direction", 2, "Cu", 2, DebugCursorResult::kCancelled},
      {"nothing pressed", 3, "", 3, DebugCursorResult::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t cursor = c.start;
    EXPECT_EQ(MoveDebugCursor(q7test::DebugKeys(c.keys), 5, &cursor), c.result);
    EXPECT_EQ(cursor, c.end);
  }
}

// The game around the menu: records what the menu asks for.
class FakeServices : public DebugTitleServices {
 public:
  int32_t level = 0;
  int32_t flash_frames = 2;    // polls until the title flash is loaded; -1 never
  bool flash_fails = false;
  bool resident_fails_after_launch = false;
  int32_t launches_done = 0;
  int32_t load_result = 0;     // 1: the load screen loads a save
  std::vector<std::string> calls;
  std::vector<DebugMinigameLaunch> launches;
  std::vector<DebugPanelUpdate> posts;
  int32_t flash_polls = 0;

  int32_t DebugMenuLevel() override { return level; }
  int32_t LoadTitleFlash() override { return 3; }
  bool IsFlashLoaded(int32_t) override {
    ++flash_polls;
    return flash_frames >= 0 && flash_polls > flash_frames;
  }
  bool IsFlashFailed(int32_t) override { return flash_fails; }
  void PlayFlashLabel(int32_t slot, const char* label) override {
    calls.push_back(std::string("label ") + label + " " + std::to_string(slot));
  }
  void ReleaseFlash(int32_t slot) override { calls.push_back("release " + std::to_string(slot)); }
  bool IsModeResidentFailed() override { return resident_fails_after_launch && launches_done > 0; }
  bool IsModeResidentReady() override { return !IsModeResidentFailed(); }
  void PostPanel(const DebugPanelUpdate& update) override { posts.push_back(update); }
  void KillPanels() override { calls.push_back("kill panels"); }
  void InitNewGame() override { calls.push_back("new game"); }
  void SetTestPlay() override { calls.push_back("test play"); }
  void UnlockAll() override { calls.push_back("unlock all"); }
  void OpenLoadScreen() override { calls.push_back("load screen"); }
  int32_t PollLoadScreen() override { return 1; }
  bool WasLoaded() override { return load_result == 1; }
  void RunMinigame(const DebugMinigameLaunch& launch) override {
    launches.push_back(launch);
    ++launches_done;
  }
  int32_t skip = 0;
  int32_t IsMinigameSkipOn() override { return skip; }
  void SetMinigameSkipOn(int32_t on) override { skip = on; }

  bool Called(const std::string& call) const {
    for (const std::string& c : calls)
      if (c == call) return true;
    return false;
  }
};

bool DebugTitleMenuIsWaiting(DebugTitleMenu::State state) {
  using S = DebugTitleMenu::State;
  return state == S::kTitleIn || state == S::kAnyKeyDelay || state == S::kBackFromLaunch || state == S::kLeaving ||
         state == S::kLoadScreen || state == S::kCasinoOpening;
}

bool DebugTitleMenuDrive(DebugTitleMenu& menu, const char* script) { return q7test::DriveDebugMenu(menu, script, DebugTitleMenuIsWaiting); }

// The mode runs under the dispatcher with the keys of the case.
using TitleDispatch = q7test::DebugMenuDispatch<DebugTitleMenu, FakeServices, kGameModeDebugTitle, DebugTitleMenuIsWaiting>;

class DebugTitleDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetModeDispatcherForTest(); }
  void TearDown() override {
    ResetModeDispatcherForTest();
    DebugMainMenuKept() = DebugMainMenuMemory();
  }
  // Starts the dispatcher in mode 15; returns the modes reached after it.
  std::vector<int32_t> Run(FakeServices& services, const char* script) { return TitleDispatch::Run(services, script); }
};

TEST_F(DebugTitleDispatchTest, EntriesReachTheirModes) {
  struct Case {
    const char* name;
    int32_t level;
    const char* keys;
    std::vector<int32_t> reached;  // after the debug title; empty: the story
    std::vector<std::string> calls;
    bool resets_main_menu;  // the debug main menu opens on its main panel's first row
  };
  const Case cases[] = {
      {"debug main menu on a new game", 0, "A D", {kGameModeDebugMain}, {"new game", "label fl_out 3"}, true},
      {"debug load of a save", 0, "A d D", {kGameModeDebugMain}, {"load screen"}, true},
      {"script test menu", 1, "A D", {}, {"new game", "test play"}, true},
      {"product title", 1, "A d d D D", {kGameModeTitle}, {"new game"}, false},
      {"product title, everything unlocked", 999, "A u D d D", {kGameModeTitle}, {"new game", "unlock all"}, false},
      {"product logo", 1, "A u D u D", {kGameModeLogo}, {"new game"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    FakeServices services;
    services.level = c.level;
    services.load_result = 1;
    DebugMainMenuKept().return_to_extra = 1;
    DebugMainMenuKept().main_cursor = 5;
    EXPECT_EQ(Run(services, c.keys), c.reached);
    EXPECT_EQ(DebugMainMenuKept().return_to_extra, c.resets_main_menu ? 0 : 1);
    EXPECT_EQ(DebugMainMenuKept().main_cursor, c.resets_main_menu ? 0 : 5);
    EXPECT_EQ(TitleDispatch::end_state(), DebugTitleMenu::State::kDone);
    for (const std::string& call : c.calls) EXPECT_TRUE(services.Called(call)) << call;
    EXPECT_TRUE(services.Called("kill panels"));
    EXPECT_TRUE(services.Called("release 3"));
    EXPECT_STREQ(GetStoryStartName(), c.reached.empty() ? DebugTitleMenu::kTestMenuScript : "");
  }
}

TEST_F(DebugTitleDispatchTest, MinigamesLaunchOnTheirStagesAndComeBack) {
  struct Case {
    const char* name;
    const char* keys;  // from the minigame menu (up from the first row reaches the skip switch first)
    int32_t minigame;
    int32_t row;
    const char* stage;
    DebugTitleMenu::State back;
  };
  using S = DebugTitleMenu::State;
  const Case cases[] = {
      {"driving quiz stage 2", "D d d D", kDebugMinigameBrainDrive, 2, "stage002", S::kListMenu},
      {"anagram for the pub", "d D u D", kDebugMinigameAnagram, 13, "stage999", S::kListMenu},
      {"picture dig stage 9", "d d D u D", kDebugMinigameImagination, 9, "stage009", S::kListMenu},
      {"escape game", "d d d D", kDebugMinigameEscape, -1, "stage000", S::kMinigameMenu},
      {"rhythm debate stage 3", "u u u u D d d D", kDebugMinigameTheoryArming, 2, "theory_stage3", S::kTheoryStageMenu},
      {"slot machine reel01", "u u u D d d d d d d D", kDebugMinigameCasino, 6, "reel01", S::kListMenu},
      {"safe dial", "u u D", kDebugMinigameSafeDial, -1, nullptr, S::kMinigameMenu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    FakeServices services;
    services.level = 1;
    const std::string keys = std::string("A d D ") + c.keys;
    EXPECT_TRUE(Run(services, keys.c_str()).empty());
    ASSERT_EQ(services.launches.size(), 1u);
    EXPECT_EQ(services.launches[0].minigame, c.minigame);
    EXPECT_EQ(services.launches[0].row, c.row);
    EXPECT_EQ(services.launches[0].stage == nullptr ? "-" : std::string(services.launches[0].stage),
              c.stage == nullptr ? "-" : c.stage);
    EXPECT_EQ(TitleDispatch::end_state(), c.back);
    EXPECT_TRUE(services.Called("new game"));
    EXPECT_TRUE(services.Called("label fl_wait 3"));
  }
}

TEST(DebugTitleMenuTest, CursorsAndPanelsAcrossMenus) {
  ResetModeDispatcherForTest();
  FakeServices services;
  services.level = 1;
  DebugTitleMenu menu(services);
  menu.Start();
  // Cancel in the top menu returns to the any-key wait; the next key plays "fl_start" again.
  ASSERT_FALSE(DebugTitleMenuDrive(menu, "A C"));
  EXPECT_EQ(menu.state(), DebugTitleMenu::State::kAnyKey);
  ASSERT_FALSE(DebugTitleMenuDrive(menu, "A d D d d D D"));
  EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "label fl_start 3"), 2);
  // A picture-dig stage ran; the list shows again with its cursor where it was.
  ASSERT_EQ(menu.state(), DebugTitleMenu::State::kListMenu);
  EXPECT_EQ(menu.cursor(DebugTitlePanel::kList), 0);
  ASSERT_FALSE(DebugTitleMenuDrive(menu, "d d"));
  ASSERT_FALSE(DebugTitleMenuDrive(menu, "C"));
  // Leaving the list with cancel keeps the minigame cursor; the list keeps its own.
  EXPECT_EQ(menu.state(), DebugTitleMenu::State::kMinigameMenu);
  EXPECT_EQ(menu.cursor(DebugTitlePanel::kMinigame), 2);
  ASSERT_FALSE(DebugTitleMenuDrive(menu, "u D"));
  EXPECT_EQ(menu.list(), kDebugListAnagram);
  EXPECT_EQ(menu.cursor(DebugTitlePanel::kList), 0);
  ASSERT_FALSE(DebugTitleMenuDrive(menu, "C d D"));
  EXPECT_EQ(menu.cursor(DebugTitlePanel::kList), 2);

  // The last post of the list panel: visible, its rows, the cursor, red until decided.
  const DebugPanelUpdate* list = nullptr;
  for (const DebugPanelUpdate& post : services.posts)
    if (post.panel == DebugTitlePanel::kList) list = &post;
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->visible, 1);
  EXPECT_EQ(list->decided, 0);
  EXPECT_EQ(list->row_count, 10);
  EXPECT_EQ(DebugTitleMenuLabel(list->rows[9]), u"発掘stage009");
  // Cursor moves play the cursor cue, decisions the decide cue, cancels the cancel cue.
  int32_t cursor_se = 0, decide_se = 0, cancel_se = 0;
  for (const DebugPanelUpdate& post : services.posts) {
    const std::string se = post.se != nullptr ? post.se : "";
    cursor_se += se == kDebugSeCursor;
    decide_se += se == kDebugSeDecide;
    cancel_se += se == kDebugSeCancel;
  }
  EXPECT_EQ(cursor_se, 7);
  EXPECT_EQ(cancel_se, 3);
  EXPECT_GE(decide_se, 6);
}

TEST(DebugTitleMenuTest, LoadFailuresEndTheWaitWithAMessageAndAWayBack) {
  struct Case {
    const char* name;
    bool flash_fails;
    int32_t flash_frames;
    bool resident_fails_after_launch;
    const char* keys;
    const char* message_part;
    DebugTitleMenu::State after_decide;
  };
  using S = DebugTitleMenu::State;
  const Case cases[] = {
      {"the title package fails", true, 2, false, "", "could not be loaded", S::kAnyKey},
      {"the title package never comes", false, -1, false, "", "did not load in time", S::kAnyKey},
      {"the resident set fails after a minigame", false, 2, true, "A d D u u D", "mode resident set",
       S::kMinigameMenu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetModeDispatcherForTest();
    FakeServices services;
    services.level = 1;
    services.flash_fails = c.flash_fails;
    services.flash_frames = c.flash_frames;
    services.resident_fails_after_launch = c.resident_fails_after_launch;
    DebugTitleMenu menu(services);
    menu.Start();
    ASSERT_FALSE(DebugTitleMenuDrive(menu, c.keys));
    ASSERT_EQ(menu.state(), S::kLoadFailed);
    EXPECT_NE(std::string(menu.message()).find(c.message_part), std::string::npos) << menu.message();
    // The message reaches the screen through the title panel.
    ASSERT_FALSE(services.posts.empty());
    EXPECT_EQ(services.posts.back().panel, DebugTitlePanel::kTitle);
    EXPECT_STREQ(services.posts.back().message, menu.message());
    // Waiting changes nothing; decide goes on, cancel would go back to the title.
    for (int32_t i = 0; i < 3 * kDebugTitleLoadTimeout; ++i) ASSERT_FALSE(menu.Step(DebugMenuInput{}));
    EXPECT_EQ(menu.state(), S::kLoadFailed);
    ASSERT_FALSE(menu.Step(q7test::DebugKeys("D")));
    EXPECT_EQ(menu.state(), c.after_decide);
    EXPECT_EQ(menu.message()[0], '\0');
  }
  // Cancel leaves to the product title.
  ResetModeDispatcherForTest();
  FakeServices services;
  services.flash_fails = true;
  DebugTitleMenu menu(services);
  menu.Start();
  ASSERT_FALSE(DebugTitleMenuDrive(menu, ""));
  ASSERT_EQ(menu.state(), DebugTitleMenu::State::kLoadFailed);
  EXPECT_TRUE(DebugTitleMenuDrive(menu, "C"));
  EXPECT_EQ(GetGameMode(), kGameModeTitle);
  ResetModeDispatcherForTest();
}

// The minigame menu's last row is the minigame-skip switch: decide flips it
// through the services, the label follows, and the menu stays open without
// launching anything; the minigame rows keep their places.
TEST(DebugTitleMenuTest, MinigameSkipRowFlipsTheSwitch) {
  ResetModeDispatcherForTest();
  FakeServices services;
  services.level = 1;
  DebugTitleMenu menu(services);
  menu.Start();
  auto last_minigame_post = [&]() -> const DebugPanelUpdate* {
    const DebugPanelUpdate* last = nullptr;
    for (const DebugPanelUpdate& post : services.posts)
      if (post.panel == DebugTitlePanel::kMinigame) last = &post;
    return last;
  };
  ASSERT_FALSE(DebugTitleMenuDrive(menu, "A d D"));
  ASSERT_EQ(menu.state(), DebugTitleMenu::State::kMinigameMenu);
  ASSERT_NE(last_minigame_post(), nullptr);
  EXPECT_EQ(last_minigame_post()->row_count, kDebugMinigameCount + 1);
  EXPECT_EQ(DebugTitleMenuLabel(last_minigame_post()->rows[kDebugMinigameSkipRow]), DebugTitleMenuLabel(kDebugMinigameSkipLabels[0]));

  // Up from the first row wraps onto the switch.
  ASSERT_FALSE(DebugTitleMenuDrive(menu, "u"));
  EXPECT_EQ(menu.cursor(DebugTitlePanel::kMinigame), kDebugMinigameSkipRow);
  const struct {
    int32_t skip;
  } steps[] = {{1}, {0}, {1}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.skip);
    ASSERT_FALSE(DebugTitleMenuDrive(menu, "D"));
    EXPECT_EQ(services.skip, step.skip);
    EXPECT_EQ(menu.state(), DebugTitleMenu::State::kMinigameMenu);
    const DebugPanelUpdate* post = last_minigame_post();
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->visible, 1);
    EXPECT_EQ(post->decided, 0);
    EXPECT_EQ(post->cursor, kDebugMinigameSkipRow);
    EXPECT_STREQ(post->se, kDebugSeDecide);
    EXPECT_EQ(DebugTitleMenuLabel(post->rows[kDebugMinigameSkipRow]), DebugTitleMenuLabel(kDebugMinigameSkipLabels[step.skip]));
  }
  EXPECT_TRUE(services.launches.empty());

  // Down wraps back to the first minigame, which still opens its list.
  ASSERT_FALSE(DebugTitleMenuDrive(menu, "d D"));
  EXPECT_EQ(menu.state(), DebugTitleMenu::State::kListMenu);
  EXPECT_EQ(menu.list(), kDebugListBrainDrive);
  EXPECT_EQ(services.skip, 1);

  // With the do-nothing services the row reads off and stays off.
  ResetModeDispatcherForTest();
  struct Level1 : DebugTitleServices {
    int32_t DebugMenuLevel() override { return 1; }
    int32_t LoadTitleFlash() override { return 3; }
    bool IsFlashLoaded(int32_t) override { return true; }
    bool IsFlashFailed(int32_t) override { return false; }
  } plain;
  DebugTitleMenu bare(plain);
  bare.Start();
  ASSERT_FALSE(DebugTitleMenuDrive(bare, "A d D u D"));
  EXPECT_EQ(bare.state(), DebugTitleMenu::State::kMinigameMenu);
  EXPECT_EQ(bare.cursor(DebugTitlePanel::kMinigame), kDebugMinigameSkipRow);
}

}  // namespace

}  // namespace debug_title_menu_test
