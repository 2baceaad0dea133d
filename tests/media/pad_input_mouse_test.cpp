// Mouse mode, the frame-rate ratio, the wheel streak and gates, and the
// analogue reads of the input actions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "input_fakes.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "platform/input_device.h"

namespace {

class PadInputMouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input_.SetMouse(&mouse_);
    input_.SetOptions(&options_);
  }
  // One logic frame after a window frame, with the mouse's frame as set.
  void Frame(uint64_t now_us) {
    input_.MarkWindowFrameBegun();
    input_.TakeWindowFrameFlag();
    input_.UpdateMouse(now_us);
    input_.UpdateWheel();
  }
  void Keys(std::initializer_list<int32_t> keys) {
    KtKeySet set;
    for (int32_t key : keys) set.Set(key);
    input_.keyboard().Update(set);
  }

  PadInputManager input_;
  FakeMouse mouse_;
  FakeOptions options_;
};

TEST_F(PadInputMouseTest, FrameRateRatioIsOneWithoutAUsableFrameTime) {
  struct Step {
    uint64_t now_us;
    float ratio;
  };
  // The first call, a repeat in the same microsecond, a clock going back and
  // a stall above 0.25 s give 1; otherwise 1/60 s over the frame time.
  const Step steps[] = {{5'000'000, 1.0f},  {5'000'000, 1.0f}, {5'033'333, 0.5f}, {5'041'666, 2.0f},
                        {5'000'000, 1.0f},  {5'300'000, 1.0f}, {5'550'001, 1.0f}, {5'800'000, 1.0f / 15.0f}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.now_us);
    Frame(step.now_us);
    EXPECT_NEAR(input_.GetFrameRateRatio(), step.ratio, 1e-3f);
  }
}

TEST_F(PadInputMouseTest, MouseMotionBecomesDeltaAndStickScaledByTheRatio) {
  input_.mouseSpeed = 2.0f;
  mouse_.delta_x = 10.0f;
  mouse_.delta_y = -4.0f;
  mouse_.x = 300;
  mouse_.y = 200;
  Frame(1'000'000);  // ratio 1
  EXPECT_FLOAT_EQ(input_.GetMouseDeltaX(), 10.0f);
  EXPECT_FLOAT_EQ(input_.GetMouseStickY(), -4.0f * 2.0f * 0.15f);
  EXPECT_EQ(input_.GetCursorX(), 300);
  EXPECT_EQ(mouse_.draw, 0);  // the mouse's own cursor stays off
  Frame(1'033'333);  // half the frame rate: half the motion per frame
  EXPECT_NEAR(input_.GetMouseDeltaX(), 5.0f, 1e-3f);
  EXPECT_EQ(input_.IsMouseStickActive(), 1);
}

TEST_F(PadInputMouseTest, MouseModeIsLeftByItsKeyAndTheFocusAndEnteredByAClickInside) {
  mouse_.cursor_x = 10;
  Frame(1'000'000);
  EXPECT_EQ(input_.IsMouseMode(), 1);
  EXPECT_EQ(mouse_.visible, 0);  // hidden and held at the centre
  EXPECT_EQ(mouse_.cursor_x, 640);
  EXPECT_EQ(mouse_.cursor_y, 360);

  Keys({kGameKeySlash});  // the mouse_mode key
  mouse_.delta_x = 7.0f;
  Frame(1'016'667);
  EXPECT_EQ(input_.IsMouseMode(), 0);
  EXPECT_EQ(mouse_.visible, 1);
  EXPECT_FLOAT_EQ(input_.GetMouseDeltaX(), 0.0f);
  Keys({});

  struct Click {
    int32_t x, y;
    uint32_t pressed;
    int32_t active;
    int32_t mode;
  };
  const Click clicks[] = {
      {-1, 100, 0x1, 1, 0},   // outside the client area
      {1280, 100, 0x2, 1, 0},
      {100, 720, 0x4, 1, 0},
      {100, 100, 0x8, 1, 0},  // a fourth button does not enter
      {100, 100, 0x1, 0, 0},  // the window inactive
      {0, 719, 0x2, 1, 1},    // inside: entered
  };
  for (const Click& click : clicks) {
    SCOPED_TRACE(click.x * 10000 + click.y);
    mouse_.cursor_x = click.x;
    mouse_.cursor_y = click.y;
    mouse_.pressed = click.pressed;
    input_.SetWindowFocusState(click.active, 0);
    Frame(1'033'333);
    EXPECT_EQ(input_.IsMouseMode(), click.mode);
  }
  EXPECT_EQ(mouse_.visible, 0);
  EXPECT_EQ(mouse_.cursor_x, 640);

  mouse_.pressed = 0;
  input_.SetWindowFocusState(0, 0);  // losing the focus leaves it
  Frame(1'050'000);
  EXPECT_EQ(input_.IsMouseMode(), 0);
  input_.SetWindowFocusState(1, 0);
  mouse_.exists = 0;  // and so does a missing mouse, whatever is clicked
  mouse_.pressed = 0x1;
  mouse_.cursor_x = 100;
  Frame(1'066'667);
  EXPECT_EQ(input_.IsMouseMode(), 0);
}

// Where the platform holds the hidden cursor itself (relative mode), the
// cursor is centred once, when it is first held, and then left where the
// motion takes it: the cursor position is where the player moved the mouse.
// Entering mouse mode again centres it again.
TEST_F(PadInputMouseTest, AHeldCursorIsCentredOnceAndThenFollowsTheMouse) {
  mouse_.holds_when_hidden = true;
  mouse_.cursor_x = 10;
  mouse_.cursor_y = 20;
  Frame(1'000'000);
  EXPECT_EQ(mouse_.moves, 1);
  EXPECT_EQ(mouse_.cursor_x, 640);
  mouse_.x = 700;
  mouse_.y = 300;
  mouse_.delta_x = 60.0f;
  mouse_.cursor_x = 700;  // the platform's own cursor went with it
  Frame(1'016'667);
  EXPECT_EQ(mouse_.moves, 1);
  EXPECT_EQ(input_.GetCursorX(), 700);
  EXPECT_EQ(input_.GetCursorY(), 300);
  EXPECT_TRUE(input_.IsMouseMovedNow());
  mouse_.delta_x = 0.0f;
  Frame(1'033'333);
  EXPECT_FALSE(input_.IsMouseMovedNow());

  Keys({kGameKeySlash});
  Frame(1'050'000);
  Keys({});
  mouse_.pressed = 0x1;
  Frame(1'066'667);
  EXPECT_EQ(input_.IsMouseMode(), 1);
  EXPECT_EQ(mouse_.moves, 2);
  EXPECT_EQ(mouse_.cursor_x, 640);
}

// The game's input-blocked flag: keys and the mouse count for nothing while
// it is set, the mouse leaves mouse mode, and the pad still answers; once it
// is clear a click brings the mouse back.
TEST_F(PadInputMouseTest, BlockedInputTakesNoKeyAndNoMouseButThePad) {
  KtPad pad(0);
  pad.SetDecideMask(0x20);
  input_.SetPad(&pad);
  platform::PadPoll poll;
  poll.connected = 1;
  options_.blocked = 1;
  mouse_.pressed = 0x1;
  Keys({kGameKeyZ});
  Frame(1'000'000);
  EXPECT_EQ(input_.IsMouseMode(), 0);
  EXPECT_EQ(input_.IsDecideTrigger(0), 0);  // neither Z nor the click
  EXPECT_EQ(input_.IsMousePressed(kGameMouseLeft), 0);
  poll.buttons = 0x20;  // the decide button
  pad.Update(1, poll);
  EXPECT_EQ(input_.IsDecideTrigger(0), 1);

  options_.blocked = 0;
  poll.buttons = 0;
  pad.Update(1, poll);
  Keys({});
  mouse_.pressed = 0x1;
  Frame(1'016'667);
  EXPECT_EQ(input_.IsMouseMode(), 1);
  EXPECT_EQ(input_.IsDecideTrigger(0), 1);
}

TEST_F(PadInputMouseTest, WheelStreakAndGatesFrameByFrame) {
  struct Step {
    int32_t wheel;
    int32_t direction, count, gate4, gate15;
  };
  const Step steps[] = {
      {-1, 2, 1, 1, 1},  // a gate is open on the frame that starts its countdown
      {0, 2, 1, 0, 0},   {-1, 2, 2, 0, 0}, {0, 2, 2, 0, 0}, {-1, 2, 3, 1, 0},  // three notches within 5 frames
      {0, 0, 0, 0, 0},   // the streak of 3 is read for one frame, then cleared
      {1, 1, 1, 0, 0},   {-1, 2, 1, 0, 0},  // a turn the other way starts again
      {0, 2, 1, 1, 0},   {0, 2, 1, 1, 0},  {0, 2, 1, 1, 0}, {0, 2, 1, 1, 0},
      {0, 0, 0, 1, 0},   // five frames without a notch end it
  };
  int32_t frame = 0;
  uint64_t now = 1'000'000;
  for (const Step& step : steps) {
    SCOPED_TRACE(frame++);
    mouse_.wheel = step.wheel;
    Frame(now += 16'667);
    EXPECT_EQ(input_.GetWheelStreakDirection(), step.direction);
    EXPECT_EQ(input_.GetWheelStreakCount(), step.count);
    EXPECT_EQ(input_.GetWheelGate4(), step.gate4);
    EXPECT_EQ(input_.GetWheelGate15(), step.gate15);
    if (step.count == 3) {
      EXPECT_EQ(input_.IsCancelOrWheelDownStreak(), 1);
    }
  }
}

TEST_F(PadInputMouseTest, AWheelNotchEveryFrameRepeatsEveryFourthAndTriggersEveryFifteenth) {
  mouse_.wheel = -1;
  std::vector<int32_t> repeats, triggers;
  uint64_t now = 1'000'000;
  for (int32_t frame = 0; frame < 32; ++frame) {
    Frame(now += 16'667);
    if (input_.IsDownRepeat(1)) repeats.push_back(frame);
    if (input_.IsDownTrigger(1)) triggers.push_back(frame);
  }
  EXPECT_EQ(repeats, (std::vector<int32_t>{0, 4, 8, 12, 16, 20, 24, 28}));
  EXPECT_EQ(triggers, (std::vector<int32_t>{0, 15, 30}));
}

TEST_F(PadInputMouseTest, PadKindIsTakenFromPadZeroOnceUnlessAlreadySet) {
  struct Case {
    int32_t preset, device, expected;
  };
  // Devices: 0 none, 1 and 2 pads of common glyphs, 3 the pad with the touch pad.
  for (const Case& c : {Case{0, 1, 1}, Case{0, 2, 1}, Case{0, 3, 2}, Case{0, 0, 3}, Case{2, 1, 2}, Case{1, 3, 1}}) {
    SCOPED_TRACE(c.preset * 10 + c.device);
    KtPad pad(0);
    pad.SetKind(c.device);
    options_.pad_kind = c.preset;
    input_.SetPad(&pad);
    Frame(1'000'000);
    pad.SetKind(3 - c.device);  // later frames change nothing
    Frame(1'016'667);
    EXPECT_EQ(options_.pad_kind, c.expected);
    input_.SetPad(nullptr);
  }
  options_.pad_kind = 0;
  Frame(1'033'333);  // no pad 0: nothing to decide from
  EXPECT_EQ(options_.pad_kind, 0);
}

TEST_F(PadInputMouseTest, MoveDirectionFromDirectionsFirstThenTheDragStick) {
  Keys({kGameKeyW, kGameKeyA});  // up and left
  Frame(1'000'000);
  float magnitude = 0.0f, angle = 0.0f;
  EXPECT_EQ(input_.GetMoveDirection(&magnitude, &angle), 1);
  EXPECT_FLOAT_EQ(magnitude, 1.0f);
  EXPECT_NEAR(angle, 315.0f, 1e-3f);
  Keys({});

  mouse_.held = 0x2;  // the right button drags
  mouse_.delta_x = 50.0f;
  mouse_.delta_y = -300.0f;
  Frame(1'016'667);
  EXPECT_EQ(input_.GetMoveDirection(&magnitude, &angle), 1);
  EXPECT_NEAR(magnitude, std::sqrt(0.25f + 1.0f), 1e-4f);  // y held at -1
  EXPECT_EQ(input_.GetMoveDirection(&magnitude, &angle), 1);
  EXPECT_NEAR(magnitude, std::sqrt(1.0f + 1.0f), 1e-4f);  // x 0.5 more, y stays
  EXPECT_NEAR(angle, 45.0f, 1e-3f);
  mouse_.held = 0;
  Frame(1'033'333);
  EXPECT_EQ(input_.GetMoveDirection(&magnitude, &angle), 0);  // released: reset
  mouse_.held = 0x2;
  mouse_.delta_x = 10.0f;
  mouse_.delta_y = 0.0f;
  Frame(1'050'000);
  input_.GetMoveDirection(&magnitude, &angle);
  EXPECT_NEAR(magnitude, 0.1f, 1e-5f);
}

TEST_F(PadInputMouseTest, AnalogueReadsOfKeysAndMouse) {
  struct Case {
    const char* read;
    std::function<float(PadInputManager&)> run;
    std::vector<int32_t> keys;
    uint32_t held;
    float delta_x, delta_y;
    int32_t scheme, invert;
    float expected;
  };
  using M = PadInputManager;
  const Case cases[] = {
      {"MoveX", [](M& m) { return m.GetMoveX(); }, {kGameKeyA}, 0, 0, 0, 1, 0, -1.0f},
      {"MoveX", [](M& m) { return m.GetMoveX(); }, {kGameKeyD}, 0, 0, 0, 2, 0, 1.0f},  // keys in any scheme
      {"MoveY", [](M& m) { return m.GetMoveY(); }, {kGameKeyW}, 0, 0, 0, 0, 0, -1.0f},
      {"CameraX", [](M& m) { return m.GetCameraX(); }, {kGameKeyQ}, 0, 0, 0, 0, 0, -1.0f},
      {"CameraX", [](M& m) { return m.GetCameraX(); }, {kGameKeyQ}, 0, 0, 0, 1, 0, 0.0f},
      {"CameraX", [](M& m) { return m.GetCameraX(); }, {kGameKeyRightArrow}, 0, 0, 0, 1, 1, -1.0f},
      {"CameraX", [](M& m) { return m.GetCameraX(); }, {}, 0, 200, 0, 1, 0, 6.0f},  // limited to 6
      {"CameraX", [](M& m) { return m.GetCameraX(); }, {}, 0, -20, 0, 1, 1, 1.0f},
      {"CameraY", [](M& m) { return m.GetCameraY(); }, {kGameKeyUpArrow, kGameKeyDownArrow}, 0, 0, 0, 1, 0, 1.0f},
      {"CameraY", [](M& m) { return m.GetCameraY(); }, {}, 0, 0, 40, 2, 0, 2.0f},
      {"FreeCameraX", [](M& m) { return m.GetFreeCameraX(); }, {kGameKeyA}, 0, 0, 0, 1, 0, -1.0f},
      {"FreeCameraX", [](M& m) { return m.GetFreeCameraX(); }, {}, 0, 20, 0, 1, 0, 0.0f},  // needs a drag
      {"FreeCameraY", [](M& m) { return m.GetFreeCameraY(); }, {}, 0x2, 0, -20, 1, 1, 1.0f},
      {"LookX", [](M& m) { return m.GetLookX(); }, {}, 0, 20, 0, 1, 0, 3.0f},  // the mouse stick
      {"LookX", [](M& m) { return m.GetLookX(); }, {}, 0x2, 20, 0, 1, 0, 0.0f},
      {"CursorMoveY", [](M& m) { return m.GetCursorMoveY(); }, {}, 0, 0, -10, 1, 0, -1.5f},
      {"MouseCameraY", [](M& m) { return m.GetMouseCameraY(); }, {}, 0x2, 0, 100, 1, 1, -5.0f},
      {"MouseCameraY", [](M& m) { return m.GetMouseCameraY(); }, {}, 0x1, 0, 100, 1, 0, 0.0f},
      {"DragOrStickX", [](M& m) { return m.GetDragOrStickX(); }, {}, 0x2, 4, 0, 1, 0, 2.0f},
      {"DragOrStickX", [](M& m) { return m.GetDragOrStickX(); }, {}, 0x2, 0.5f, 0, 1, 0, 0.0f},
      {"Steering", [](M& m) { return m.GetSteering(); }, {kGameKeyLeftArrow}, 0, 9, 0, 1, 0, -1.0f},
      {"Steering", [](M& m) { return m.GetSteering(); }, {}, 0, 3, 0, 1, 0, 3.0f},
      {"Steering", [](M& m) { return m.GetSteering(); }, {}, 0, 0.5f, 4, 1, 0, 0.0f},
      {"StickAngle", [](M& m) { return m.GetStickAngle(90.0f); }, {}, 0, 0, 0, 1, 0, -1.0f},
      {"StickAngle", [](M& m) { return m.GetStickAngle(90.0f); }, {}, 0, 0, -500, 1, 0, 45.0f},
      {"Extra", [](M& m) { return static_cast<float>(m.GetExtraAimInput() + m.GetExtraLookInput()); }, {}, 0x3,
       9, 9, 1, 0, 0.0f},
  };
  uint64_t now = 1'000'000;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.read) + " " + std::to_string(&c - cases));
    KtKeySet keys;
    for (int32_t key : c.keys) keys.Set(key);
    input_.keyboard().Update(keys);
    mouse_.held = c.held;
    mouse_.delta_x = c.delta_x;
    mouse_.delta_y = c.delta_y;
    options_.move_control_type = c.scheme;
    options_.invert_x = options_.invert_y = c.invert;
    now += 16'667;
    Frame(now);
    EXPECT_NEAR(c.run(input_), c.expected, 1e-3f);
  }
}

// Pad 0's sticks, as the pad server leaves them (its own dead zone 0.25 first).
void Poll(KtPad& pad, float lx, float ly, float rx = 0.0f, float ry = 0.0f) {
  platform::PadPoll poll;
  poll.connected = 1;
  poll.axes[0] = lx;
  poll.axes[1] = ly;
  poll.axes[2] = rx;
  poll.axes[3] = ry;
  pad.Update(1, poll);
}

TEST_F(PadInputMouseTest, SticksReadWithTheSecondDeadZone) {
  KtPad pad(0);
  input_.SetPad(&pad);
  struct Case {
    float raw;
    float axis;
  };
  // 0.5 reads 1/3 after the pad's dead zone, then (1/3 - 0.125) / 0.875.
  const Case cases[] = {{1.0f, 1.0f}, {0.25f, 0.0f}, {0.3f, 0.0f}, {0.5f, 0.238095f}, {-0.625f, -0.428571f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    Poll(pad, c.raw, 0.0f, 0.0f, c.raw);
    EXPECT_NEAR(input_.GetStickAxis(0), c.axis, 1e-5f);
    EXPECT_NEAR(input_.GetCursorMoveX(), c.axis, 1e-5f);
    options_.invert_y = 1;
    EXPECT_NEAR(input_.GetCameraStickY(), -c.axis, 1e-5f);
    options_.invert_y = 0;
  }
  Poll(pad, 0.0f, -1.0f);
  float magnitude = 0.0f, angle = -1.0f;
  EXPECT_EQ(input_.GetMoveDirection(&magnitude, &angle), 1);
  EXPECT_FLOAT_EQ(magnitude, 1.0f);
  EXPECT_FLOAT_EQ(angle, 0.0f);
  Keys({kGameKeyA});  // directions held win over the stick
  EXPECT_EQ(input_.GetMoveDirection(&magnitude, &angle), 1);
  EXPECT_NEAR(angle, 270.0f, 1e-3f);
  Poll(pad, 1.0f, 0.0f);
  EXPECT_NEAR(input_.GetStickAngle(0.0f), 90.0f, 1e-3f);
  input_.SetPad(nullptr);
  EXPECT_FLOAT_EQ(input_.GetStickAxis(0), 0.0f);  // no pad 0
}

TEST_F(PadInputMouseTest, StickTurnsNeedOneSettledDirectionAndTheNextPressedOrThePreviousReleased) {
  KtPad pad(0);
  input_.SetPad(&pad);
  constexpr float kDiagonal = 0.7071f;
  for (int32_t frame = 0; frame < 4; ++frame) {
    Poll(pad, 0.0f, -1.0f);  // up, held long enough to settle
    EXPECT_EQ(input_.IsLeftStickTurnCcw(), 0);
  }
  Poll(pad, -kDiagonal, -kDiagonal);  // left pressed while up rests
  EXPECT_EQ(input_.IsLeftStickTurnCcw(), 1);
  EXPECT_EQ(input_.IsLeftStickTurnCw(), 0);
  for (int32_t frame = 0; frame < 4; ++frame) Poll(pad, -kDiagonal, -kDiagonal);
  EXPECT_EQ(input_.IsLeftStickTurnCcw(), 0);  // two directions at rest
  Poll(pad, -1.0f, 0.0f);  // up let go while left rests
  EXPECT_EQ(input_.IsLeftStickTurnCcw(), 1);
  EXPECT_EQ(input_.IsRightStickTurnCcw(), 0);
  for (int32_t frame = 0; frame < 5; ++frame) Poll(pad, 0.0f, 0.0f, 0.0f, -1.0f);
  Poll(pad, 0.0f, 0.0f, kDiagonal, -kDiagonal);  // the right stick: right pressed while up rests
  EXPECT_EQ(input_.IsRightStickTurnCw(), 1);
  EXPECT_EQ(input_.IsRightStickTurnCcw(), 0);
}

}  // namespace
