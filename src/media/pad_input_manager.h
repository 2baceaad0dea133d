#pragma once
// `PadInputManager`: the game's one place where raw input becomes game
// actions. Each check answers 0 or 1 from three sources tried in a fixed
// order: the mouse (buttons and wheel, in mouse mode), the keyboard through
// the key table of 35 actions with three keys each, and pad 0. It also hands
// the window thread's "a frame has begun" over to the logic thread (the
// fresh-input flag: keyboard and mouse edges count in one logic frame only),
// and runs mouse mode, the wheel streak and gates, and the analogue axes
// (pad_input_manager_mouse.cpp, pad_input_manager_axes.cpp).
#include <atomic>
#include <cstdint>

#include "kernel/time_source.h"
#include "media/game_input_sources.h"
#include "media/keyboard.h"

class KtPad;

// Key numbers of the key table: the key words of "config.txt" in their order,
// key_0 = 1 ... page_down = 109; 0 is an empty slot.
enum GameKey : int32_t {
  kGameKeyNone = 0,
  kGameKeyA = 11,
  kGameKeyD = 14,
  kGameKeyE = 15,
  kGameKeyQ = 27,
  kGameKeyR = 28,
  kGameKeyS = 29,
  kGameKeyW = 33,
  kGameKeyX = 34,
  kGameKeyZ = 36,
  kGameKeyReturn = 41,
  kGameKeySlash = 48,
  kGameKeyEscape = 53,
  kGameKeyLeftShift = 55,
  kGameKeyLeftCtrl = 59,
  kGameKeySpace = 64,
  kGameKeyF1 = 68,
  kGameKeyF2 = 69,
  kGameKeyF3 = 70,
  kGameKeyUpArrow = 100,
  kGameKeyDownArrow = 101,
  kGameKeyLeftArrow = 102,
  kGameKeyRightArrow = 103,
  kGameKeyLast = 109,
};

// Pad button masks the checks combine.
enum GamePadMask : uint32_t {
  kGamePadUp = 0x1001,  // D-pad and left stick
  kGamePadDown = 0x2002,
  kGamePadLeft = 0x4004,
  kGamePadRight = 0x8008,
  kGamePadTriangle = 0x10,
  kGamePadSquare = 0x80,
  kGamePadL1 = 0x100,
  kGamePadR1 = 0x200,
  kGamePadL3 = 0x100000,
  kGamePadStart = 0x400000,
  kGamePadBackOrTouch = 0x1800000,
};

// Mouse buttons.
enum GameMouseButton : uint32_t {
  kGameMouseLeft = 0x1,
  kGameMouseRight = 0x2,
  kGameMouseMiddle = 0x4,
};

class PadInputManager {
 public:
  static constexpr int32_t kActionCount = 35;
  static constexpr int32_t kSlotCount = 3;
  // The first-run bindings.
  static const int32_t kDefaultKeyTable[kActionCount][kSlotCount];

  // The one manager: Create makes it once (later calls return it); GetInstance
  // is null before. Destroy is for tests and the end of the process.
  static PadInputManager* Create();
  static PadInputManager* GetInstance();
  static void Destroy();

  PadInputManager();
  PadInputManager(const PadInputManager&) = delete;
  PadInputManager& operator=(const PadInputManager&) = delete;

  // ---- the key table
  // The key in slot 0-2 of an action's row (0-34); 0 for any other slot or action.
  int32_t GetKeyBinding(int32_t action, int32_t slot) const;
  // A slot above 2, an action outside 0-34 or a key outside 0-109 is ignored.
  void SetKeyBinding(int32_t action, int32_t slot, int32_t key);
  void ResetKeyBindings();

  // ---- what the manager reads
  // The options of the layers above (null: the installed ones) and the mouse
  // (null: none).
  void SetOptions(GameInputOptions* options) { options_ = options; }
  void SetMouse(GameInputMouse* mouse) { mouse_ = mouse != nullptr ? mouse : &default_mouse_; }
  GameInputOptions& options() const { return options_ != nullptr ? *options_ : GetGameInputOptions(); }
  GameInputMouse& mouse() const { return *mouse_; }
  // The pad the game server keeps (pad 0); null: no pad input. The window
  // thread sets it at every frame start while the logic thread reads it.
  void SetPad(const KtPad* pad) { pad_.store(pad, std::memory_order_release); }
  const KtPad* pad() const { return pad_.load(std::memory_order_acquire); }
  // The keyboard the manager reads (registered with the keyboard server when there was one).
  KtKeyboard& keyboard() { return keyboard_; }

  // ---- the fresh-input hand-over
  // Window thread, at each frame start after the keyboard and mouse were read.
  void MarkWindowFrameBegun() { window_frame_begun_.store(1, std::memory_order_release); }
  // Logic thread, in WaitNextFrame: the fresh flag takes the pending one,
  // which is cleared, and with a fresh frame the key edges of every window
  // frame since the last fresh one (two window frames may run between two
  // logic frames: a press in the first still counts, and only once). The key
  // edges and the mouse's frame are copied here under their locks: the logic
  // frame reads the copies, never what the window thread writes (held keys
  // are read under the keyboard's lock when asked).
  // A device whose input follows the logic frames (scripted input) gives this
  // logic frame's keys and mouse here instead (the mouse through the mouse
  // server's UpdateLogicFrame): every logic frame then has fresh input, and
  // each press is seen by the logic frame it was made for, once, however the
  // window frames fall.
  void TakeWindowFrameFlag();
  // 1 when a window frame began since the previous logic frame.
  int32_t window_frame_flag() const { return window_frame_flag_; }
  // 1 when this logic frame's key and mouse edges are fresh: a window frame
  // began since the previous logic frame, or the input follows the logic frames.
  int32_t fresh_input_flag() const { return fresh_input_flag_; }

  // The game window's state (the game server hands it over when it changes).
  void SetWindowFocusState(int32_t window_active, int32_t activation_pending) {
    window_active_.store(window_active, std::memory_order_relaxed);
    activation_pending_.store(activation_pending, std::memory_order_relaxed);
  }
  // The window is active and no activation is pending.
  bool IsKeyboardEnabled() const {
    return window_active_.load(std::memory_order_relaxed) != 0 &&
           activation_pending_.load(std::memory_order_relaxed) == 0;
  }
  // Keyboard and mouse count: the window is active and the input not blocked.
  bool IsInputAllowed() const { return IsKeyboardEnabled() && options().IsInputBlocked() == 0; }

  // ---- rules: keys of one action (0-34; any other reads no key)
  int32_t IsKeyActionHeld(int32_t action) const;
  int32_t IsKeyActionTrigger(int32_t action) const;  // fresh
  int32_t IsKeyActionRelease(int32_t action) const;  // fresh
  int32_t IsKeyActionRepeat(int32_t action) const;   // fresh

  // ---- generic forms over a pad mask; with_keys adds the keys of the mask's actions first
  int32_t IsPadHeld(uint32_t mask, int32_t with_keys) const;
  int32_t IsPadTrigger(uint32_t mask, int32_t with_keys) const;
  int32_t IsPadRelease(uint32_t mask, int32_t with_keys) const;
  int32_t IsPadRepeat(uint32_t mask, int32_t with_keys) const;
  // Mouse buttons pressed / released this frame (fresh, mouse mode).
  int32_t IsMousePressed(uint32_t buttons) const;
  int32_t IsMouseReleased(uint32_t buttons) const;
  // The wheel's notches (0 unless input is allowed in mouse mode); GetMouseWheel
  // also needs fresh input and gate 15, GetMouseWheelGate4 gate 4.
  int32_t GetWheelValue() const;
  int32_t GetMouseWheel() const;
  int32_t GetMouseWheelGate4() const;
  int32_t GetPadHeldFrames(int32_t button) const;
  // The decide (D) and cancel (C) buttons: pad 0's, else the options'.
  uint32_t GetDecideMask() const;
  uint32_t GetCancelMask() const;

  // ---- the checks
  int32_t IsDecideTrigger(int32_t return_keys) const;
  int32_t IsAdvDecideTrigger() const;
  int32_t IsAdvDecideHeld() const;
  int32_t IsCancelTrigger() const;
  int32_t IsCancelHeld() const;
  int32_t IsAdvAutoTrigger() const;
  int32_t IsAdvShowUiTrigger() const;
  int32_t IsSkipComboHeld() const;
  int32_t IsDecideButtonTrigger() const;
  int32_t IsDecideButtonHeld() const;
  int32_t IsReactionDecideTrigger() const;
  int32_t IsCancelButtonTrigger() const;
  int32_t IsRscCancelHeld() const;
  int32_t IsDebateFastHeld() const { return IsRscCancelHeld(); }
  int32_t IsCancelOrWheelDownStreak() const;
  int32_t IsUpOrCancelHeld() const;
  int32_t IsUpOrCancelTrigger() const;
  int32_t IsAnyKeyTrigger() const;
  int32_t IsButtonYTrigger() const;
  int32_t IsRscButtonYTrigger() const { return IsButtonYTrigger(); }
  int32_t IsRebuttalThrustTrigger() const { return IsButtonYTrigger(); }
  int32_t IsButtonYOrWheelUpStreak() const;
  static constexpr uint32_t kPadButtonX = 0x80;  // square
  int32_t IsButtonXTrigger() const;
  int32_t IsRscButtonXTrigger() const { return IsButtonXTrigger(); }
  int32_t IsButtonXHeld() const;
  int32_t IsFireHeld() const;
  int32_t IsFireRelease() const;
  int32_t IsSilencerInput() const;
  int32_t IsPagePrevTrigger() const;
  int32_t IsRscPagePrevTrigger() const { return IsPagePrevTrigger(); }
  int32_t IsAdvHideUiTrigger() const { return IsPagePrevTrigger(); }
  int32_t IsPageNextTrigger() const;
  int32_t IsRscPageNextTrigger() const { return IsPageNextTrigger(); }
  int32_t IsPagePrevRepeat() const;
  int32_t IsPageNextRepeat() const;
  int32_t IsBulletListHeld() const;
  int32_t IsBladeListHeld() const { return IsBulletListHeld(); }
  int32_t IsConcentrationHeld() const;
  int32_t IsShouldersHeld() const;
  int32_t IsMiddleOrR1Held() const;
  int32_t IsPauseTrigger() const;
  int32_t IsHelpTrigger() const;
  int32_t IsDebateSkillTrigger() const { return IsHelpTrigger(); }
  int32_t IsBacklogTrigger() const { return IsHelpTrigger(); }
  // wheel != 0 adds the wheel (fresh; gate 15 for the triggers, gate 4 for the repeats).
  int32_t IsUpTrigger(int32_t wheel) const;
  int32_t IsDownTrigger(int32_t wheel) const;
  int32_t IsLeftTrigger(int32_t wheel) const;
  int32_t IsRightTrigger(int32_t wheel) const;
  int32_t IsUpRepeat(int32_t wheel) const;
  int32_t IsDownRepeat(int32_t wheel) const;
  int32_t IsLeftRepeat(int32_t wheel) const;
  int32_t IsRightRepeat(int32_t wheel) const;
  int32_t IsUpHeld() const;
  int32_t IsDownHeld() const;
  int32_t IsRscLeftHeld() const;
  int32_t IsRscRightHeld() const;
  int32_t IsDpadUpRepeat() const;
  int32_t IsDpadDownRepeat() const;
  int32_t IsRightRepeatWheelUp() const;
  int32_t IsLeftRepeatWheelDown() const;
  int32_t IsDebateNextRepeat() const;
  int32_t IsRebuttalNextRepeat() const { return IsDebateNextRepeat(); }
  int32_t IsDebatePrevRepeat() const;
  int32_t IsRebuttalPrevRepeat() const { return IsDebatePrevRepeat(); }
  int32_t IsBulletListNextRepeat() const;
  int32_t IsBladeListNextRepeat() const { return IsBulletListNextRepeat(); }
  int32_t IsBulletListPrevRepeat() const;
  int32_t IsBladeListPrevRepeat() const { return IsBulletListPrevRepeat(); }
  int32_t IsListDownRepeat() const;
  int32_t IsListUpRepeat() const;
  int32_t IsScrollDownHeld() const;
  int32_t IsScrollUpHeld() const;
  int32_t IsTriangleDownRepeat() const;
  int32_t IsTriangleUpRepeat() const;
  int32_t IsDragDownHeld() const;
  int32_t IsDragUpHeld() const;
  int32_t IsDragLeftHeld() const;
  int32_t IsDragRightHeld() const;
  int32_t IsViewDownHeld() const;
  int32_t IsViewUpHeld() const;
  int32_t IsUpOrDecideHeld() const;
  int32_t IsUpOrDecideTrigger() const;
  int32_t IsDashHeld() const;
  int32_t IsMoveDashHeld() const;
  int32_t IsExamineHeld() const;
  int32_t IsExamineTrigger() const;
  int32_t IsPushWTrigger() const;
  int32_t IsPushSTrigger() const;
  int32_t IsPushATrigger() const;
  int32_t IsPushDTrigger() const;
  int32_t IsAnyPushTrigger() const;
  int32_t IsPushWRelease() const;
  int32_t IsPushSRelease() const;
  int32_t IsPushARelease() const;
  int32_t IsPushDRelease() const;
  int32_t IsAnyPushRelease() const;
  int32_t IsLeftStickTurnCcw() const;
  int32_t IsRightStickTurnCcw() const;
  int32_t IsLeftStickTurnCw() const;
  int32_t IsRightStickTurnCw() const;
  int32_t IsWheelDown() const;
  int32_t IsWheelUp() const;
  int32_t IsWheelDownNow() const;
  int32_t IsWheelUpNow() const;

  // ---- mouse mode, the wheel streak and gates (pad_input_manager_mouse.cpp)
  // Once per logic frame, UpdateMouse first; `now_us` is the clock's
  // microseconds (the plain form reads the time source).
  void UpdateMouse();
  // Where UpdateMouse reads the time: the engine's clock, or the frame clock
  // of an unpaced run. The source must outlive its use.
  void SetTimeSource(const KtTimeSource& source) { time_source_ = &source; }
  void UpdateMouse(uint64_t now_us);
  void UpdateWheel();
  int32_t IsCursorInWindow() const;
  void CentreCursor();
  int32_t IsMouseMode() const { return mouse_mode_; }
  // The mouse counts as input: input allowed, mouse mode and a mouse.
  bool IsMouseUsable() const { return IsInputAllowed() && mouse_mode_ != 0 && mouse_->Exists() != 0; }
  int32_t GetWheelStreakDirection() const { return streak_direction_; }  // 0 none, 1 up, 2 down
  int32_t GetWheelStreakCount() const { return streak_count_; }
  int32_t GetWheelGate4() const { return gate4_; }
  int32_t GetWheelGate15() const { return gate15_; }
  float GetFrameRateRatio() const { return frame_rate_ratio_; }
  float GetMouseDeltaX() const { return mouse_delta_[0]; }
  float GetMouseDeltaY() const { return mouse_delta_[1]; }
  float GetMouseStickX() const { return mouse_stick_[0]; }
  float GetMouseStickY() const { return mouse_stick_[1]; }
  // The mouse's place in render pixels, taken each logic frame in mouse mode.
  // Where the platform holds the cursor itself (relative mode), it is not put
  // back to the centre each frame, so this is where the player has moved it.
  int32_t GetCursorX() const { return cursor_[0]; }
  int32_t GetCursorY() const { return cursor_[1]; }
  // The cursor on the 1920 x 1080 screen the 2D layers use, whatever the
  // render size.
  int32_t GetCursorScreenX() const;
  int32_t GetCursorScreenY() const;
  // The mouse counts as input and moved this logic frame.
  bool IsMouseMovedNow() const { return IsMouseUsable() && _MouseMoved(); }

  // ---- analogue reads (pad_input_manager_axes.cpp); x grows right, y down
  int32_t GetMoveDirection(float* magnitude, float* angle);
  float GetMoveX() const;
  float GetMoveY() const;
  int32_t GetMoveVector(float* x, float* y) const;
  float GetCameraX() const;
  float GetCameraY() const;
  int32_t GetCameraVector(float* x, float* y) const;
  float GetFreeCameraX() const;
  float GetFreeCameraY() const;
  int32_t GetFreeCameraVector(float* x, float* y) const;
  float GetLookX() const;
  float GetLookY() const;
  int32_t GetLookVector(float* x, float* y) const;
  float GetCursorMoveX() const;
  float GetCursorMoveY() const;
  int32_t GetCursorMove(float* x, float* y) const;
  float GetStickAngle(float angle) const;
  float GetCameraStickX() const;
  float GetCameraStickY() const;
  int32_t GetCameraStickVector(float* x, float* y) const;
  float GetMouseCameraX() const;
  float GetMouseCameraY() const;
  int32_t GetCameraMouseDrag(float* x, float* y) const;
  float GetDragOrStickX() const;
  float GetDragOrStickY() const;
  int32_t GetDragOrStickVector(float* x, float* y) const;
  float GetSteering() const;
  int32_t IsMouseStickActive() const { return mouse_stick_[0] != 0.0f || mouse_stick_[1] != 0.0f ? 1 : 0; }
  int32_t GetExtraAimInput() const { return 0; }
  int32_t GetExtraLookInput() const { return 0; }
  // Pad 0's axis 0-3 with the second dead zone; 0 without pad 0.
  float GetStickAxis(int32_t axis) const;

  // Mouse factors; mouseSpeed is replaced by the settings file's when above 0.
  float mouseCameraFactorX = 0.05f;
  float mouseCameraLimitX = 6.0f;
  float mouseCameraFactorY = 0.05f;
  float mouseCameraLimitY = 6.0f;
  float mouseStickFactor = 0.15f;
  float mouseSpeed = 1.0f;

 private:
  // One of the frame's words of a key, a pad button or a mouse button.
  enum class Word { kHeld, kPressed, kReleased, kRepeat };
  int32_t _KeysOfActions(uint64_t actions, Word word) const;
  int32_t _KeysOfMask(uint32_t mask, Word word) const;
  int32_t _Pad(uint32_t mask, Word word) const;
  int32_t _Mouse(uint32_t buttons, Word word) const;
  // Wheel below 0 (down) or above 0 (up); `gate` 0 none, else 4 or 15.
  int32_t _Wheel(bool down, bool fresh, int32_t gate) const;
  int32_t _KeysOrPad(uint32_t mask, Word word) const { return _KeysOfMask(mask, word) || _Pad(mask, word) ? 1 : 0; }
  int32_t _StickSettled(uint32_t direction) const;
  int32_t _StickTurn(const uint32_t (&order)[4], int32_t shortcut_action) const;
  int32_t _PushRule(Word word, int32_t which) const;
  int32_t _DragOrHeld(int32_t axis, float sign, uint32_t mask) const;
  void _LeaveMouseMode();
  void _ShowCursor(int32_t show);
  float _MouseCamera(int32_t axis, bool second_pair) const;
  float _Invert(int32_t axis, float value) const;
  bool _MouseMoved() const { return mouse_delta_[0] != 0.0f || mouse_delta_[1] != 0.0f; }

  int32_t bindings_[kActionCount][kSlotCount];
  KtKeyboard keyboard_;
  KtKeyboard::Frame keys_;  // the logic frame's, taken at the hand-over
  // The logic thread's own keyboard for keys that follow logic frames; the
  // window thread never touches it.
  KtKeyboard logic_keyboard_{KtKeyboard::Detached{}};
  bool keys_in_logic_frames_ = false;
  int32_t fresh_input_flag_ = 1;
  GameInputMouse default_mouse_;
  GameInputOptions* options_ = nullptr;
  GameInputMouse* mouse_ = &default_mouse_;
  std::atomic<const KtPad*> pad_{nullptr};
  std::atomic<int32_t> window_frame_begun_{0};
  int32_t window_frame_flag_ = 1;
  std::atomic<int32_t> window_active_{1};
  std::atomic<int32_t> activation_pending_{0};

  int32_t mouse_mode_ = 1;
  int32_t cursor_[2] = {};
  float mouse_delta_[2] = {};
  float mouse_stick_[2] = {};
  float drag_stick_[2] = {};
  int32_t streak_direction_ = 0;
  float streak_countdown_ = 0.0f;
  int32_t streak_count_ = 0;
  int32_t gate4_countdown_ = 0;
  int32_t gate4_ = 1;
  int32_t gate15_countdown_ = 0;
  int32_t gate15_ = 1;
  int32_t cursor_shown_ = 1;
  uint64_t last_frame_time_ = 0;
  const KtTimeSource* time_source_ = &KtSystemTimeSource();
  float frame_rate_ratio_ = 1.0f;
};
