#pragma once
// `PadInputManager`: the game's input actions over the engine's pad, keyboard
// and mouse. It keeps the keyboard bindings of the 35 game actions (three key
// numbers each), hands the window thread's "a frame has begun" over to the
// logic thread, and ignores the keyboard while the game window is not active
// or its activation is still pending. The game server hands it the window
// state and the pad it keeps.
#include <atomic>
#include <cstdint>

#include "media/keyboard.h"

class KtPad;

// Key numbers of the bindings: the key words of "config.txt" in their order,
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

  // The key in slot 0-2 of an action's row (0-34); 0 for any other slot or action.
  int32_t GetKeyBinding(int32_t action, int32_t slot) const;
  // A slot above 2, an action outside 0-34 or a key outside 0-109 is ignored.
  void SetKeyBinding(int32_t action, int32_t slot, int32_t key);
  void ResetKeyBindings();

  // The factor applied to mouse movement (1.0 by default; the settings file sets it).
  float mouseSpeed = 1.0f;

  // Window thread, at each frame start (GameServer::BeginFrame).
  void MarkWindowFrameBegun() { window_frame_begun_.store(1, std::memory_order_release); }
  // Logic thread, in WaitNextFrame: the flag this logic frame's checks read
  // takes the window thread's flag, which is cleared.
  void TakeWindowFrameFlag() { window_frame_flag_ = window_frame_begun_.exchange(0, std::memory_order_acq_rel); }
  // 1 when a window frame began since the previous logic frame: the keyboard
  // and mouse triggers are fresh (they change only at window frames).
  int32_t window_frame_flag() const { return window_frame_flag_; }

  // The game window's state (GameServer hands it over when it changes).
  void SetWindowFocusState(int32_t window_active, int32_t activation_pending) {
    window_active_.store(window_active, std::memory_order_relaxed);
    activation_pending_.store(activation_pending, std::memory_order_relaxed);
  }
  // Keyboard actions count only while the window is active and no activation is pending.
  bool IsKeyboardEnabled() const {
    return window_active_.load(std::memory_order_relaxed) != 0 &&
           activation_pending_.load(std::memory_order_relaxed) == 0;
  }

  // The pad the game server keeps (the merged pad); null: no pad input. The
  // window thread sets it at every frame start while the logic thread reads it.
  void SetPad(const KtPad* pad) { pad_.store(pad, std::memory_order_release); }
  const KtPad* pad() const { return pad_.load(std::memory_order_acquire); }

  // 1 when a key bound to the action was pressed in the last window frame
  // (and that frame is fresh); 0 while the keyboard is disabled.
  int32_t IsKeyActionTrigger(int32_t action) const;
  // 1 while a key bound to the action is held; 0 while the keyboard is disabled.
  int32_t IsKeyActionHeld(int32_t action) const;
  // Any pad button, key or mouse button pressed this frame.
  int32_t IsAnyKeyTrigger() const;
  // Decide pressed this frame: the pad's decide button, a key of action 34
  // (`return_keys` 1) or 10 (0), or the left mouse button.
  int32_t IsDecideTrigger(int32_t return_keys) const;
  // Cancel pressed this frame: the pad's cancel button or a key of action 11.
  int32_t IsCancelTrigger() const;
  // The pad's X button (kPadButtonX) or a key of action 12 pressed this frame
  // (the story's handbook).
  static constexpr uint32_t kPadButtonX = 0x80;
  int32_t IsButtonXTrigger() const;

  // The keyboard the manager reads (registered with the keyboard server when there was one).
  KtKeyboard& keyboard() { return keyboard_; }

 private:
  int32_t bindings_[kActionCount][kSlotCount];
  KtKeyboard keyboard_;
  std::atomic<const KtPad*> pad_{nullptr};
  std::atomic<int32_t> window_frame_begun_{0};
  int32_t window_frame_flag_ = 0;
  std::atomic<int32_t> window_active_{1};
  std::atomic<int32_t> activation_pending_{0};
};
