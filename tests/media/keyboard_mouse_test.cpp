// The keyboard's repeat and the mouse server's reading of the device: wheel
// notches, the inactive window, the area's edges, relative mode and the
// cursor calls posted to the window thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/key_set.h"
#include "media/keyboard.h"
#include "media/media_install.h"
#include "media/mouse.h"
#include "media/mouse_server.h"
#include "platform/input_device.h"

namespace {

constexpr int32_t kKeyW = 33, kKeyD = 14;

TEST(KeyboardRepeatTest, AnUnchangedSetRepeatsAfter16FramesThenEvery3) {
  const struct {
    const char* name;
    std::vector<std::pair<int32_t, std::vector<int32_t>>> held;  // from frame: the keys held
    int32_t key;
    std::vector<int32_t> frames;
  } cases[] = {
      {"one key", {{0, {kKeyW}}}, kKeyW, {0, 16, 19, 22, 25, 28, 31, 34, 37}},
      // D shows on its press frame and restarts the delay for the pair.
      {"W then D (W)", {{0, {kKeyW}}, {5, {kKeyW, kKeyD}}}, kKeyW, {0, 21, 24, 27, 30, 33, 36, 39}},
      {"W then D (D)", {{0, {kKeyW}}, {5, {kKeyW, kKeyD}}}, kKeyD, {5, 21, 24, 27, 30, 33, 36, 39}},
      {"D let go", {{0, {kKeyW, kKeyD}}, {10, {kKeyW}}}, kKeyW, {0, 26, 29, 32, 35, 38}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KtKeyboard keyboard;
    KtKeySet held;
    size_t next = 0;
    std::vector<int32_t> frames;
    for (int32_t frame = 0; frame < 40; ++frame) {
      if (next < c.held.size() && c.held[next].first == frame) {
        held.Clear();
        for (int32_t key : c.held[next++].second) held.Set(key);
      }
      keyboard.Update(held);
      if (keyboard.IsRepeat(c.key)) frames.push_back(frame);
    }
    EXPECT_EQ(frames, c.frames);
  }
}

// A mouse device whose reading the test sets.
class MouseDevice : public platform::NullInputDevice {
 public:
  bool PollMouse(platform::MouseReading* out) override {
    platform::NullInputDevice::PollMouse(out);
    if (fail) return false;
    *out = reading;
    return true;
  }
  platform::MouseReading reading;
  bool fail = false;
};

class MouseServerDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { KtMediaSetInputDevice(&device_); }
  void TearDown() override { KtMediaSetInputDevice(nullptr); }
  MouseDevice device_;
  KtMouseServer server_;
  KtMouse mouse_;  // takes the server's first slot
};

TEST_F(MouseServerDeviceTest, WheelMotionCountsWholeNotches) {
  const struct {
    int32_t z, notches;
  } cases[] = {{0, 0}, {119, 0}, {-119, 0}, {120, 1}, {240, 2}, {-120, -1}, {-359, -2}};
  for (const auto& c : cases) {
    device_.reading.wheel = c.z;
    server_.Update();
    EXPECT_EQ(server_.wheel(), c.notches) << c.z;
    EXPECT_EQ(mouse_.GetWheel(), c.notches) << c.z;
  }
}

TEST_F(MouseServerDeviceTest, ButtonsAndPositionFrameByFrame) {
  ASSERT_EQ(server_.mouse(0), &mouse_);
  server_.SetDisplaySize(1280, 720);
  const struct {
    int32_t focus;
    uint32_t buttons;
    int32_t x, y, wheel;
    uint32_t held, pressed, released;
    float px, py, dx, dy;
    int32_t notches;
  } frames[] = {
      // client 640 x 360 over a 1280 x 720 area: positions double
      {1, 0x1, 10, 20, 120, 0x1, 0x1, 0, 20, 40, 20, 40, 1},
      {1, 0x3, 11, 20, 0, 0x3, 0x2, 0, 22, 40, 2, 0, 0},
      // inactive: buttons and wheel read 0, the position still follows
      {0, 0x3, 100, 50, 240, 0, 0, 0x3, 200, 100, 178, 60, 0},
      // held across the activation: pressed on the first active frame
      {1, 0x1, 100, 50, 0, 0x1, 0x1, 0, 200, 100, 0, 0, 0},
      // outside the area: on its edge
      {1, 0, -5, 400, 0, 0, 0, 0x1, 0, 719, -200, 619, 0},
  };
  int32_t frame = 0;
  for (const auto& f : frames) {
    SCOPED_TRACE(frame++);
    server_.SetFocus(f.focus);
    device_.reading = platform::MouseReading{f.buttons, f.wheel, f.x, f.y, 640, 360, 0, 0};
    server_.Update();
    EXPECT_EQ(mouse_.GetHeld(), f.held);
    EXPECT_EQ(mouse_.GetPressed(), f.pressed);
    EXPECT_EQ(mouse_.GetReleased(), f.released);
    EXPECT_EQ(mouse_.GetPositionX(), f.px);
    EXPECT_EQ(mouse_.GetPositionY(), f.py);
    EXPECT_EQ(mouse_.GetDeltaX(), f.dx);
    EXPECT_EQ(mouse_.GetDeltaY(), f.dy);
    EXPECT_EQ(mouse_.GetWheel(), f.notches);
  }
  // A failed read keeps the buttons and the position, and gives no wheel.
  device_.reading = platform::MouseReading{0x1, 120, 30, 30, 640, 360, 0, 0};
  server_.Update();
  device_.fail = true;
  server_.Update();
  EXPECT_EQ(server_.buttons(), 0x1u);
  EXPECT_EQ(server_.wheel(), 0);
  EXPECT_EQ(mouse_.GetPositionX(), 60.0f);
  EXPECT_EQ(mouse_.GetPressed(), 0u);
}

TEST_F(MouseServerDeviceTest, RelativeModeGivesTheMotionAndPostsTheCursorCalls) {
  server_.SetDisplaySize(1280, 720);
  device_.reading = platform::MouseReading{0, 0, 320, 180, 640, 360, 0, 0};
  server_.Update();
  server_.SetRelativeMode(1);
  server_.SetCursorVisible(0);
  EXPECT_TRUE(device_.calls.empty());  // posted: the window thread carries them out
  device_.reading = platform::MouseReading{0, 0, 320, 180, 640, 360, 12, -4};
  server_.Update();
  EXPECT_EQ(device_.calls, (std::vector<std::string>{"RelativeMouseMode 1", "CursorVisible 0"}));
  EXPECT_EQ(mouse_.GetDeltaX(), 24.0f);
  EXPECT_EQ(mouse_.GetDeltaY(), -8.0f);
  EXPECT_EQ(mouse_.GetPositionX(), 664.0f);
  server_.SetRelativeMode(0);
  server_.SetCursorPosition(100, 50);  // every mouse takes it at once, in render pixels
  EXPECT_EQ(mouse_.GetPositionX(), 200.0f);
  EXPECT_EQ(mouse_.GetPositionY(), 100.0f);
  EXPECT_EQ(mouse_.GetDeltaX(), 0.0f);
  int32_t x = 0, y = 0;
  server_.GetCursorClientPosition(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  server_.Update();
  EXPECT_EQ(device_.calls.back(), "CursorPosition 100 50");
  EXPECT_EQ(server_.relative_mode(), 0);
}

TEST(InputEdgesTest, EdgesOfEveryUpdateWaitForTheirTakeAndCountOnce) {
  // A press, then the same key or button held: the second update's own sets
  // no longer show the press, the joined edges still do, once.
  KtKeyboard keyboard;
  KtKeySet w;
  w.Set(kKeyW);
  keyboard.Update(w);
  keyboard.Update(w);
  EXPECT_FALSE(keyboard.IsPressed(kKeyW));
  KtKeyboard::Edges keys = keyboard.TakeEdges();
  EXPECT_TRUE(keys.pressed.Test(kKeyW));
  EXPECT_TRUE(keys.repeat.Test(kKeyW));
  EXPECT_TRUE(keyboard.TakeEdges().pressed.IsEmpty());
  keyboard.Update(KtKeySet{});  // let go, pressed again, let go
  keyboard.Update(w);
  keyboard.Update(KtKeySet{});
  keys = keyboard.TakeEdges();
  EXPECT_TRUE(keys.pressed.Test(kKeyW));
  EXPECT_TRUE(keys.released.Test(kKeyW));

  KtMouse mouse;
  mouse.Update(kKtMouseLeft, 0.0f, 0.0f, 0, 1);
  mouse.Update(kKtMouseLeft | kKtMouseRight, 0.0f, 0.0f, 0, 1);
  mouse.Update(kKtMouseRight, 0.0f, 0.0f, 0, 1);
  EXPECT_EQ(mouse.GetPressed(), 0u);
  KtMouse::Edges buttons = mouse.TakeEdges();
  EXPECT_EQ(buttons.pressed, kKtMouseLeft | kKtMouseRight);
  EXPECT_EQ(buttons.released, kKtMouseLeft);
  buttons = mouse.TakeEdges();
  EXPECT_EQ(buttons.pressed | buttons.released, 0u);
}

TEST(MouseSlotsTest, EightMiceAtMostAndTheirSlotsComeBack) {
  KtMouseServer server;
  std::vector<std::unique_ptr<KtMouse>> mice;
  for (int32_t i = 0; i < 9; ++i) mice.push_back(std::make_unique<KtMouse>());
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(server.mouse(i), mice[i].get());
  EXPECT_EQ(mice[8]->server(), nullptr);  // none free: not registered
  mice[3].reset();
  EXPECT_EQ(server.mouse(3), nullptr);
  KtMouse late;
  EXPECT_EQ(server.mouse(3), &late);
}

}  // namespace
