// The adventure facade's screens of the story's lines without a flash
// manager (state only): the message window types a line into its text
// dictionary at the display speed times the text-speed factor (English, option
// 8: 8 units per unit of speed), tags whole; the button wait ends on decide
// (a first press completes the line) or, in auto mode, by itself; the name
// plate's changes; the choice window's cursor, pick, time-out and marks; and
// the player's input read through PadInputManager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adventure/adv_ui_manager.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"

namespace {

std::u16string Dictionary(const AdvUiManager& ui) { return ui.GetMessageWindow().GetDictionaryText(); }

class AdvUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input_ = PadInputManager::Create();
    input_->SetPad(&pad_);
  }
  void TearDown() override { PadInputManager::Destroy(); }
  // One frame with these pad buttons pressed.
  void Frame(AdvUiManager& ui, uint32_t pressed = 0) {
    pad_.SetButtons(pressed, pressed);
    ui.Update();
    pad_.SetButtons(0, 0);
  }

  PadInputManager* input_ = nullptr;
  KtPad pad_{0};
};

constexpr uint32_t kDecide = 0x20;
constexpr uint32_t kUp = 0x1;
constexpr uint32_t kDown = 0x2;

TEST_F(AdvUiTest, ALineIsTypedIntoTheDictionaryAtTheDisplaySpeedTagsWhole) {
  struct Case {
    const char16_t* line;
    float speed;
    std::vector<std::u16string> frames;  // the line part after the normal tag, frame by frame
  };
  const Case cases[] = {
      {u"Harbour", 0.25f, {u"Ha", u"Harb", u"Harbou", u"Harbour", u"Harbour"}},  // the first frame at once
      {u"Harbour", 0.0625f, {u"", u"H", u"H", u"Ha"}},
      {u"Harbour lanterns", 2.0f, {u"Harbour lanterns", u"Harbour lanterns"}},
      {u"A<CLT=cltSTRONG>gull<CLT=cltNORMAL>!", 0.25f,
       {u"A<CLT=cltSTRONG>g", u"A<CLT=cltSTRONG>gul", u"A<CLT=cltSTRONG>gull<CLT=cltNORMAL>!",
        u"A<CLT=cltSTRONG>gull<CLT=cltNORMAL>!"}},  // the end of the line takes its own unit
      {u"a < b", 2.0f, {u"a < b"}},  // a '<' without '>' runs to the end of the line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.frames.back().begin(), c.frames.back().end()));
    AdvUiManager ui(AdvUiManager::kKindAdventure);
    ui.SetMessageText(c.line, c.speed);
    EXPECT_EQ(ui.GetMessageText(), std::u16string(c.line));
    for (size_t i = 0; i < c.frames.size(); ++i) {
      if (i > 0) Frame(ui);
      EXPECT_EQ(Dictionary(ui), u"<CLT=cltNORMAL>" + c.frames[i]) << "frame " << i;
    }
    EXPECT_EQ(ui.GetMessageWindow().IsComplete(), u"<CLT=cltNORMAL>" + std::u16string(c.line) == Dictionary(ui));
  }
  AdvUiManager ui(AdvUiManager::kKindAdventure);
  ui.SetMessageText(u"Gone", 2.0f);
  ui.ResetMessageWindow();
  EXPECT_EQ(Dictionary(ui), u"<CLT=cltNORMAL>");
  EXPECT_EQ(ui.GetWindowState(), 1);
}

TEST_F(AdvUiTest, TheButtonWaitEndsOnDecideOrByItselfInAutoMode) {
  // Decide while typing completes the line; the next decide ends the wait once.
  AdvUiManager ui(AdvUiManager::kKindAdventure);
  ui.SetMessageText(u"The tide clock strikes three.", 2.0f);
  ui.SetAwaitButton(1);
  Frame(ui, kDecide);
  EXPECT_TRUE(ui.GetMessageWindow().IsComplete());
  EXPECT_FALSE(ui.TakeMessageDone());
  Frame(ui);
  EXPECT_EQ(ui.GetMessageWindow().IsMarkerShown(), 1);
  EXPECT_FALSE(ui.TakeMessageDone());
  Frame(ui, kDecide);
  EXPECT_FALSE(ui.TakeMessageDone()) << "done once the page icon has played \"fl_ok\"";
  Frame(ui);
  EXPECT_TRUE(ui.TakeMessageDone());
  EXPECT_FALSE(ui.TakeMessageDone());
  EXPECT_EQ(ui.GetMessageWindow().IsAwaitingButton(), 0);
  EXPECT_EQ(ui.GetWindowState(), 2);
  // Without a wait decide does nothing.
  Frame(ui, kDecide);
  EXPECT_FALSE(ui.TakeMessageDone());

  // Auto mode: the line types (three frames at two units a frame after the
  // first, the last one reaching its end), waits 6 x 2 + 120 frames
  // (English), and is cleared a frame later.
  ui.SetAutoMode(1);
  ui.SetMessageText(u"Gulls.", 0.25f);
  ui.SetAwaitButton(1);
  int frames = 0;
  while (!ui.TakeMessageDone() && frames < 1000) {
    Frame(ui);
    ++frames;
  }
  EXPECT_EQ(frames, 3 + 132 + 1);

  // The keyboard's decide action (return) counts as well.
  ui.SetAutoMode(0);
  ui.SetMessageText(u"", 2.0f);
  ui.SetAwaitButton(1);
  Frame(ui);
  KtKeySet keys;
  keys.Set(kGameKeyReturn);
  input_->keyboard().Update(keys);
  input_->MarkWindowFrameBegun();
  input_->TakeWindowFrameFlag();
  ui.Update();
  EXPECT_EQ(ui.GetWindowState(), 4);
  Frame(ui);
  EXPECT_TRUE(ui.TakeMessageDone());
}

TEST_F(AdvUiTest, TheNamePlateAppearsChangesAndGoes) {
  // The plate's label as the speaker changes on an open window (the hero is character 0).
  AdvUiManager ui(AdvUiManager::kKindAdventure);
  EXPECT_EQ(ui.SetNamePlate(15, 15, 0), 0);
  ui.SetMessageText(u"Open.", 2.0f);  // the first line opens the window with its speaker's look
  EXPECT_STREQ(ui.GetMessageWindow().GetFlash(AdvMessageWindow::kConversation).GetLabel(), "fl_nomal_in");
  EXPECT_STREQ(ui.GetMessageWindow().GetFlash(AdvMessageWindow::kPlate).GetLabel(), "fl_in");
  struct Step {
    int32_t speaker, plate, third;
    const char* label;  // the plate's label after the change
    bool shown;
  };
  const Step steps[] = {
      {15, 15, 3, "fl_in", true}, {0, 0, 0, "fl_hero_in_2", true},
      {7, 999, 0, "fl_hero_out_2", true}, {-1, -1, 0, "fl_out", false}, {998, 998, 0, "fl_out", false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.speaker);
    while (ui.SetNamePlate(s.speaker, s.plate, s.third) != 0) Frame(ui);
    Frame(ui);
    Frame(ui);
    EXPECT_STREQ(ui.GetMessageWindow().GetFlash(AdvMessageWindow::kPlate).GetLabel(), s.label);
    EXPECT_EQ(ui.GetNamePlate().IsShown(), s.shown);
    EXPECT_EQ(ui.GetNamePlate().GetThird(), s.third);
  }
  EXPECT_EQ(ui.GetNamePlate().GetPlateChara(), 998);
}

TEST_F(AdvUiTest, TheChoiceWindowPicksByCursorTimesOutAndKeepsItsMarks) {
  const char16_t* texts[4] = {u"Ask the ferryman", u"Walk on", nullptr, nullptr};
  // The facade's first frame loads the window; a choice then takes three
  // frames to come to the start answer and wait for the player, and the
  // answer comes out on the frame after the pick.
  constexpr int kWayIn = 3;
  struct Case {
    const char* name;
    int32_t time;
    std::vector<uint32_t> presses;  // one frame each, after the way in
    const char* pick;               // "" none yet
    int32_t cursor;
  };
  const Case cases[] = {
      {"decide at once", 0, {kDecide, 0}, "Choice0", 0},
      {"down, decide", 0, {kDown, kDecide, 0}, "Choice1", 1},
      {"up wraps round", 0, {kUp, kDecide, 0}, "Choice1", 1},
      {"down twice wraps", 0, {kDown, kDown, kDecide, 0}, "Choice0", 0},
      {"no time: waits", 0, std::vector<uint32_t>(200, 0u), "", 0},
      {"the time runs out", 3, {0, 0, 0, 0}, "ChkTimeOut", -1},
      {"answered in time", 5, {0, kDown, kDecide, 0}, "Choice1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdvUiManager ui(AdvUiManager::kKindAdventure);
    Frame(ui);
    ASSERT_EQ(ui.OpenChoice(2, 0, c.time, texts, 0), 1);
    EXPECT_EQ(ui.GetTimerDisplay().frames_left, c.time);
    for (int i = 0; i < kWayIn; ++i) Frame(ui);
    EXPECT_EQ(ui.IsBusy(), 1);
    char pick[AdvChoiceWindow::kPickCapacity] = {};
    bool picked = false;
    for (uint32_t press : c.presses) {
      EXPECT_FALSE(picked) << "a pick comes once";
      Frame(ui, press);
      picked = ui.TakeChoicePick(pick);
    }
    EXPECT_EQ(picked, c.pick[0] != '\0');
    if (picked) {
      EXPECT_STREQ(pick, c.pick);
      EXPECT_EQ(ui.IsBusy(), 0);
    }
    EXPECT_EQ(ui.GetChoiceWindow().GetCursor(), c.cursor);
  }
  // Marks: the answers picked stay marked until the checks are reset.
  AdvUiManager ui(AdvUiManager::kKindAdventure);
  Frame(ui);
  ASSERT_EQ(ui.OpenChoice(3, 0, 0, texts, 1), 1);
  EXPECT_EQ(std::u16string(ui.GetChoiceWindow().GetText(0)), u"Ask the ferryman");
  EXPECT_EQ(ui.GetChoiceWindow().GetText(2)[0], u'\0');
  for (uint32_t press : {0u, 0u, 0u, kDecide, 0u}) Frame(ui, press);
  ASSERT_EQ(ui.OpenChoice(3, 0, 0, texts, 1), 1);
  for (uint32_t press : {0u, 0u, 0u, kDown, kDecide, 0u}) Frame(ui, press);
  EXPECT_EQ(ui.GetChoiceWindow().GetMark(1), 1);
  EXPECT_EQ(ui.GetChoiceWindow().GetMark(2), 1);
  ui.ResetChoiceChecks();
  EXPECT_EQ(ui.GetChoiceWindow().GetMark(1) + ui.GetChoiceWindow().GetMark(2), 0);

  // The story's flags: the window waits for the script to hold at the branch
  // list, and an open menu stops the time and the keys.
  ASSERT_EQ(ui.OpenChoice(2, 0, 3, texts, 0), 1);
  ui.SetStoryFlags(0, 0);
  for (int i = 0; i < 10; ++i) Frame(ui, kDown);
  EXPECT_EQ(ui.GetChoiceWindow().GetState(), AdvChoiceWindow::kStateSlideIn);
  ui.SetStoryFlags(1, 1);
  for (int i = 0; i < 10; ++i) Frame(ui, i % 2 == 0 ? kDown : kDecide);
  EXPECT_EQ(ui.GetChoiceWindow().GetTimeLeft(), 3);
  EXPECT_EQ(ui.GetChoiceWindow().GetCursor(), 0);
  ui.SetStoryFlags(1, 0);
  char pick[AdvChoiceWindow::kPickCapacity] = {};
  for (int i = 0; i < 4; ++i) Frame(ui);
  ASSERT_TRUE(ui.TakeChoicePick(pick));
  EXPECT_STREQ(pick, "ChkTimeOut");
}

}  // namespace
