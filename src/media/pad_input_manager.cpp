#include "media/pad_input_manager.h"

#include "media/mouse_server.h"
#include "media/pad.h"

namespace {

PadInputManager* g_instance = nullptr;

// Rows of the key table the decide and cancel tests read.
constexpr int32_t kActionDecideKeys = 10;
constexpr int32_t kActionCancelKeys = 11;
constexpr int32_t kActionButtonXKeys = 12;
constexpr int32_t kActionReturnKeys = 34;
constexpr uint32_t kMouseLeftButton = 0x1;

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

void PadInputManager::SetKeyBinding(int32_t action, int32_t slot, int32_t key) {
  if (action < 0 || action >= kActionCount || slot < 0 || slot >= kSlotCount) return;
  if (key < 0 || key > kGameKeyLast) return;
  bindings_[action][slot] = key;
}

int32_t PadInputManager::IsKeyActionTrigger(int32_t action) const {
  if (!IsKeyboardEnabled() || window_frame_flag_ == 0) return 0;
  for (int32_t slot = 0; slot < kSlotCount; ++slot)
    if (keyboard_.IsPressed(GetKeyBinding(action, slot))) return 1;
  return 0;
}

int32_t PadInputManager::IsKeyActionHeld(int32_t action) const {
  if (!IsKeyboardEnabled()) return 0;
  for (int32_t slot = 0; slot < kSlotCount; ++slot)
    if (keyboard_.IsHeld(GetKeyBinding(action, slot))) return 1;
  return 0;
}

int32_t PadInputManager::IsAnyKeyTrigger() const {
  if (const KtPad* pad = this->pad(); pad != nullptr && pad->trigger() != 0) return 1;
  if (window_frame_flag_ == 0) return 0;
  if (IsKeyboardEnabled()) {
    const KtKeySet held = keyboard_.held();
    for (int32_t key = 1; key <= kGameKeyLast; ++key)
      if (held.Test(key) && keyboard_.IsPressed(key)) return 1;
  }
  if (const KtMouseServer* mouse = KtMouseServer::GetInstance()) {
    if ((mouse->buttons() & ~mouse->previous_buttons()) != 0) return 1;
  }
  return 0;
}

int32_t PadInputManager::IsDecideTrigger(int32_t return_keys) const {
  if (const KtPad* pad = this->pad(); pad != nullptr && pad->IsDecideTrigger()) return 1;
  if (IsKeyActionTrigger(return_keys != 0 ? kActionReturnKeys : kActionDecideKeys) != 0) return 1;
  if (window_frame_flag_ == 0) return 0;
  const KtMouseServer* mouse = KtMouseServer::GetInstance();
  return mouse != nullptr && (mouse->buttons() & ~mouse->previous_buttons() & kMouseLeftButton) != 0 ? 1 : 0;
}

int32_t PadInputManager::IsCancelTrigger() const {
  if (const KtPad* pad = this->pad(); pad != nullptr && pad->IsCancelTrigger()) return 1;
  return IsKeyActionTrigger(kActionCancelKeys);
}

int32_t PadInputManager::IsButtonXTrigger() const {
  if (const KtPad* pad = this->pad(); pad != nullptr && pad->IsTrigger(kPadButtonX)) return 1;
  return IsKeyActionTrigger(kActionButtonXKeys);
}
