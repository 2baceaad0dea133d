#include "debug_menus/debug_main_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "debug_menus/debug_main_menu_panels.h"
#include "debug_menu_driver.h"
#include "save/save_data.h"
#include "shell/mode_dispatcher.h"

namespace {

std::u16string Label(const char16_t* text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

// The game around the menu: three chapters (the first with its start only,
// the second with every start point and a best record, the third with a
// class-trial start), a resident set whose readiness the case chooses.
class FakeServices : public DebugMainMenuServices {
 public:
  int32_t resident_frames = 1;  // polls until the set is ready; -1 never
  bool resident_fails = false;
  int32_t casino_frames = 3;  // frames the casino script runs; -1 it cannot start
  std::vector<std::string> calls;
  std::vector<DebugMainPanelUpdate> posts;
  std::vector<int32_t> residents;
  int32_t polls = 0;
  bool with_chapters = true;

  void RequestModeResident(int32_t set) override {
    residents.push_back(set);
    polls = 0;
  }
  bool IsModeResidentReady() override { return resident_frames >= 0 && ++polls > resident_frames; }
  bool IsModeResidentFailed() override { return resident_fails; }
  void UpdateModeResident() override { calls.push_back("update resident"); }
  void PostPanel(const DebugMainPanelUpdate& update) override { posts.push_back(update); }
  void KillPanels() override { calls.push_back("kill panels"); }
  int32_t ReadChapters(DebugChapter* chapters, int32_t max) override {
    if (!with_chapters) return 0;
    const DebugChapter rows[] = {
        {"Prologue", u"Prologue", {"q7_prologue.wrd", nullptr, nullptr}, false},
        {"Chapter1", u"Chapter 1", {"q7_c01_start.wrd", "q7_c01_deadly.wrd", "q7_c01_trial.wrd"}, true},
        {"Chapter2", u"Chapter 2", {"q7_c02_start.wrd", nullptr, "q7_c02_trial.wrd"}, false},
    };
    int32_t n = 0;
    for (const DebugChapter& row : rows)
      if (n < max) chapters[n++] = row;
    return n;
  }
  void RunPrizeMachine() override { calls.push_back("prize machine"); }
  bool StartCasinoScript() override {
    calls.push_back("casino start");
    casino_left = casino_frames;
    return casino_frames >= 0;
  }
  bool StepCasinoScript() override { return casino_left-- > 0; }
  void StopCasinoScript() override { calls.push_back("casino stop"); }

  bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
  // The last post of a panel.
  const DebugMainPanelUpdate* Last(DebugMainPanel panel) const {
    for (auto it = posts.rbegin(); it != posts.rend(); ++it)
      if (it->panel == panel) return &*it;
    return nullptr;
  }

 private:
  int32_t casino_left = 0;
};

bool IsWaiting(DebugMainMenu::State state) {
  using S = DebugMainMenu::State;
  return state == S::kStarting || state == S::kLeaving || state == S::kBackFromPrizeMachine ||
         state == S::kCasinoScript;
}

bool Drive(DebugMainMenu& menu, const char* script) { return q7test::DriveDebugMenu(menu, script, IsWaiting); }

class DebugMainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetModeDispatcherForTest();
    DebugMainMenuKept() = DebugMainMenuMemory();
    ASSERT_NE(CreateSaveData(), nullptr);
    SaveData::InitNewGame();
  }
  void TearDown() override {
    SaveData::Destroy();
    ResetModeDispatcherForTest();
    DebugMainMenuKept() = DebugMainMenuMemory();
  }
};

TEST(DebugMainMenuListsTest, RowsOfEveryPanel) {
  struct Case {
    const char16_t* label;
    DebugMainAction action;
    int32_t mode;
    int32_t resident;
  };
  using A = DebugMainAction;
  const Case main[kDebugMainRowCount] = {
      {u"ハジメカラ", A::kStory, kGameModeStory, 1},      {u"チャプターセレクト", A::kChapters, 0, 0},
      {u"サクセスモード", A::kMode, kGameModeSuccess, 4}, {u"ＲＰＧモード", A::kMode, kGameModeRpg, 4},
      {u"あいのりモード", A::kMode, kGameModeVodeza, 3},  {u"ノベル（工事中）", A::kMode, kGameModeNovel, 1},
      {u"オプション（工事中）", A::kOptions, 0, 0},       {u"ＥＸＴＲＡ", A::kExtra, 0, 0},
  };
  for (int32_t i = 0; i < kDebugMainRowCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Label(kDebugMainRows[i].label), Label(main[i].label));
    EXPECT_EQ(kDebugMainRows[i].action, main[i].action);
    EXPECT_EQ(kDebugMainRows[i].mode, main[i].mode);
    EXPECT_EQ(kDebugMainRows[i].resident, main[i].resident);
  }
  EXPECT_EQ(Label(DebugMainStoryLabel(0)), u"ハジメカラ");
  EXPECT_EQ(Label(DebugMainStoryLabel(1)), u"ツヅキカラ");

  const Case extra[kDebugExtraRowCount] = {
      {u"イベントギャラリー（工事中）", A::kMode, kGameModeEventGallery, 0},
      {u"ムービーギャラリー（工事中）", A::kMode, kGameModeMovieGallery, 0},
      {u"アートワークギャラリー（工事中）", A::kMode, kGameModeArtWorkGallery, 0},
      {u"サウンドギャラリー（工事中）", A::kMode, kGameModeSoundGallery, 0},
      {u"ツイルボックス", A::kPrizeMachine, 0, 0},
      {u"自動販売機（工事中）", A::kNothing, 0, 0},
      {u"カジノ", A::kCasinoScript, 0, 0},
      {u"シンミツイベント（工事中）", A::kMode, kGameModeShinmitsuEvent, 0},
      {u"ＳＥチェッカー", A::kMode, kGameModeSeChecker, 0},
      {u"ボイスチェッカー", A::kMode, kGameModeVoiceChecker, 0},
  };
  for (int32_t i = 0; i < kDebugExtraRowCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Label(kDebugExtraRows[i].label), Label(extra[i].label));
    EXPECT_EQ(kDebugExtraRows[i].action, extra[i].action);
    EXPECT_EQ(kDebugExtraRows[i].mode, extra[i].mode);
  }

  struct OptionCase {
    const char* key;
    const char16_t* label;
    DebugOptionShape shape;
    int32_t first, last;
  };
  using S = DebugOptionShape;
  const OptionCase options[kDebugOptionRowCount] = {
      {"bgmvol", u"ＢＧＭ音量", S::kLevel, 1, 10},         {"sevol", u"ＳＥ音量", S::kLevel, 1, 10},
      {"voicevol", u"ボイス音量", S::kLevel, 1, 10},       {"textspd", u"文字表示速度", S::kLevel, 1, 10},
      {"targetspd", u"照準移動速度", S::kSpeed, 1, 5},     {"shakesw", u"移動時の画面揺れ", S::kTwoWay, 0, 1},
      {"updownsw", u"視線の上下操作", S::kTwoWay, 0, 1},   {"slidesw", u"移動操作", S::kTwoWay, 0, 1},
      {"optionreset", u"初期設定に戻す", S::kReset, 0, 0},
  };
  for (int32_t i = 0; i < kDebugOptionRowCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(kDebugOptionRows[i].key, options[i].key);
    EXPECT_EQ(Label(kDebugOptionRows[i].label), Label(options[i].label));
    EXPECT_EQ(kDebugOptionRows[i].shape, options[i].shape);
    EXPECT_EQ(kDebugOptionRows[i].first, options[i].first);
    EXPECT_EQ(kDebugOptionRows[i].last, options[i].last);
  }
  // The two-way rows: the label of each value and where it stands.
  EXPECT_EQ(Label(kDebugOptionRows[5].choices[0]), u"あり");
  EXPECT_EQ(kDebugOptionRows[5].choice_values[0], 1);
  EXPECT_EQ(Label(kDebugOptionRows[6].choices[1]), u"反転");
  EXPECT_EQ(kDebugOptionRows[6].choice_values[1], 1);
  EXPECT_EQ(Label(kDebugOptionRows[7].choices[1]), u"ＦＰＳ");
  EXPECT_EQ(kDebugOptionRows[7].choice_x[0], 1020.0f);

  // The chapter window shows the kinds a chapter has, without gaps.
  struct KindCase {
    DebugChapter chapter;
    std::vector<int32_t> kinds;
  };
  const KindCase kinds[] = {
      {{"a", u"a", {"s", nullptr, nullptr}, false}, {0}},
      {{"b", u"b", {"s", "n", "t"}, true}, {0, 1, 2, 3}},
      {{"c", u"c", {"s", nullptr, "t"}, false}, {0, 2}},
      {{"d", u"d", {"s", nullptr, nullptr}, true}, {0, 3}},
  };
  for (const KindCase& c : kinds) {
    int32_t got[kDebugChapterKindCount] = {};
    const int32_t count = DebugChapterWindowKinds(c.chapter, got);
    EXPECT_EQ(std::vector<int32_t>(got, got + count), c.kinds) << c.chapter.label;
  }
  EXPECT_EQ(Label(kDebugChapterKindLabels[3]), u"学級裁判の最高成績を確認する");
}

// The dispatcher runs mode 16 with the keys of the case.
using MainDispatch = q7test::DebugMenuDispatch<DebugMainMenu, FakeServices, kGameModeDebugMain, IsWaiting>;

class DebugMainDispatchTest : public DebugMainMenuTest {
 protected:
  // Starts the dispatcher in mode 16; returns the modes reached after it.
  std::vector<int32_t> Run(FakeServices& services, const char* script) { return MainDispatch::Run(services, script); }
};

TEST_F(DebugMainDispatchTest, EntriesReachTheirModesAndStories) {
  struct Case {
    const char* name;
    const char* keys;
    std::vector<int32_t> reached;  // empty: the story
    const char* story;             // the story's start name
    int32_t resident;              // the last mode resident set asked for
    int32_t test_play;             // the save image's test-play flag after
  };
  const Case cases[] = {
      {"from the start", "D", {}, "q7_prologue.wrd", 1, 1},
      {"board-game mode", "d d D", {kGameModeSuccess}, "", 4, 0},
      {"RPG mode", "d d d D", {kGameModeRpg}, "", 4, 0},
      {"vodeza mode", "u u u u D", {kGameModeVodeza}, "", 3, 0},
      {"novel test", "u u u D", {kGameModeNovel}, "", 1, 0},
      {"back to the debug title", "C", {kGameModeDebugTitle}, "", 1, 0},
      {"a chapter's start", "d D d D D", {}, "q7_c01_start.wrd", 1, 1},
      {"a chapter's non-everyday part", "d D d D d D", {}, "q7_c01_deadly.wrd", 1, 1},
      {"a chapter's class trial", "d D d D d d D", {}, "q7_c01_trial.wrd", 1, 1},
      {"a trial without a non-everyday part", "d D u D d D", {}, "q7_c02_trial.wrd", 1, 1},
      {"the prologue has only its start", "d D D W d u D", {}, "q7_prologue.wrd", 1, 1},
      {"event gallery", "u D D", {kGameModeEventGallery}, "", 1, 0},
      {"movie gallery", "u D d D", {kGameModeMovieGallery}, "", 1, 0},
      {"artwork gallery", "u D d d D", {kGameModeArtWorkGallery}, "", 1, 0},
      {"sound gallery", "u D d d d D", {kGameModeSoundGallery}, "", 1, 0},
      {"intimacy events", "u D u u u D", {kGameModeShinmitsuEvent}, "", 1, 0},
      {"sound-effect checker", "u D u u D", {kGameModeSeChecker}, "", 1, 0},
      {"voice checker", "u D u D", {kGameModeVoiceChecker}, "", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    FakeServices services;
    EXPECT_EQ(Run(services, c.keys), c.reached);
    EXPECT_EQ(MainDispatch::end_state(), DebugMainMenu::State::kDone);
    EXPECT_STREQ(GetStoryStartName(), c.story);
    ASSERT_FALSE(services.residents.empty());
    EXPECT_EQ(services.residents.back(), c.resident);
    EXPECT_EQ(SaveData::IsTestPlay(), c.test_play);
    EXPECT_TRUE(services.Called("kill panels"));
    TearDown();
  }
}

TEST_F(DebugMainDispatchTest, ATestPlayContinuesAndTheExtraPanelReopensWhereItWas) {
  // With no test play, row 0 reads "ハジメカラ" and starts the first chapter;
  // then the flag is set and the next run reads "ツヅキカラ" and continues.
  FakeServices first;
  EXPECT_TRUE(Run(first, "D").empty());
  ASSERT_NE(first.Last(DebugMainPanel::kMain), nullptr);
  EXPECT_EQ(first.Last(DebugMainPanel::kMain)->has_continue, 0);
  FakeServices second;
  EXPECT_TRUE(Run(second, "D").empty());
  EXPECT_EQ(second.Last(DebugMainPanel::kMain)->has_continue, 1);
  EXPECT_STREQ(GetStoryStartName(), kDebugContinueScript);

  // The sound-effect checker launched from the extra panel comes back to it,
  // on "ＳＥチェッカー"; cancel there goes to the main panel where it was.
  FakeServices launch;
  EXPECT_EQ(Run(launch, "u D u u D"), std::vector<int32_t>{kGameModeSeChecker});
  FakeServices back;
  EXPECT_TRUE(Run(back, "").empty());
  const DebugMainPanelUpdate* extra = back.Last(DebugMainPanel::kExtra);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->visible, 1);
  EXPECT_EQ(extra->cursor, 8);
  EXPECT_EQ(back.Last(DebugMainPanel::kMain), nullptr);
  FakeServices cancel;
  EXPECT_TRUE(Run(cancel, "C").empty());
  EXPECT_EQ(cancel.Last(DebugMainPanel::kMain)->cursor, 7);
  EXPECT_EQ(cancel.Last(DebugMainPanel::kExtra)->visible, 0);
  // The debug title's reset opens on the main panel's first row.
  ResetDebugMainMenuState();
  FakeServices reset;
  EXPECT_TRUE(Run(reset, "").empty());
  EXPECT_EQ(reset.Last(DebugMainPanel::kExtra), nullptr);
  EXPECT_EQ(reset.Last(DebugMainPanel::kMain)->cursor, 0);
}

TEST_F(DebugMainMenuTest, ExtraActionsRunInsideTheModeAndComeBack) {
  FakeServices services;
  DebugMainMenu menu(services);
  menu.Start();
  // The prize machine runs, the menu's resident set comes back, the panel shows again.
  ASSERT_FALSE(Drive(menu, "u D d d d d D"));
  EXPECT_TRUE(services.Called("prize machine"));
  EXPECT_EQ(services.residents.back(), DebugMainMenu::kMenuResident);
  EXPECT_EQ(menu.state(), DebugMainMenu::State::kExtra);
  EXPECT_EQ(services.Last(DebugMainPanel::kExtra)->visible, 1);
  EXPECT_EQ(services.Last(DebugMainPanel::kExtra)->cursor, 4);
  // The vending machine does nothing; the casino script runs to its end.
  ASSERT_FALSE(Drive(menu, "d D"));
  EXPECT_EQ(menu.state(), DebugMainMenu::State::kExtra);
  ASSERT_FALSE(Drive(menu, "d D"));
  EXPECT_TRUE(services.Called("casino start"));
  EXPECT_TRUE(services.Called("casino stop"));
  EXPECT_EQ(menu.state(), DebugMainMenu::State::kExtra);
  EXPECT_EQ(services.Last(DebugMainPanel::kExtra)->visible, 1);
  // A casino script that cannot start leaves the panel as it is.
  services.casino_frames = -1;
  services.calls.clear();
  ASSERT_FALSE(Drive(menu, "D"));
  EXPECT_FALSE(services.Called("casino stop"));
  EXPECT_EQ(menu.state(), DebugMainMenu::State::kExtra);

  // The best-record page of a chapter, and back to its window and list.
  ASSERT_FALSE(Drive(menu, "C d d D d D u D"));
  EXPECT_EQ(menu.state(), DebugMainMenu::State::kScore);
  const DebugMainPanelUpdate* score = services.Last(DebugMainPanel::kScore);
  ASSERT_NE(score, nullptr);
  std::vector<CheckerLine> lines;
  AddDebugMainPanelLines(*score, &lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Label(lines[0].wide), u"Chapter 1");
  EXPECT_EQ(Label(lines[1].wide), u"最高成績");
  ASSERT_FALSE(Drive(menu, "D"));
  EXPECT_EQ(menu.state(), DebugMainMenu::State::kChapterWindow);
  EXPECT_EQ(menu.window_cursor(), 3);
  ASSERT_FALSE(Drive(menu, "C"));
  EXPECT_EQ(menu.state(), DebugMainMenu::State::kChapterList);
  EXPECT_EQ(services.Last(DebugMainPanel::kChapter)->cursor, 1);
}

TEST_F(DebugMainMenuTest, OptionsChangeTheSaveImage) {
  struct Case {
    const char* name;
    const char* keys;  // from the option panel's first row
    int32_t row;
    int32_t before;
    int32_t after;
    int32_t volume_bits;  // of the last option post
  };
  using U = DebugMainPanelUpdate;
  const Case cases[] = {
      {"held right stops at 10", "R R R", kDebugOptionBgm, 9, 10, U::kBgm},
      {"a new right press at 10 sets 1", "r", kDebugOptionBgm, 10, 1, U::kBgm},
      {"held left stops at 1", "d L L", kDebugOptionSe, 2, 1, U::kSe},
      {"a new left press at 1 sets 10", "d d l", kDebugOptionVoice, 1, 10, U::kVoice},
      {"the text speed sets no volume", "d d d R", kDebugOptionTextSpeed, 4, 5, 0},
      {"the cursor speed stops at 5", "d d d d R", kDebugOptionCursorSpeed, 5, 5, U::kBgm | U::kSe | U::kVoice},
      {"the cursor speed wraps on a new press", "d d d d r", kDebugOptionCursorSpeed, 5, 1, 0},
      {"camera sway: a right press chooses the right label", "u u u u r", kDebugOptionCameraSway, 1, 0, 0},
      {"camera sway: a held right does nothing", "u u u u R", kDebugOptionCameraSway, 1, 1,
       U::kBgm | U::kSe | U::kVoice},
      {"invert: a left press chooses the left label", "u u u l", kDebugOptionVerticalInvert, 1, 0, 0},
      {"move control: a right press", "u u r", kDebugOptionMoveControl, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    FakeServices services;
    DebugMainMenu menu(services);
    menu.Start();
    SetDebugOption(c.row, c.before);
    // The option panel, then a reset of the options first so that every case starts alike.
    ASSERT_FALSE(Drive(menu, "u u D"));
    ASSERT_EQ(menu.state(), DebugMainMenu::State::kOption);
    SetDebugOption(c.row, c.before);
    ASSERT_FALSE(Drive(menu, c.keys));
    EXPECT_EQ(GetDebugOption(c.row), c.after);
    const DebugMainPanelUpdate* option = services.Last(DebugMainPanel::kOption);
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->cursor, c.row);
    if (c.before != c.after) {
      EXPECT_EQ(option->apply_volumes, c.volume_bits);
      EXPECT_EQ(option->options[c.row], c.after);
      EXPECT_STREQ(option->se, kDebugSeCursor);
    }
    TearDown();
  }
}

TEST_F(DebugMainMenuTest, ResetRowAndOptionPanelTexts) {
  FakeServices services;
  DebugMainMenu menu(services);
  menu.Start();
  ASSERT_FALSE(Drive(menu, "u u D"));
  SetDebugOption(kDebugOptionBgm, 3);
  SetDebugOption(kDebugOptionCursorSpeed, 4);
  // A fresh up press on the first row selects "初期設定に戻す"; decide there resets the options.
  ASSERT_FALSE(Drive(menu, "u D"));
  const DebugMainPanelUpdate* option = services.Last(DebugMainPanel::kOption);
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(option->cursor, kDebugOptionReset);
  EXPECT_STREQ(option->se, kDebugSeDecide);
  EXPECT_EQ(option->apply_volumes,
            DebugMainPanelUpdate::kBgm | DebugMainPanelUpdate::kSe | DebugMainPanelUpdate::kVoice);
  SaveData::SetBgmVolume(3);
  SaveData::ResetOptions();
  const int32_t default_bgm = SaveData::GetBgmVolume();
  EXPECT_EQ(option->options[kDebugOptionBgm], default_bgm);
  EXPECT_NE(option->options[kDebugOptionBgm], 3);

  // The texts: the level bar fills up to the value, the speed bar shows
  // exactly one magenta square, a two-way row its value's label magenta.
  DebugMainPanelUpdate state = *option;
  state.cursor = 0;
  state.options[kDebugOptionBgm] = 7;
  state.options[kDebugOptionCursorSpeed] = 2;
  state.options[kDebugOptionCameraSway] = 0;
  std::vector<CheckerLine> lines;
  AddDebugMainPanelLines(state, &lines);
  auto squares = [&lines](float y, uint32_t color) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const CheckerLine& l) { return l.y == y && l.color == color && Label(l.wide) == u"■"; });
  };
  const float bgm_y = kDebugOptionRowsY;
  const float speed_y = kDebugOptionRowsY + 4 * kDebugMainRowPitch;
  EXPECT_EQ(squares(bgm_y, kDebugMainMagenta), 7);
  EXPECT_EQ(squares(bgm_y, kDebugMainGrey), 3);
  EXPECT_EQ(squares(speed_y, kDebugMainMagenta), 1);
  EXPECT_EQ(squares(speed_y, kDebugMainGrey), 4);
  for (const CheckerLine& line : lines) {
    const std::u16string text = Label(line.wide);
    if (text == u"■" && line.y == speed_y && line.color == kDebugMainMagenta) {
      EXPECT_EQ(line.x, 1140.0f);
    } else if (text == u"なし") {
      EXPECT_EQ(line.color, kDebugMainMagenta);
    } else if (text == u"あり") {
      EXPECT_EQ(line.color, kDebugMainWhite);
    } else if (text == u"ＢＧＭ音量") {
      EXPECT_EQ(line.color, kDebugMainWhite);
    }
  }
  // The cursor's row (0) stands on the red bar across the option panel.
  DebugMainBar bar{};
  ASSERT_TRUE(DebugMainPanelBar(state, &bar));
  EXPECT_EQ(bar.left, 360.0f);
  EXPECT_EQ(bar.right, 1560.0f);
  EXPECT_EQ(bar.top, bgm_y - 8.0f);
  EXPECT_EQ(bar.bottom, bgm_y + 40.0f);
  // Cancel goes back to the main panel.
  ASSERT_FALSE(Drive(menu, "C"));
  EXPECT_EQ(menu.state(), DebugMainMenu::State::kMain);
  EXPECT_EQ(services.Last(DebugMainPanel::kMain)->cursor, 6);
}

TEST_F(DebugMainMenuTest, PanelsListTheirRowsInWhiteWithTheCursorsRowOnARedBar) {
  FakeServices services;
  DebugMainMenu menu(services);
  menu.Start();
  ASSERT_FALSE(Drive(menu, "d D d D"));
  ASSERT_EQ(menu.state(), DebugMainMenu::State::kChapterWindow);
  struct Case {
    DebugMainPanel panel;
    std::vector<std::u16string> labels;
    int32_t red_row;
    float first_y;
    float bar_right;
  };
  const Case cases[] = {
      {DebugMainPanel::kChapter, {u"Prologue", u"Chapter 1", u"Chapter 2"}, 1, kDebugChapterListY, 960.0f},
      {DebugMainPanel::kChapterWindow,
       {u"チャプターの最初から始める", u"非日常編から始める", u"学級裁判から始める", u"学級裁判の最高成績を確認する"},
       0,
       kDebugMainRowsY,
       1160.0f},
  };
  for (const Case& c : cases) {
    const DebugMainPanelUpdate* post = services.Last(c.panel);
    ASSERT_NE(post, nullptr);
    DebugMainPanelUpdate shown = *post;
    shown.visible = 1;  // the list was hidden when the window opened
    std::vector<CheckerLine> lines;
    AddDebugMainPanelLines(shown, &lines);
    ASSERT_EQ(lines.size(), c.labels.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(Label(lines[i].wide), c.labels[i]);
      EXPECT_EQ(lines[i].x, kDebugMainRowsX);
      EXPECT_EQ(lines[i].y, c.first_y + kDebugMainRowPitch * float(i));
      EXPECT_EQ(lines[i].color, kDebugMainWhite);
    }
    DebugMainBar bar{};
    ASSERT_TRUE(DebugMainPanelBar(shown, &bar));
    const float line = c.first_y + kDebugMainRowPitch * float(c.red_row);
    EXPECT_EQ(bar.left, kDebugMainRowsX);
    EXPECT_EQ(bar.right, c.bar_right);
    EXPECT_EQ(bar.top, line - 8.0f);
    EXPECT_EQ(bar.bottom, line + 40.0f);
  }
  // Hidden panels show nothing; the main panel has its heading and eight rows.
  std::vector<CheckerLine> lines;
  AddDebugMainPanelLines(*services.Last(DebugMainPanel::kMain), &lines);
  EXPECT_TRUE(lines.empty());
  DebugMainBar hidden_bar{};
  EXPECT_FALSE(DebugMainPanelBar(*services.Last(DebugMainPanel::kMain), &hidden_bar));
  DebugMainPanelUpdate main = *services.Last(DebugMainPanel::kMain);
  main.visible = 1;
  AddDebugMainPanelLines(main, &lines);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_STREQ(lines[0].narrow, "DbgMainMenu");
  EXPECT_EQ(lines[0].x, kDebugMainHeadingX);
  EXPECT_EQ(Label(lines[8].wide), u"ＥＸＴＲＡ");
  DebugMainBar main_bar{};
  ASSERT_TRUE(DebugMainPanelBar(main, &main_bar));
  EXPECT_EQ(main_bar.top, kDebugMainRowsY + kDebugMainRowPitch - 8.0f);  // the chapter select row, still the main cursor
}

TEST_F(DebugMainMenuTest, ResidentWaitsEndWithAMessageAndAWayBack) {
  struct Case {
    const char* name;
    bool fails;
    const char* keys;  // before the decide that starts the wait
    const char* message_part;
    const char* choice;
    DebugMainMenu::State after;
    int32_t mode;  // the mode set after the choice (16: none)
  };
  using S = DebugMainMenu::State;
  const Case cases[] = {
      {"never ready at the start, go on", false, "", "did not load in time", "D", S::kMain, kGameModeDebugMain},
      {"fails at the start, back", true, "", "could not be loaded", "C", S::kDone, kGameModeDebugTitle},
      {"never ready before a mode, go on", false, "d d", "did not load in time", "D", S::kDone, kGameModeSuccess},
      {"never ready before a mode, back", false, "d d", "did not load in time", "C", S::kDone, kGameModeDebugTitle},
      {"never ready after the prize machine", false, "u D d d d d", "did not load in time", "D", S::kExtra,
       kGameModeDebugMain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    FakeServices services;
    SetGameMode(kGameModeDebugMain);
    DebugMainMenu menu(services);
    menu.Start();
    if (c.keys[0] != '\0') {
      ASSERT_FALSE(Drive(menu, c.keys));  // the start's wait passes
      services.resident_frames = -1;
      services.resident_fails = c.fails;
      // Decide, now that the set does not come.
      ASSERT_FALSE(menu.Step(q7test::DebugKeys("D")));
    } else {
      services.resident_frames = -1;
      services.resident_fails = c.fails;
    }
    for (int32_t i = 0; i < kDebugMenuLoadTimeout && menu.state() != S::kLoadFailed; ++i)
      ASSERT_FALSE(menu.Step(DebugMenuInput{}));
    ASSERT_EQ(menu.state(), S::kLoadFailed);
    EXPECT_NE(std::string(menu.message()).find(c.message_part), std::string::npos) << menu.message();
    EXPECT_NE(std::string(menu.message()).find("the debug title"), std::string::npos) << menu.message();
    const DebugMainPanelUpdate* message = services.Last(DebugMainPanel::kMessage);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->visible, 1);
    EXPECT_STREQ(message->message, menu.message());
    // Waiting changes nothing; the choice ends the wait.
    for (int32_t i = 0; i < 2 * kDebugMenuLoadTimeout; ++i) ASSERT_FALSE(menu.Step(DebugMenuInput{}));
    menu.Step(q7test::DebugKeys(c.choice));
    EXPECT_EQ(menu.state(), c.after);
    EXPECT_EQ(GetGameMode(), c.mode);
    EXPECT_EQ(services.Last(DebugMainPanel::kMessage)->visible, 0);
    TearDown();
  }
}

}  // namespace
