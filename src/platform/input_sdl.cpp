// The pads, keyboard and mouse on SDL2. An event watch sees every event as the
// window thread's pump makes it (before the window takes it from the queue)
// and keeps the latest state: each pad record's buttons and axes, the keys
// and mouse buttons held, the cursor, its motion and the wheel. The polls copy
// that state under the lock. Lock order: SDL's joystick lock, then ours; ours
// is never held while SDL is called.

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/input_device.h"
#include "platform/key_table.h"
#include "platform/sdl_library.h"

namespace platform {
namespace {

// SDL's game-controller buttons in the engine's layout (SDL_GameControllerButton order).
constexpr uint32_t kButtonBits[SDL_CONTROLLER_BUTTON_MAX] = {
    0x40,      // A: bottom face button
    0x20,      // B: right
    0x80,      // X: left
    0x10,      // Y: top
    0x800000,  // BACK
    0,         // GUIDE: none
    0x400000,  // START
    0x100000,  // left stick click
    0x200000,  // right stick click
    0x100,     // left shoulder
    0x200,     // right shoulder
    0x1, 0x2, 0x4, 0x8,  // D-pad up, down, left, right
    0,                   // MISC1: none
    0, 0, 0, 0,          // paddles: none
    0x1000000,           // touch-pad click
};

uint32_t ButtonBit(int button) { return button >= 0 && button < SDL_CONTROLLER_BUTTON_MAX ? kButtonBits[button] : 0; }

// SDL's axis value as the engine's: sticks -1..1 (y already grows downwards), triggers 0..1.
float AxisValue(int axis, int16_t value) {
  const float v = std::fmax(float(value) / 32767.0f, -1.0f);
  return axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? std::fmax(v, 0.0f) : v;
}

// SDL's axes in PadPoll's order: left x, y, right x, y, left and right trigger.
int RawAxis(int axis) { return axis >= 0 && axis < kPadRawAxisCount ? axis : -1; }
static_assert(SDL_CONTROLLER_AXIS_LEFTX == 0 && SDL_CONTROLLER_AXIS_LEFTY == 1 && SDL_CONTROLLER_AXIS_RIGHTX == 2 &&
              SDL_CONTROLLER_AXIS_RIGHTY == 3 && SDL_CONTROLLER_AXIS_TRIGGERLEFT == 4 &&
              SDL_CONTROLLER_AXIS_TRIGGERRIGHT == 5);

uint32_t MouseBit(int button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 0x1;
    case SDL_BUTTON_RIGHT: return 0x2;
    case SDL_BUTTON_MIDDLE: return 0x4;
    case SDL_BUTTON_X1: return 0x8;
    case SDL_BUTTON_X2: return 0x10;
    default: return 0;
  }
}

bool IsXInputType(SDL_GameControllerType type) {
  return type == SDL_CONTROLLER_TYPE_XBOX360 || type == SDL_CONTROLLER_TYPE_XBOXONE;
}

// A word of buttons or keys read by polls: a press or release made between two
// polls is not lost. A key that went down and up again since the last poll
// reads as held in this one (and as let go in the next); one let go and
// pressed again reads as let go now and held at the next poll. So each poll
// shows at most one change per key, and every press shows in one poll.
struct LatchedWord {
  uint32_t down = 0;      // as the events leave it now
  uint32_t pressed = 0;   // went down since the last poll
  uint32_t released = 0;  // went up since the last poll
  uint32_t reported = 0;  // what the last poll read

  void Set(uint32_t bits, bool on) {
    if (on) {
      pressed |= bits & ~down;
      down |= bits;
    } else {
      released |= bits & down;
      down &= ~bits;
    }
  }
  // Every bit let go at once (the focus left): the next poll reads none held,
  // and no press made before is pending.
  void Clear() {
    down = pressed = 0;
    released = reported;
  }
  uint32_t Poll() {
    const uint32_t let_go = reported & released;   // held last time: its release shows first
    const uint32_t came = ~reported & pressed;      // not held last time: its press shows
    const uint32_t out = (down & ~let_go) | came;
    pressed &= let_go;  // a press after that release waits for the next poll
    released = 0;
    reported = out;
    return out;
  }
};

struct CursorCall {
  enum Kind { kRelative, kVisible, kPosition } kind;
  int32_t a = 0, b = 0;
};

class SdlInputDevice final : public InputDevice {
 public:
  ~SdlInputDevice() override {
    if (!started_) return;
    Sdl().SDL_DelEventWatch(&SdlInputDevice::_Watch, this);
    Sdl().SDL_LockJoysticks();
    for (Record& record : records_)
      if (record.controller != nullptr) Sdl().SDL_GameControllerClose(record.controller);
    Sdl().SDL_UnlockJoysticks();
    Sdl().SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
  }

  bool Start(std::string* error) {
    if (OpenSdlLibrary(error) == nullptr) return false;
    // The pads are read in the background too (the pad server neutralises
    // them while the window is inactive): a button let go meanwhile is not
    // left held when the focus comes back.
    Sdl().SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (Sdl().SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
      if (error != nullptr) *error = std::string("SDL game controllers could not start: ") + Sdl().SDL_GetError();
      return false;
    }
    Sdl().SDL_AddEventWatch(&SdlInputDevice::_Watch, this);
    started_ = true;
    return true;
  }

  void PollPads(PadPoll (&pads)[kPadRecordCount]) override {
    std::lock_guard<std::mutex> hold(lock_);
    for (int32_t i = 0; i < kPadRecordCount; ++i) {
      Record& record = records_[i];
      pads[i] = record.present ? record.state : PadPoll{};
      if (record.present) pads[i].buttons = record.buttons.Poll();
    }
  }

  bool RescanPads() override {
    bool failed = false;
    Sdl().SDL_LockJoysticks();
    // Pads that left give their controller back; their records stay theirs.
    for (Record& record : records_) {
      if (record.controller == nullptr || Sdl().SDL_GameControllerGetAttached(record.controller)) continue;
      Sdl().SDL_GameControllerClose(record.controller);
      record.controller = nullptr;
      std::lock_guard<std::mutex> hold(lock_);
      record.present = false;
      record.id = -1;
    }
    const int count = Sdl().SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
      if (!Sdl().SDL_IsGameController(i)) continue;
      const SDL_JoystickID id = Sdl().SDL_JoystickGetDeviceInstanceID(i);
      if (_FindRecord(id) >= 0) continue;
      const SDL_JoystickGUID guid = Sdl().SDL_JoystickGetDeviceGUID(i);
      const int32_t slot = _FreeRecord(guid);
      if (slot < 0) break;  // four pads already: the rest are not opened
      SDL_GameController* controller = Sdl().SDL_GameControllerOpen(i);
      if (controller == nullptr) {
        failed = true;
        continue;
      }
      Record& record = records_[slot];
      record.controller = controller;
      record.guid = guid;
      record.used = true;
      record.kind = PadKindOf(Sdl().SDL_GameControllerGetVendor(controller), Sdl().SDL_GameControllerGetProduct(controller),
                              IsXInputType(Sdl().SDL_GameControllerGetType(controller)));
      PadPoll state;
      state.connected = 1;
      for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button)
        if (Sdl().SDL_GameControllerGetButton(controller, SDL_GameControllerButton(button)))
          state.buttons |= ButtonBit(button);
      for (int axis = 0; axis < kPadRawAxisCount; ++axis)
        state.axes[axis] = AxisValue(axis, Sdl().SDL_GameControllerGetAxis(controller, SDL_GameControllerAxis(axis)));
      std::lock_guard<std::mutex> hold(lock_);
      record.id = id;
      record.present = true;
      record.state = state;
      record.buttons = LatchedWord{};
      record.buttons.Set(state.buttons, true);
    }
    Sdl().SDL_UnlockJoysticks();
    return !failed;
  }

  int32_t GetPadKind(int32_t record) override {
    return record >= 0 && record < kPadRecordCount ? records_[record].kind : kPadKindNone;
  }

  void PollKeys(uint32_t (&keys)[4]) override {
    std::lock_guard<std::mutex> hold(lock_);
    for (int32_t i = 0; i < 4; ++i) keys[i] = keys_[i].Poll();
  }

  bool PollMouse(MouseReading* reading) override {
    std::vector<CursorCall> calls;
    uint32_t window_id = 0;
    {
      std::lock_guard<std::mutex> hold(lock_);
      calls.swap(cursor_calls_);
      window_id = window_id_;
    }
    SDL_Window* window = window_id != 0 ? Sdl().SDL_GetWindowFromID(window_id) : nullptr;
    if (window == nullptr) window = Sdl().SDL_GetMouseFocus();
    if (window == nullptr) window = Sdl().SDL_GetKeyboardFocus();
    for (const CursorCall& call : calls) _Carry(call, window);
    *reading = MouseReading{};
    if (window != nullptr) Sdl().SDL_GetWindowSize(window, &reading->client_width, &reading->client_height);
    std::lock_guard<std::mutex> hold(lock_);
    reading->buttons = mouse_buttons_.Poll();
    reading->x = mouse_x_;
    reading->y = mouse_y_;
    reading->motion_x = motion_x_;
    reading->motion_y = motion_y_;
    reading->wheel = int32_t(std::lround(wheel_));
    motion_x_ = motion_y_ = 0;
    wheel_ = 0.0f;
    return true;
  }

  void SetRelativeMouseMode(bool on) override { _Post({CursorCall::kRelative, on ? 1 : 0}); }
  void SetCursorVisible(bool visible) override { _Post({CursorCall::kVisible, visible ? 1 : 0}); }
  void SetCursorPosition(int32_t x, int32_t y) override { _Post({CursorCall::kPosition, x, y}); }

 private:
  struct Record {
    SDL_GameController* controller = nullptr;  // logic thread (the rescan) only
    SDL_JoystickGUID guid{};
    bool used = false;
    int32_t kind = kPadKindNone;
    // Under the lock:
    SDL_JoystickID id = -1;
    bool present = false;
    PadPoll state;  // its buttons are the latch's
    LatchedWord buttons;
  };

  int32_t _FindRecord(SDL_JoystickID id) {
    std::lock_guard<std::mutex> hold(lock_);
    for (int32_t i = 0; i < kPadRecordCount; ++i)
      if (records_[i].present && records_[i].id == id) return i;
    return -1;
  }

  // A record whose pad of the same model left, else one never used; -1 when none is free.
  int32_t _FreeRecord(const SDL_JoystickGUID& guid) {
    for (int32_t i = 0; i < kPadRecordCount; ++i) {
      const Record& record = records_[i];
      if (record.used && record.controller == nullptr && std::memcmp(&record.guid, &guid, sizeof(guid)) == 0) return i;
    }
    for (int32_t i = 0; i < kPadRecordCount; ++i)
      if (!records_[i].used) return i;
    return -1;
  }

  void _Post(const CursorCall& call) {
    std::lock_guard<std::mutex> hold(lock_);
    cursor_calls_.push_back(call);
  }

  // Window thread: a posted cursor call.
  static void _Carry(const CursorCall& call, SDL_Window* window) {
    switch (call.kind) {
      case CursorCall::kRelative:
        Sdl().SDL_SetRelativeMouseMode(call.a != 0 ? SDL_TRUE : SDL_FALSE);
        break;
      case CursorCall::kVisible:
        Sdl().SDL_ShowCursor(call.a != 0 ? SDL_ENABLE : SDL_DISABLE);
        break;
      case CursorCall::kPosition:
        if (window != nullptr) Sdl().SDL_WarpMouseInWindow(window, call.a, call.b);
        break;
    }
  }

  static int SDLCALL _Watch(void* self, SDL_Event* event) {
    static_cast<SdlInputDevice*>(self)->_Take(*event);
    return 1;
  }

  void _Take(const SDL_Event& event) {
    std::lock_guard<std::mutex> hold(lock_);
    switch (event.type) {
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        for (Record& record : records_) {
          if (!record.present || record.id != event.cbutton.which) continue;
          record.buttons.Set(ButtonBit(event.cbutton.button), event.cbutton.state == SDL_PRESSED);
        }
        break;
      case SDL_CONTROLLERAXISMOTION:
        for (Record& record : records_) {
          const int axis = RawAxis(event.caxis.axis);
          if (record.present && record.id == event.caxis.which && axis >= 0)
            record.state.axes[axis] = AxisValue(axis, event.caxis.value);
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        // Not connected until it answers again; the record stays its own.
        for (Record& record : records_) {
          if (record.present && record.id == event.cdevice.which) {
            record.present = false;
            record.state = PadPoll{};
            record.buttons = LatchedWord{};
          }
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (const int32_t key = KeyNumberOfScancode(event.key.keysym.scancode); key != 0) {
          const uint32_t bit = 1u << (key % 32);
          // Alt+Enter is the window's (full screen on and off): its Enter is
          // no game key, down, repeated or up, until it is let go. A new
          // press without Alt means it was let go (its release may be lost
          // while the window changes).
          if (event.type == SDL_KEYDOWN && !event.key.repeat) {
            if (IsAltEnter(event.key.keysym))
              system_keys_[key / 32] |= bit;
            else
              system_keys_[key / 32] &= ~bit;
          }
          if ((system_keys_[key / 32] & bit) != 0) {
            if (event.type == SDL_KEYUP) system_keys_[key / 32] &= ~bit;
            break;
          }
          keys_[key / 32].Set(bit, event.type == SDL_KEYDOWN);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        mouse_buttons_.Set(MouseBit(event.button.button), event.button.state == SDL_PRESSED);
        window_id_ = event.button.windowID;
        break;
      }
      case SDL_MOUSEMOTION:
        mouse_x_ = event.motion.x;
        mouse_y_ = event.motion.y;
        motion_x_ += event.motion.xrel;
        motion_y_ += event.motion.yrel;
        window_id_ = event.motion.windowID;
        break;
      case SDL_MOUSEWHEEL: {
        const float notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.preciseY : event.wheel.preciseY;
        wheel_ += notches * 120.0f;
        break;
      }
      case SDL_WINDOWEVENT:
        // SDL lets the keys go itself when the focus leaves; the buttons go with it.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) mouse_buttons_.Clear();
        break;
      default:
        break;
    }
  }

  bool started_ = false;
  Record records_[kPadRecordCount];
  std::mutex lock_;
  // Under the lock:
  LatchedWord keys_[4];
  uint32_t system_keys_[4] = {};  // keys the window takes (Alt+Enter's Enter) while they are held
  LatchedWord mouse_buttons_;
  int32_t mouse_x_ = 0, mouse_y_ = 0;
  int32_t motion_x_ = 0, motion_y_ = 0;
  float wheel_ = 0.0f;
  uint32_t window_id_ = 0;
  std::vector<CursorCall> cursor_calls_;
};

}  // namespace

int32_t PadKindOf(uint16_t vendor, uint16_t product, bool xinput_type) {
  if (vendor == 0x054C && (product == 0x05C4 || product == 0x09CC)) return kPadKindDualShock4;
  return xinput_type ? kPadKindXInput : kPadKindOther;
}

std::unique_ptr<InputDevice> CreateSdlInputDevice(std::string* error) {
  std::unique_ptr<SdlInputDevice> device(new SdlInputDevice());
  if (!device->Start(error)) return nullptr;
  return device;
}

}  // namespace platform
