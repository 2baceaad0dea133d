#include "media/pad_input_manager.h"

#include "media/media_install.h"
#include "media/mouse_server.h"
#include "media/pad.h"
#include "platform/input_device.h"

namespace {

PadInputManager* g_instance = nullptr;

// The pad button of each of the actions 0-15; the keys of a pad mask are
// those of the actions whose button is in it.
constexpr uint32_t kActionPadButtons[16] = {0x1,   0x2,    0x4,      0x8,      0x200, 0x800, 0x200000, 0x100,
                                            0x400, 0x100000, 0x40, 0x20, 0x80,  0x10,  0x400000, 0x1000000};

}  // namespace

// clang-format off
const int32_t PadInputManager::kDefaultKeyTable[kActionCount][kSlotCount] = {
    {kGameKeyW, kGameKeyUpArrow},                       // 0
    {kGameKeyS, kGameKeyDownArrow},                     // 1
    {kGameKeyA, kGameKeyLeftArrow},                     // 2
    {kGameKeyD, kGameKeyRightArrow},                    // 3
    {kGameKeyE, kGameKeySpace},                         // 4
    {},                                                 // 5
    {},                                                 // 6
    {kGameKeyQ},                                        // 7
    {},                                                 // 8
    {},                                                 // 9
    {kGameKeyZ},                                        // 10
    {kGameKeyEscape, kGameKeyR, kGameKeyX},             // 11
    {kGameKeyF1},                                       // 12
    {kGameKeyReturn},                                   // 13
    {kGameKeyF3},                                       // 14
    {kGameKeyF2},                                       // 15
    {kGameKeyReturn, kGameKeySpace, kGameKeyEscape},    // 16
    {kGameKeyW},                                        // 17
    {kGameKeyS},                                        // 18
    {kGameKeyA},                                        // 19
    {kGameKeyD},                                        // 20
    {kGameKeyUpArrow},                                  // 21
    {kGameKeyDownArrow},                                // 22
    {kGameKeyLeftArrow},                                // 23
    {kGameKeyRightArrow},                               // 24
    {kGameKeyLeftArrow, kGameKeyQ},                     // 25
    {kGameKeyRightArrow, kGameKeyE},                    // 26
    {kGameKeyLeftShift},                                // 27
    {kGameKeyLeftCtrl, kGameKeyEscape, kGameKeyX},      // 28
    // 29-32, the push actions, answer the face buttons by place (Y top, X left,
    // A bottom, B right): W, A, S, D at the same places, so push_s is A and push_a is S.
    {kGameKeyW},                                        // 29
    {kGameKeyA},                                        // 30
    {kGameKeyS},                                        // 31
    {kGameKeyD},                                        // 32
    {kGameKeySlash},                                    // 33
    {kGameKeyZ, kGameKeyReturn},                        // 34
};
// clang-format on

PadInputManager* PadInputManager::Create() {
  if (g_instance == nullptr) g_instance = new PadInputManager();
  return g_instance;
}

PadInputManager* PadInputManager::GetInstance() { return g_instance; }

void PadInputManager::Destroy() {
  delete g_instance;
  g_instance = nullptr;
}

PadInputManager::PadInputManager() { ResetKeyBindings(); }

void PadInputManager::ResetKeyBindings() {
  for (int32_t action = 0; action < kActionCount; ++action)
    for (int32_t slot = 0; slot < kSlotCount; ++slot) bindings_[action][slot] = kDefaultKeyTable[action][slot];
}

int32_t PadInputManager::GetKeyBinding(int32_t action, int32_t slot) const {
  if (action < 0 || action >= kActionCount || slot < 0 || slot >= kSlotCount) return 0;
  return bindings_[action][slot];
}

void PadInputManager::TakeWindowFrameFlag() {
  window_frame_flag_ = window_frame_begun_.exchange(0, std::memory_order_acq_rel);
  platform::InputDevice* device = KtMediaGetInputDevice();
  keys_in_logic_frames_ = device != nullptr && device->InputFollowsLogicFrames();
  if (keys_in_logic_frames_) {
    KtKeySet keys;
    device->PollLogicFrameKeys(keys.words);
    logic_keyboard_.Update(keys);
    keys_ = logic_keyboard_.TakeFrame(true);
    if (KtMouseServer* mice = KtMouseServer::GetInstance()) mice->UpdateLogicFrame();
    fresh_input_flag_ = 1;
  } else {
    keys_ = keyboard_.TakeFrame(window_frame_flag_ != 0);
    fresh_input_flag_ = window_frame_flag_;
  }
  mouse_->TakeFrame(fresh_input_flag_);
}

void PadInputManager::SetKeyBinding(int32_t action, int32_t slot, int32_t key) {
  if (action < 0 || action >= kActionCount || slot < 0 || slot >= kSlotCount) return;
  if (key < 0 || key > kGameKeyLast) return;
  bindings_[action][slot] = key;
}

// ---------------------------------------------------------------- the rules

int32_t PadInputManager::_KeysOfActions(uint64_t actions, Word word) const {
  if (!IsInputAllowed()) return 0;
  // Edges come from the window thread: they count in the logic frame that
  // follows a window frame only (keys that follow logic frames: in each).
  if (word != Word::kHeld && fresh_input_flag_ == 0) return 0;
  for (int32_t action = 0; action < kActionCount; ++action) {
    if ((actions >> action & 1u) == 0) continue;
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
      const int32_t key = bindings_[action][slot];
      if (key == 0) continue;
      bool on = false;
      switch (word) {
        case Word::kHeld:
          // As it is now, read under the keyboard's lock; keys that follow
          // logic frames as the frame's own.
          on = keys_in_logic_frames_ ? keys_.held.Test(key) : keyboard_.IsHeld(key);
          break;
        case Word::kPressed: on = keys_.edges.pressed.Test(key); break;
        case Word::kReleased: on = keys_.edges.released.Test(key); break;
        case Word::kRepeat: on = keys_.edges.repeat.Test(key); break;
      }
      if (on) return 1;
    }
  }
  return 0;
}

int32_t PadInputManager::_KeysOfMask(uint32_t mask, Word word) const {
  uint64_t actions = 0;
  for (int32_t action = 0; action < 16; ++action)
    if ((kActionPadButtons[action] & mask) != 0) actions |= uint64_t{1} << action;
  return actions != 0 ? _KeysOfActions(actions, word) : 0;
}

int32_t PadInputManager::_Pad(uint32_t mask, Word word) const {
  // No window gate: the pad server reads pads as neutral while the window is inactive.
  const KtPad* pad = this->pad();
  if (pad == nullptr) return 0;
  uint32_t bits = 0;
  switch (word) {
    case Word::kHeld: bits = pad->held(); break;
    case Word::kPressed: bits = pad->trigger(); break;
    case Word::kReleased: bits = pad->release(); break;
    case Word::kRepeat: bits = pad->repeat(); break;
  }
  return (bits & mask) != 0 ? 1 : 0;
}

int32_t PadInputManager::_Mouse(uint32_t buttons, Word word) const {
  if (!IsMouseUsable()) return 0;
  if (word != Word::kHeld && fresh_input_flag_ == 0) return 0;
  uint32_t bits = 0;
  switch (word) {
    case Word::kHeld: bits = mouse_->GetHeld(); break;
    case Word::kPressed: bits = mouse_->GetPressed(); break;
    case Word::kReleased: bits = mouse_->GetReleased(); break;
    case Word::kRepeat: break;
  }
  return (bits & buttons) != 0 ? 1 : 0;
}

int32_t PadInputManager::_Wheel(bool down, bool fresh, int32_t gate) const {
  if (!IsMouseUsable()) return 0;
  if (fresh && fresh_input_flag_ == 0) return 0;
  if ((gate == 4 && gate4_ == 0) || (gate == 15 && gate15_ == 0)) return 0;
  const int32_t wheel = mouse_->GetWheel();
  return (down ? wheel < 0 : wheel > 0) ? 1 : 0;
}

int32_t PadInputManager::IsKeyActionHeld(int32_t action) const {
  return action >= 0 && action < kActionCount ? _KeysOfActions(uint64_t{1} << action, Word::kHeld) : 0;
}

int32_t PadInputManager::IsKeyActionTrigger(int32_t action) const {
  return action >= 0 && action < kActionCount ? _KeysOfActions(uint64_t{1} << action, Word::kPressed) : 0;
}

int32_t PadInputManager::IsKeyActionRelease(int32_t action) const {
  return action >= 0 && action < kActionCount ? _KeysOfActions(uint64_t{1} << action, Word::kReleased) : 0;
}

int32_t PadInputManager::IsKeyActionRepeat(int32_t action) const {
  return action >= 0 && action < kActionCount ? _KeysOfActions(uint64_t{1} << action, Word::kRepeat) : 0;
}

// ---------------------------------------------------------------- generic forms

int32_t PadInputManager::IsPadHeld(uint32_t mask, int32_t with_keys) const {
  return (with_keys != 0 && _KeysOfMask(mask, Word::kHeld)) || _Pad(mask, Word::kHeld) ? 1 : 0;
}

int32_t PadInputManager::IsPadTrigger(uint32_t mask, int32_t with_keys) const {
  return (with_keys != 0 && _KeysOfMask(mask, Word::kPressed)) || _Pad(mask, Word::kPressed) ? 1 : 0;
}

int32_t PadInputManager::IsPadRelease(uint32_t mask, int32_t with_keys) const {
  return (with_keys != 0 && _KeysOfMask(mask, Word::kReleased)) || _Pad(mask, Word::kReleased) ? 1 : 0;
}

int32_t PadInputManager::IsPadRepeat(uint32_t mask, int32_t with_keys) const {
  return (with_keys != 0 && _KeysOfMask(mask, Word::kRepeat)) || _Pad(mask, Word::kRepeat) ? 1 : 0;
}

int32_t PadInputManager::IsMousePressed(uint32_t buttons) const { return _Mouse(buttons, Word::kPressed); }

int32_t PadInputManager::IsMouseReleased(uint32_t buttons) const { return _Mouse(buttons, Word::kReleased); }

int32_t PadInputManager::GetWheelValue() const {
  return IsInputAllowed() && mouse_mode_ != 0 && mouse_->Exists() != 0 ? mouse_->GetWheel() : 0;
}

int32_t PadInputManager::GetMouseWheel() const {
  return fresh_input_flag_ != 0 && gate15_ != 0 ? GetWheelValue() : 0;
}

int32_t PadInputManager::GetMouseWheelGate4() const {
  return fresh_input_flag_ != 0 && gate4_ != 0 ? GetWheelValue() : 0;
}

int32_t PadInputManager::GetPadHeldFrames(int32_t button) const {
  const KtPad* pad = this->pad();
  return pad != nullptr ? pad->GetHeldFrames(button) : 0;
}

uint32_t PadInputManager::GetDecideMask() const {
  const KtPad* pad = this->pad();
  return pad != nullptr ? pad->decide_mask() : options().GetDecideMask();
}

uint32_t PadInputManager::GetCancelMask() const {
  const KtPad* pad = this->pad();
  return pad != nullptr ? pad->cancel_mask() : options().GetCancelMask();
}
