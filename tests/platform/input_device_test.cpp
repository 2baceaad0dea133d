// The SDL input device over virtual game controllers and synthetic key and
// mouse events, the key table, and the null device's posted cursor calls.
#include "platform/input_device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/key_table.h"
#include "platform/window.h"

namespace {

using platform::PadPoll;

TEST(KeyTableTest, ScancodesAndKeyNumbersMeet) {
  const struct {
    SDL_Scancode scancode;
    int32_t key;
  } cases[] = {
      {SDL_SCANCODE_0, 1},      {SDL_SCANCODE_9, 10},        {SDL_SCANCODE_A, 11},       {SDL_SCANCODE_W, 33},
      {SDL_SCANCODE_Z, 36},     {SDL_SCANCODE_RETURN, 41},   {SDL_SCANCODE_SLASH, 48},   {SDL_SCANCODE_ESCAPE, 53},
      {SDL_SCANCODE_LSHIFT, 55}, {SDL_SCANCODE_LALT, 57},    {SDL_SCANCODE_LCTRL, 59},   {SDL_SCANCODE_SPACE, 64},
      {SDL_SCANCODE_F1, 68},    {SDL_SCANCODE_F12, 79},      {SDL_SCANCODE_KP_0, 84},    {SDL_SCANCODE_KP_ENTER, 99},
      {SDL_SCANCODE_UP, 100},   {SDL_SCANCODE_RIGHT, 103},   {SDL_SCANCODE_PAGEDOWN, 109},
      {SDL_SCANCODE_UNKNOWN, 0}, {SDL_SCANCODE_F13, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::KeyNumberOfScancode(c.scancode), c.key) << SDL_GetScancodeName(c.scancode);
    if (c.key != 0) {
      EXPECT_EQ(platform::ScancodeOfKeyNumber(c.key), c.scancode) << c.key;
    }
  }
  // Every key number but the three of another keyboard family has its own scancode.
  int32_t mapped = 0;
  for (int32_t key = 1; key < platform::kKeyNumberCount; ++key) {
    const int32_t scancode = platform::ScancodeOfKeyNumber(key);
    if (scancode == 0) continue;
    ++mapped;
    EXPECT_EQ(platform::KeyNumberOfScancode(scancode), key) << key;
  }
  EXPECT_EQ(mapped, 106);
  EXPECT_EQ(platform::ScancodeOfKeyNumber(110), 0);
}

TEST(PadKindTest, ByUsbIdsAndSdlsType) {
  const struct {
    uint16_t vendor, product;
    bool xinput;
    int32_t kind;
  } cases[] = {
      {0x054C, 0x05C4, false, platform::kPadKindDualShock4}, {0x054C, 0x09CC, false, platform::kPadKindDualShock4},
      {0x054C, 0x0CE6, false, platform::kPadKindOther},      {0x045E, 0x028E, true, platform::kPadKindXInput},
      {0x1234, 0x5678, false, platform::kPadKindOther},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::PadKindOf(c.vendor, c.product, c.xinput), c.kind) << c.product;
}

TEST(NullInputDeviceTest, CursorCallsWaitForTheWindowThreadsPoll) {
  platform::NullInputDevice device;
  device.SetRelativeMouseMode(true);
  device.SetCursorVisible(false);
  device.SetCursorPosition(960, -3);
  EXPECT_TRUE(device.calls.empty());
  platform::MouseReading reading;
  reading.buttons = 7;
  EXPECT_TRUE(device.PollMouse(&reading));
  EXPECT_EQ(reading.buttons, 0u);
  EXPECT_EQ(device.calls,
            (std::vector<std::string>{"RelativeMouseMode 1", "CursorVisible 0", "CursorPosition 960 -3"}));
  PadPoll pads[platform::kPadRecordCount];
  pads[2].connected = 1;
  device.PollPads(pads);
  EXPECT_EQ(pads[2].connected, 0);
}

// The SDL device with virtual controllers. The test environment is headless.
class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    device_ = platform::CreateSdlInputDevice(&error);
    if (!device_) GTEST_SKIP() << error;
  }
  void TearDown() override {
    for (SDL_Joystick* joystick : joysticks_) SDL_JoystickClose(joystick);
    while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
    device_.reset();
  }
  // A virtual game controller with every button and axis SDL maps; its index.
  int Attach(uint16_t vendor, uint16_t product) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = vendor;
    desc.product_id = product;
    desc.name = "virtual pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    EXPECT_NE(joystick, nullptr) << SDL_GetError();
    joysticks_.push_back(joystick);
    return index;
  }
  PadPoll Poll(int32_t record) {
    SDL_PumpEvents();
    PadPoll pads[platform::kPadRecordCount];
    device_->PollPads(pads);
    return pads[record];
  }
  void Push(const SDL_Event& event) {
    SDL_Event copy = event;
    ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
  }
  std::unique_ptr<platform::InputDevice> device_;
  std::vector<SDL_Joystick*> joysticks_;
};

TEST_F(SdlInputTest, ControllersTakeRecordsWithTheirKind) {
  Attach(0x054C, 0x05C4);
  Attach(0x1234, 0x5678);
  EXPECT_EQ(Poll(0).connected, 0);  // not before a rescan
  ASSERT_TRUE(device_->RescanPads());
  EXPECT_EQ(device_->GetPadKind(0), platform::kPadKindDualShock4);
  EXPECT_EQ(device_->GetPadKind(1), platform::kPadKindOther);
  EXPECT_EQ(device_->GetPadKind(2), platform::kPadKindNone);
  EXPECT_EQ(Poll(0).connected, 1);
  EXPECT_EQ(Poll(1).connected, 1);
  EXPECT_EQ(Poll(2).connected, 0);
  // More than four: the rest are not opened.
  for (int i = 0; i < 3; ++i) Attach(0x1234, 0x5678);
  ASSERT_TRUE(device_->RescanPads());
  EXPECT_EQ(device_->GetPadKind(3), platform::kPadKindOther);
  EXPECT_EQ(Poll(3).connected, 1);
}

TEST_F(SdlInputTest, OneMappingGivesTheMaskAndTheAxes) {
  Attach(0x1234, 0x5678);
  ASSERT_TRUE(device_->RescanPads());
  SDL_Joystick* joystick = joysticks_[0];
  const struct {
    SDL_GameControllerButton button;
    uint32_t bit;
  } buttons[] = {
      {SDL_CONTROLLER_BUTTON_A, 0x40},           {SDL_CONTROLLER_BUTTON_B, 0x20},
      {SDL_CONTROLLER_BUTTON_X, 0x80},           {SDL_CONTROLLER_BUTTON_Y, 0x10},
      {SDL_CONTROLLER_BUTTON_BACK, 0x800000},    {SDL_CONTROLLER_BUTTON_GUIDE, 0},
      {SDL_CONTROLLER_BUTTON_START, 0x400000},   {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0x100000},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x200000}, {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x100},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x200}, {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x1},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x2},    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x4},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x8},
  };
  for (const auto& b : buttons) {
    ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick, b.button, SDL_PRESSED), 0) << SDL_GetError();
    EXPECT_EQ(Poll(0).buttons, b.bit) << b.button;
    SDL_JoystickSetVirtualButton(joystick, b.button, SDL_RELEASED);
    EXPECT_EQ(Poll(0).buttons, 0u) << b.button;
  }
  // A virtual pad has no touch pad: its click comes as the controller's event.
  SDL_Event touch{};
  touch.type = SDL_CONTROLLERBUTTONDOWN;
  touch.cbutton.which = SDL_JoystickInstanceID(joystick);
  touch.cbutton.button = SDL_CONTROLLER_BUTTON_TOUCHPAD;
  touch.cbutton.state = SDL_PRESSED;
  Push(touch);
  EXPECT_EQ(Poll(0).buttons, 0x1000000u);
  touch.type = SDL_CONTROLLERBUTTONUP;
  touch.cbutton.state = SDL_RELEASED;
  Push(touch);
  EXPECT_EQ(Poll(0).buttons, 0u);
  // A virtual trigger spans the joystick's whole range: its rest is -32768.
  const int16_t rest[] = {0, 0, 0, 0, -32768, -32768};
  for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis) SDL_JoystickSetVirtualAxis(joystick, axis, rest[axis]);
  const struct {
    SDL_GameControllerAxis axis;
    int16_t value;
    float raw;
  } axes[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, 32767, 1.0f},     {SDL_CONTROLLER_AXIS_LEFTX, -32768, -1.0f},
      {SDL_CONTROLLER_AXIS_LEFTY, 32767, 1.0f},     {SDL_CONTROLLER_AXIS_RIGHTX, -16384, -0.5f},
      {SDL_CONTROLLER_AXIS_RIGHTY, 16384, 0.5f},    {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, 1.0f},
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -16384, 0.25f}, {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768, 0.0f},
  };
  for (const auto& a : axes) {
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick, a.axis, a.value), 0) << SDL_GetError();
    EXPECT_NEAR(Poll(0).axes[a.axis], a.raw, 1e-3) << a.axis;
    SDL_JoystickSetVirtualAxis(joystick, a.axis, rest[a.axis]);
  }
}

TEST_F(SdlInputTest, AnUnpluggedPadKeepsItsRecord) {
  Attach(0x054C, 0x09CC);
  Attach(0x1234, 0x5678);
  ASSERT_TRUE(device_->RescanPads());
  SDL_JoystickClose(joysticks_[0]);
  joysticks_.erase(joysticks_.begin());
  ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0);
  EXPECT_EQ(Poll(0).connected, 0);
  EXPECT_EQ(Poll(1).connected, 1);
  ASSERT_TRUE(device_->RescanPads());
  EXPECT_EQ(device_->GetPadKind(0), platform::kPadKindDualShock4);  // the record stays its own
  // The same model back: the same record.
  Attach(0x054C, 0x09CC);
  ASSERT_TRUE(device_->RescanPads());
  EXPECT_EQ(Poll(0).connected, 1);
  EXPECT_EQ(Poll(2).connected, 0);
}

TEST_F(SdlInputTest, KeysAndMouseFollowTheirEvents) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.state = SDL_PRESSED;
  key.key.keysym.scancode = SDL_SCANCODE_W;
  Push(key);
  key.key.keysym.scancode = SDL_SCANCODE_PAGEDOWN;
  Push(key);
  key.key.keysym.scancode = SDL_SCANCODE_F13;  // no key number
  Push(key);
  uint32_t keys[4];
  device_->PollKeys(keys);
  EXPECT_EQ(keys[1], 1u << (33 - 32));
  EXPECT_EQ(keys[3], 1u << (109 - 96));
  key.type = SDL_KEYUP;
  key.key.state = SDL_RELEASED;
  key.key.keysym.scancode = SDL_SCANCODE_W;
  Push(key);
  device_->PollKeys(keys);
  EXPECT_EQ(keys[0] | keys[1] | keys[2], 0u);

  const struct {
    Uint8 button;
    uint32_t bit;
  } buttons[] = {{SDL_BUTTON_LEFT, 0x1}, {SDL_BUTTON_RIGHT, 0x2}, {SDL_BUTTON_MIDDLE, 0x4}, {SDL_BUTTON_X1, 0x8},
                 {SDL_BUTTON_X2, 0x10}};
  platform::MouseReading reading;
  for (const auto& b : buttons) {
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = b.button;
    click.button.state = SDL_PRESSED;
    Push(click);
    ASSERT_TRUE(device_->PollMouse(&reading));
    EXPECT_EQ(reading.buttons, b.bit);
    click.type = SDL_MOUSEBUTTONUP;
    click.button.state = SDL_RELEASED;
    Push(click);
    device_->PollMouse(&reading);
    EXPECT_EQ(reading.buttons, 0u);
  }

  // Motion adds up until the poll; the wheel counts 120 a notch.
  const struct {
    std::vector<float> wheel;
    int32_t z;
  } wheels[] = {{{1.0f}, 120}, {{0.5f}, 60}, {{-1.0f, -1.0f}, -240}, {{}, 0}};
  for (const auto& w : wheels) {
    for (float notches : w.wheel) {
      SDL_Event wheel{};
      wheel.type = SDL_MOUSEWHEEL;
      wheel.wheel.preciseY = notches;
      wheel.wheel.y = int(notches);
      wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
      Push(wheel);
    }
    device_->PollMouse(&reading);
    EXPECT_EQ(reading.wheel, w.z);
  }
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 40;
  motion.motion.y = 30;
  motion.motion.xrel = 5;
  motion.motion.yrel = -2;
  Push(motion);
  motion.motion.x = 47;
  motion.motion.xrel = 7;
  motion.motion.yrel = 0;
  Push(motion);
  device_->PollMouse(&reading);
  EXPECT_EQ(reading.x, 47);
  EXPECT_EQ(reading.y, 30);
  EXPECT_EQ(reading.motion_x, 12);
  EXPECT_EQ(reading.motion_y, -2);
  device_->PollMouse(&reading);
  EXPECT_EQ(reading.motion_x, 0);
  EXPECT_EQ(reading.x, 47);
}

// A press shorter than the time between two polls is not lost: it reads as
// held in one poll, and a release and press between two polls read as a
// release and a press. Keys (window frames), mouse buttons and pad buttons
// (logic frames) alike: each step is the events made before a poll, then
// what that poll reads.
TEST_F(SdlInputTest, PressesBetweenTwoPollsCountOnce) {
  struct Step {
    std::string events;  // 'd' down, 'u' up
    bool held;
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
  } kCases[] = {
      {"a tap between two polls", {{"du", true}, {"", false}, {"", false}}},
      {"two taps between two polls count once", {{"dudu", true}, {"", false}}},
      {"a long press", {{"d", true}, {"", true}, {"u", false}}},
      {"let go and pressed again while held", {{"d", true}, {"ud", false}, {"", true}, {"u", false}}},
      {"pressed, then let go and pressed again", {{"dud", true}, {"", true}, {"u", false}}},
  };
  Attach(0x1234, 0x5678);
  ASSERT_TRUE(device_->RescanPads());
  SDL_Joystick* joystick = joysticks_[0];
  enum { kKey, kMouse, kPad };
  for (int kind : {kKey, kMouse, kPad}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + (kind == kKey ? " (key)" : kind == kMouse ? " (mouse)" : " (pad)"));
      int n = 0;
      for (const Step& step : c.steps) {
        for (char e : step.events) {
          const bool down = e == 'd';
          SDL_Event event{};
          if (kind == kKey) {
            event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.scancode = SDL_SCANCODE_RETURN;
            event.key.keysym.sym = SDLK_RETURN;
            Push(event);
          } else if (kind == kMouse) {
            event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            Push(event);
          } else {
            event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
            event.cbutton.which = SDL_JoystickInstanceID(joystick);
            event.cbutton.button = SDL_CONTROLLER_BUTTON_A;
            event.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
            Push(event);
          }
        }
        bool held = false;
        if (kind == kKey) {
          uint32_t keys[4];
          device_->PollKeys(keys);
          held = (keys[platform::KeyNumberOfScancode(SDL_SCANCODE_RETURN) / 32] >> (platform::KeyNumberOfScancode(SDL_SCANCODE_RETURN) % 32) & 1u) != 0;
        } else if (kind == kMouse) {
          platform::MouseReading reading;
          ASSERT_TRUE(device_->PollMouse(&reading));
          held = (reading.buttons & 0x1u) != 0;
        } else {
          PadPoll pads[platform::kPadRecordCount];
          device_->PollPads(pads);
          held = (pads[0].buttons & 0x40u) != 0;
        }
        EXPECT_EQ(held, step.held) << "poll " << n;
        ++n;
      }
    }
  }
}

// Alt+Enter is the window's full-screen toggle: its Enter is no game key
// (not a decide) from its press to its release, and Enter goes on as a key
// afterwards, also when the toggle's release never came.
TEST_F(SdlInputTest, AltEnterIsNoGameKey) {
  const auto event = [](Uint32 type, SDL_Scancode code, SDL_Keycode sym, Uint16 mod, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
  };
  const auto held = [&](int32_t number) {
    uint32_t keys[4];
    device_->PollKeys(keys);
    return (keys[number / 32] >> (number % 32) & 1u) != 0;
  };
  const int32_t enter = platform::KeyNumberOfScancode(SDL_SCANCODE_RETURN);
  Push(event(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT));
  Push(event(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT));
  EXPECT_FALSE(held(enter));
  Push(event(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE));  // Alt first: Enter still the toggle's
  Push(event(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, true));
  EXPECT_FALSE(held(enter));
  Push(event(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE));
  EXPECT_FALSE(held(enter));
  Push(event(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE));
  EXPECT_TRUE(held(enter)) << "Enter after the toggle";
  Push(event(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE));
  EXPECT_FALSE(held(enter));
  // A toggle whose release was lost (the window manager took the keys while
  // the window changed) leaves no Enter swallowed.
  Push(event(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT));
  EXPECT_FALSE(held(enter));
  Push(event(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE));
  EXPECT_TRUE(held(enter)) << "a new press after a lost release";
}

// A pad arriving is the window's device change (the pad server's rescan), and
// the window's pump is what keeps the pads' state.
TEST_F(SdlInputTest, TheWindowsPumpAsksForTheRescanAndFeedsThePads) {
  platform::WindowDesc desc;
  desc.class_name = "Q7WindowClass";
  desc.client_width = 64;
  desc.client_height = 64;
  std::string error;
  std::unique_ptr<platform::Window> window = platform::CreateSdlWindow(desc, &error);
  if (!window) GTEST_SKIP() << "SDL cannot start here: " << error;
  int changes = 0;
  window->SetMessageHandler([&](const platform::WindowMessage& m) {
    changes += m.type == platform::WindowMessageType::kDeviceChange;
    return true;
  });
  window->PumpMessages();
  changes = 0;
  Attach(0x054C, 0x05C4);
  window->PumpMessages();
  EXPECT_GE(changes, 1);
  ASSERT_TRUE(device_->RescanPads());
  SDL_JoystickSetVirtualButton(joysticks_[0], SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  window->PumpMessages();
  PadPoll pads[platform::kPadRecordCount];
  device_->PollPads(pads);
  EXPECT_EQ(pads[0].buttons, 0x40u);
}

}  // namespace
