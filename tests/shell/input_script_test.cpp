// Scripted input: the script's text form, and its presses reaching the game's
// input actions through the pad server, the keyboard server and the pad the
// game keeps, frame by frame as a real device's would.
#include "shell/input_script.h"

#include <gtest/gtest.h>

#include <memory>

#include "media/keyboard_server.h"
#include "media/media_install.h"
#include "media/mouse.h"
#include "media/mouse_server.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "media/pad_server.h"

namespace {

platform::ScriptedPress Press(int64_t frame, uint32_t buttons, int64_t frames = 1) {
  platform::ScriptedPress press;
  press.frame = frame;
  press.frames = frames;
  press.buttons = buttons;
  return press;
}

// A press keyed on an event (buttons 0: decide).
platform::ScriptedPress Keyed(int64_t frame, uint32_t buttons, const char* after, int32_t group, int64_t every,
                              int64_t frames) {
  platform::ScriptedPress press = Press(frame, buttons, frames);
  press.decide = buttons == 0;
  press.after = after;
  press.group = group;
  press.every = every;
  return press;
}

TEST(InputScriptTest, LinesBecomePressesInOrder) {
  platform::ScriptedPress decide = Press(120, 0);
  decide.decide = true;
  platform::ScriptedPress cancel = Press(7, 0, 3);
  cancel.cancel = true;
  platform::ScriptedPress key_z = Press(301, 0);
  key_z.keys[36 / 32] = 1u << (36 % 32);  // key_z is key 36
  platform::ScriptedPress page_down = Press(0, 0, 2);
  page_down.keys[109 / 32] = 1u << (109 % 32);
  platform::ScriptedPress lstick = Press(10, 0, 20);
  lstick.axis_mask = 0x3;
  lstick.axes[0] = 0.8f;
  platform::ScriptedPress rstick = Press(10, 0);
  rstick.axis_mask = 0xC;
  rstick.axes[2] = -1.0f;
  rstick.axes[3] = 0.5f;
  platform::ScriptedPress triggers[2] = {Press(11, 0, 3), Press(11, 0)};
  triggers[0].axis_mask = 0x10;
  triggers[0].axes[4] = 0.25f;
  triggers[1].axis_mask = 0x20;
  triggers[1].axes[5] = 1.0f;
  platform::ScriptedPress mouse = Press(30, 0);
  mouse.mouse_x = 12;
  mouse.mouse_y = -4;
  platform::ScriptedPress wheel = Press(30, 0, 3);
  wheel.wheel = -1;
  platform::ScriptedPress clicks[3] = {Press(31, 0, 2), Press(31, 0), Press(31, 0)};
  clicks[0].mouse_buttons = 0x1;
  clicks[1].mouse_buttons = 0x2;
  clicks[2].mouse_buttons = 0x4;
  platform::ScriptedPress point = Press(32, 0, 2);
  point.point = true;
  point.point_x = 1919;
  point.point_y = 0;
  platform::ScriptedPress repeated_click = Keyed(4, 0, "BTN", 0, 10, 3);
  repeated_click.decide = false;
  repeated_click.mouse_buttons = 0x1;
  const struct {
    const char* text;
    std::vector<platform::ScriptedPress> presses;
  } cases[] = {
      {"", {}},
      {"# only a comment\n\n   \n", {}},
      {"120 decide\n300 down\n", {decide, Press(300, 0x2)}},
      {"300 down:40 # held, so it repeats\r\n", {Press(300, 0x2, 40)}},
      {"301 key_z start\n7 cancel:3", {key_z, Press(301, 0x400000), cancel}},
      {"\t0\tpage_down:2  rstick_right", {page_down, Press(0, 0x80000)}},
      {"after \"mode 0 (logo) -> 1 (title)\" 10/20 decide:3\n5 up\nafter \"0038 BTN\"\t4 down x # two\n",
       {Keyed(10, 0, "mode 0 (logo) -> 1 (title)", 0, 20, 3), Press(5, 0x1), Keyed(4, 0x2, "0038 BTN", 1, 0, 1),
        Keyed(4, 0x80, "0038 BTN", 1, 0, 1)}},
      {"10 lstick:0.8,0:20 rstick:-1,+0.5\n11 ltrigger:0.25:3 rtrigger:1", {lstick, rstick, triggers[0], triggers[1]}},
      {"30 mouse:12,-4 wheel:-1:3\n31 click_left:2 click_right click_middle", {mouse, wheel, clicks[0], clicks[1], clicks[2]}},
      {"32 point:1919,0:2", {point}},
      {"after \"BTN\" 4/10 click_left:3", {repeated_click}},
  };
  for (const auto& c : cases) {
    std::vector<platform::ScriptedPress> presses;
    std::string error;
    ASSERT_TRUE(ParseInputScript(c.text, &presses, &error)) << c.text << ": " << error;
    EXPECT_EQ(presses, c.presses) << c.text;
  }
}

TEST(InputScriptTest, AFaultNamesItsLineAndWhat) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"10 decide\ndecide 10\n", "2: a line starts with its logic frame (a whole number from 0), not \"decide\""},
      {"-1 decide", "1: a line starts with its logic frame (a whole number from 0), not \"-1\""},
      {"99999999999 decide", "1: a line starts with its logic frame (a whole number from 0), not \"99999999999\""},
      {"\n\n12\n", "3: frame 12 names no button or key"},
      {"5 jump", "1: unknown button or key \"jump\""},
      {"5 decide:0", "1: \"decide:0\": the frames after ':' must be a whole number from 1 on"},
      {"5 decide:", "1: \"decide:\": the frames after ':' must be a whole number from 1 on"},
      {"5 :4", "1: unknown button or key \"\""},
      {"5/10 decide", "1: \"5/10\": only a line keyed on an event repeats its presses"},
      {"after mode 10 decide", "1: \"after\" takes the event's text in double quotes (not empty, no '#')"},
      {"after \"\" 10 decide", "1: \"after\" takes the event's text in double quotes (not empty, no '#')"},
      {"after \"BTN # x\" 10 decide", "1: \"after\" takes the event's text in double quotes (not empty, no '#')"},
      {"after \"BTN\"", "1: the event's text is followed by the frames after it and a button"},
      {"after \"BTN\" decide", "1: the event's text is followed by the frames after it (a whole number from 0), not \"decide\""},
      {"after \"BTN\" 4/0 decide", "1: \"4/0\": the frames between repeats after '/' must be a whole number from 1 on"},
      {"after \"BTN\" 4/10 return:10", "1: \"return:10\": a repeated press must be let go before it comes again"},
      {"after \"BTN\" 4/10 decide:10", "1: \"decide:10\": a repeated press must be let go before it comes again"},
      {"after \"BTN\" 4/10 mouse:1,0", "1: \"mouse:1,0\": a repeated press takes buttons, keys and clicks only"},
      {"after \"BTN\" 4/10 wheel:1", "1: \"wheel:1\": a repeated press takes buttons, keys and clicks only"},
      {"after \"BTN\" 4/10 point:5,5", "1: \"point:5,5\": a repeated press takes buttons, keys and clicks only"},
      {"5 lstick", "1: \"lstick\": lstick takes its values after ':'"},
      {"5 lstick:0.5", "1: \"lstick:0.5\": a stick takes x,y, each from -1 to 1 (y grows downwards)"},
      {"5 rstick:1.5,0", "1: \"rstick:1.5,0\": a stick takes x,y, each from -1 to 1 (y grows downwards)"},
      {"5 lstick:a,0:3", "1: \"lstick:a,0:3\": a stick takes x,y, each from -1 to 1 (y grows downwards)"},
      {"5 lstick:0,1:0", "1: \"lstick:0,1:0\": the frames after ':' must be a whole number from 1 on"},
      {"5 ltrigger:-0.1", "1: \"ltrigger:-0.1\": a trigger takes one value from 0 to 1"},
      {"5 rtrigger:0.5,1", "1: \"rtrigger:0.5,1\": a trigger takes one value from 0 to 1"},
      {"5 mouse:0,0", "1: \"mouse:0,0\": the mouse takes its motion a frame as whole pixels x,y (not both 0, at most 10000)"},
      {"5 mouse:1.5,2", "1: \"mouse:1.5,2\": the mouse takes its motion a frame as whole pixels x,y (not both 0, at most 10000)"},
      {"5 wheel:0", "1: \"wheel:0\": the wheel takes its notches a frame (a whole number, not 0, at most 100)"},
      {"5 wheel:nan", "1: \"wheel:nan\": the wheel takes its notches a frame (a whole number, not 0, at most 100)"},
      {"5 click_side", "1: unknown button or key \"click_side\""},
      {"5 point:1920,10", "1: \"point:1920,10\": the cursor is pointed at whole pixels x,y of the 1920 x 1080 screen (x 0-1919, y 0-1079)"},
      {"5 point:10,-1", "1: \"point:10,-1\": the cursor is pointed at whole pixels x,y of the 1920 x 1080 screen (x 0-1919, y 0-1079)"},
      {"5 point:10", "1: \"point:10\": the cursor is pointed at whole pixels x,y of the 1920 x 1080 screen (x 0-1919, y 0-1079)"},
      {"5 point", "1: \"point\": point takes its values after ':'"},
  };
  for (const auto& c : cases) {
    std::vector<platform::ScriptedPress> presses;
    std::string error;
    EXPECT_FALSE(ParseInputScript(c.text, &presses, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// The game's side of a headless run: the pad server with the game's pad in
// slot 0, the keyboard server, the input layer reading them, and the device.
class ScriptedInputTest : public ::testing::Test {
 protected:
  void Play(const char* script) {
    std::vector<platform::ScriptedPress> presses;
    std::string error;
    ASSERT_TRUE(ParseInputScript(script, &presses, &error)) << error;
    device_ = std::make_unique<platform::ScriptedInputDevice>(std::move(presses));
    KtMediaSetInputDevice(device_.get());
    pad_.SetRepeat(30, 4);
    pads_.SetDecideMask(0x20);
    pads_.SetCancelMask(0x40);
    pads_.SetPad(0, &pad_);
    input_.SetPad(&pad_);
  }
  void TearDown() override { KtMediaSetInputDevice(nullptr); }
  // One logic frame: the window frame before it, then the logic thread's pad poll.
  void Frame() {
    keyboards_.Update();
    input_.MarkWindowFrameBegun();
    input_.TakeWindowFrameFlag();
    pads_.Update();
  }

  KtKeyboardServer keyboards_;  // before the input layer, whose keyboard registers with it
  KtPadServer pads_;
  KtPad pad_{0};
  PadInputManager input_;
  std::unique_ptr<platform::ScriptedInputDevice> device_;
};

TEST_F(ScriptedInputTest, DecideTriggersOnItsFrameOnly) {
  Play("120 decide\n300 down\n301 decide\n");
  std::vector<int32_t> decide_frames, down_frames;
  for (int32_t frame = 0; frame < 400; ++frame) {
    Frame();
    if (input_.IsDecideTrigger(1)) decide_frames.push_back(frame);
    if (pad_.IsTrigger(0x2)) down_frames.push_back(frame);
  }
  EXPECT_EQ(decide_frames, (std::vector<int32_t>{120, 301}));
  EXPECT_EQ(down_frames, (std::vector<int32_t>{300}));
}

// Keyed lines wait for their events in order; a repeated press comes again
// until the next event, however late the events come.
TEST_F(ScriptedInputTest, KeyedPressesFollowTheReportedEvents) {
  Play("2 down\n"
       "after \"-> 1 (title)\" 3/10 decide\n"
       "after \"BTN\" 5 down decide\n"
       "after \"BTN\" 0 up\n");
  std::vector<int32_t> decide, down, up;
  const auto run = [&](int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
      const int32_t frame = static_cast<int32_t>(device_->next_frame());
      Frame();
      if (input_.IsDecideTrigger(1)) decide.push_back(frame);
      if (pad_.IsTrigger(0x2)) down.push_back(frame);
      if (pad_.IsTrigger(0x1)) up.push_back(frame);
    }
  };
  run(20);
  device_->Report("story 0010 BTN");  // not yet: the title line waits for its own event first
  run(5);
  device_->Report("mode 0 (logo) -> 1 (title)");  // at frame 25: decide from 28, every 10
  run(30);
  device_->Report("story 0038 BTN");  // at frame 55: stops the repeats, arms the next line
  run(10);
  device_->Report("story 0040 BTN");
  run(3);
  EXPECT_EQ(decide, (std::vector<int32_t>{28, 38, 48, 60}));
  EXPECT_EQ(down, (std::vector<int32_t>{2, 60}));
  EXPECT_EQ(up, (std::vector<int32_t>{65}));
}

// The commands that run on in the same burst as the keyed one (the story
// has not waited for the press yet) leave the repeats going; the first event
// once a press was made stops them.
TEST_F(ScriptedInputTest, RepeatsOutlastTheCommandsBeforeTheFirstPress) {
  Play("after \"LOC 9\" 4/10 decide\n");
  std::vector<int32_t> decide;
  const auto run = [&](int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
      const int32_t frame = static_cast<int32_t>(device_->next_frame());
      Frame();
      if (input_.IsDecideTrigger(1)) decide.push_back(frame);
    }
  };
  run(10);
  device_->Report("story 0010 LOC 9");  // at frame 10: decide from 14, every 10
  device_->Report("story 0014 WAIT 5");
  run(2);
  device_->Report("story 0018 BTN");  // frame 12: still before the first press
  run(20);
  device_->Report("story 0020 LOC 10");  // frame 32: after the presses at 14 and 24
  run(20);
  EXPECT_EQ(decide, (std::vector<int32_t>{14, 24}));
}

// A repeated key comes again like a button, on the logic frames of the
// button's presses, until the first event once a press was made.
TEST_F(ScriptedInputTest, RepeatedKeysComeAgainUntilTheStoryMovesOn) {
  Play("after \"LOC 9\" 4/10 return\n");
  std::vector<int32_t> decide;
  const auto run = [&](int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
      const int32_t frame = static_cast<int32_t>(device_->next_frame());
      Frame();
      if (input_.IsDecideTrigger(1)) decide.push_back(frame);
    }
  };
  run(10);
  device_->Report("story 0010 LOC 9");  // at frame 10: Return from 14, every 10
  run(22);
  device_->Report("story 0020 LOC 10");  // frame 32: after the presses at 14 and 24
  run(20);
  EXPECT_EQ(decide, (std::vector<int32_t>{14, 24}));
}

// Scripted keys and mouse input belong to logic frames: whether the window
// thread runs a frame for every logic frame, falls behind by several (a
// loaded machine) or runs several in one, each logic frame sees exactly the
// presses, releases, holds, wheel notches and motion scheduled for it, none
// merged, moved or seen twice, and a repeated key stops on the same frame.
TEST_F(ScriptedInputTest, KeysAndTheMouseMeetTheirLogicFramesWhateverTheWindowFramesDo) {
  const struct {
    const char* name;
    int32_t window_frames_per_logic_frame;  // 0: none between, -N: one every N logic frames
  } cases[] = {{"window slower (one per 4 logic frames)", -4},
               {"window much slower (one per 13)", -13},
               {"window as fast", 1},
               {"window faster (3 per logic frame)", 3},
               {"no window frame at all", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Play("3 return\n5 escape:4\n6 key_z\n7 key_z\n11 click_left\n12 click_left\n14 wheel:-2 mouse:5,0:2\n"
         "after \"LOC 9\" 4/10 return\n");
    KtMouseServer mice;
    KtMouse mouse;
    // Key actions of the first-run table: 13 Return, 10 Z, 11 Escape.
    std::vector<int32_t> enter, z, escape, escape_held, escape_released, any, click, unclick, wheel;
    std::vector<float> mouse_x;
    for (int32_t frame = 0; frame < 60; ++frame) {
      ASSERT_EQ(device_->next_frame(), frame);
      const int32_t windows = c.window_frames_per_logic_frame >= 0
                                  ? c.window_frames_per_logic_frame
                                  : (frame % -c.window_frames_per_logic_frame == 0 ? 1 : 0);
      for (int32_t w = 0; w < windows; ++w) {
        mice.Update();
        keyboards_.Update();
        input_.MarkWindowFrameBegun();
      }
      input_.TakeWindowFrameFlag();
      pads_.Update();
      const KtMouse::Frame taken = mouse.TakeFrame(true);
      if (taken.edges.pressed != 0) click.push_back(frame);
      if (taken.edges.released != 0) unclick.push_back(frame);
      if (taken.state.wheel != 0) wheel.push_back(frame * 10 + taken.state.wheel);
      mouse_x.push_back(taken.state.x);
      if (input_.IsKeyActionTrigger(13)) enter.push_back(frame);
      if (input_.IsKeyActionTrigger(10)) z.push_back(frame);
      if (input_.IsKeyActionTrigger(11)) escape.push_back(frame);
      if (input_.IsKeyActionHeld(11)) escape_held.push_back(frame);
      if (input_.IsKeyActionRelease(11)) escape_released.push_back(frame);
      if (input_.IsAnyKeyTrigger()) any.push_back(frame);
      if (frame == 20) device_->Report("story 0010 LOC 9");  // Return again from 25, every 10
      if (frame == 40) device_->Report("story 0020 LOC 10");  // after the presses at 25 and 35
    }
    EXPECT_EQ(enter, (std::vector<int32_t>{3, 25, 35}));
    // Two one-frame presses on adjacent frames are held through both: one press.
    EXPECT_EQ(z, std::vector<int32_t>{6});
    EXPECT_EQ(escape, std::vector<int32_t>{5});
    EXPECT_EQ(escape_held, (std::vector<int32_t>{5, 6, 7, 8}));
    EXPECT_EQ(escape_released, std::vector<int32_t>{9});
    EXPECT_EQ(any, (std::vector<int32_t>{3, 5, 6, 25, 35}));
    EXPECT_EQ(click, std::vector<int32_t>{11});
    EXPECT_EQ(unclick, std::vector<int32_t>{13});
    EXPECT_EQ(wheel, std::vector<int32_t>{14 * 10 - 2});  // two notches down, once
    EXPECT_EQ(mouse_x[13], 0.0f);
    EXPECT_EQ(mouse_x[14], 5.0f);
    EXPECT_EQ(mouse_x[15], 10.0f);
    EXPECT_EQ(mouse_x.back(), 10.0f);
  }
}

TEST_F(ScriptedInputTest, SwappedButtonsStillDecide) {
  Play("2 decide\n4 b\n");
  pads_.SetDecideMask(0x40);  // the confirm / cancel swap
  pads_.SetCancelMask(0x20);
  std::vector<int32_t> decide, cancel;
  for (int32_t frame = 0; frame < 6; ++frame) {
    Frame();
    if (input_.IsDecideTrigger(1)) decide.push_back(frame);
    if (input_.IsCancelTrigger()) cancel.push_back(frame);
  }
  EXPECT_EQ(decide, std::vector<int32_t>{2});
  EXPECT_EQ(cancel, std::vector<int32_t>{4});
}

TEST_F(ScriptedInputTest, AHeldButtonRepeatsAfterTheDelayAtTheInterval) {
  Play("10 down:45\n");
  std::vector<int32_t> held, repeat, trigger;
  for (int32_t frame = 0; frame < 60; ++frame) {
    Frame();
    if (pad_.IsHeld(0x2)) held.push_back(frame);
    if (pad_.IsRepeat(0x2)) repeat.push_back(frame);
    if (pad_.IsTrigger(0x2)) trigger.push_back(frame);
  }
  EXPECT_EQ(held.size(), 45u);
  EXPECT_EQ(held.front(), 10);
  EXPECT_EQ(held.back(), 54);
  EXPECT_EQ(trigger, std::vector<int32_t>{10});
  // The press, then 30 frames on and every 4 after while it stays held.
  EXPECT_EQ(repeat, (std::vector<int32_t>{10, 40, 44, 48, 52}));
}

TEST_F(ScriptedInputTest, KeysReachTheKeyboardActions) {
  Play("3 return\n5 escape\n");
  std::vector<int32_t> decide, cancel, any;
  for (int32_t frame = 0; frame < 8; ++frame) {
    Frame();
    if (input_.IsDecideTrigger(1)) decide.push_back(frame);
    if (input_.IsCancelTrigger()) cancel.push_back(frame);
    if (input_.IsAnyKeyTrigger()) any.push_back(frame);
  }
  // A key reaches the game on the logic frame it starts on, as a button does.
  EXPECT_EQ(decide, std::vector<int32_t>{3});
  EXPECT_EQ(cancel, std::vector<int32_t>{5});
  EXPECT_EQ(any, (std::vector<int32_t>{3, 5}));
}

// Sticks and triggers reach the pad on their logic frames, and so does mouse
// input (the window thread's mouse update reads none of it), with its motion
// and wheel made once per frame of the press.
TEST_F(ScriptedInputTest, SticksTriggersAndTheMouseFollowTheirFrames) {
  Play("2 lstick:0.8,0:2\n3 rtrigger:1\n4 click_left:2 mouse:10,-4:3 wheel:-1\n");
  KtMouseServer mice;
  KtMouse mouse;
  const struct {
    uint32_t pad_held;
    float left_x;
    uint32_t mouse_held;
    float mouse_x;
    int32_t wheel;
  } want[] = {
      {0, 0, 0, 0, 0},         {0, 0, 0, 0, 0},           {0x8000, 0.733333f, 0, 0, 0},
      {0x8000 | 0x800, 0.733333f, 0, 0, 0}, {0, 0, 0x1, 10, -1}, {0, 0, 0x1, 20, 0},
      {0, 0, 0, 30, 0},        {0, 0, 0, 30, 0},          {0, 0, 0, 30, 0},
  };
  for (int32_t frame = 0; frame < 9; ++frame) {
    SCOPED_TRACE(frame);
    mice.Update();
    Frame();
    EXPECT_EQ(pad_.GetHeld(), want[frame].pad_held);
    EXPECT_NEAR(pad_.GetAxis(kKtPadAxisLeftX), want[frame].left_x, 1e-5);
    EXPECT_EQ(mouse.GetHeld(), want[frame].mouse_held);
    EXPECT_EQ(mouse.GetPositionX(), want[frame].mouse_x);
    EXPECT_EQ(mouse.GetWheel(), want[frame].wheel);
  }
  EXPECT_EQ(mouse.GetPositionY(), 0.0f);  // held at the area's edge
}

// A pointing puts the cursor at its place, also while the mouse reads only
// its motion (relative mode), and motion after it starts from there; where
// the game puts the cursor, the script's cursor goes too.
TEST_F(ScriptedInputTest, APointingPutsTheCursorInEitherMode) {
  Play("1 point:300,200\n2 mouse:10,5\n4 point:960,540:2\n");
  KtMouseServer mice;
  mice.SetRelativeMode(1);
  KtMouse mouse;
  const struct {
    float x, y, delta_x;
  } want[] = {{0, 0, 0}, {300, 200, 300}, {310, 205, 10}, {100, 100, 0}, {960, 540, 860}, {960, 540, 0}, {960, 540, 0}};
  for (int32_t frame = 0; frame < 7; ++frame) {
    SCOPED_TRACE(frame);
    if (frame == 3) mice.SetCursorPosition(100, 100);
    Frame();
    EXPECT_EQ(mouse.GetPositionX(), want[frame].x);
    EXPECT_EQ(mouse.GetPositionY(), want[frame].y);
    EXPECT_EQ(mouse.GetDeltaX(), want[frame].delta_x);
  }
}

}  // namespace
