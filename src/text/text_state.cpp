#include "text/text_state.h"

#include <cstring>

#include "graphics/graphic_thread_hook.h"
#include "kernel/dynamic_packet.h"

namespace {

// Static data of the text layer; "Font"'s start-up fills them in.
KtTextState g_states[kKtTextStateCount];
KtTextState* g_state_table[kKtTextStateCount];

void ClearLists(KtTextState* state) {
  state->cursor_stack = KtTextList{};
  state->state_stack = KtTextList{};
  state->overlay_queue = KtTextList{};
  state->user_queue = KtTextList{};
}

}  // namespace

KtTextState* KtTextGetState(int32_t index) {
  if (index < 0 || index >= kKtTextStateCount) return nullptr;
  return g_state_table[index];
}

KtTextState* KtTextGetCurrentState() { return KtTextGetState(KtGraphicGetCurrentSlot()); }

void KtTextInitStates() {
  for (int32_t i = 0; i < kKtTextStateCount; ++i) {
    KtTextState* state = &g_states[i];
    KtTextResetState(state);
    g_state_table[i] = state;
  }
}

void KtTextResetState(KtTextState* state) {
  std::memset(state, 0, sizeof(*state));
  state->enabled = 1;
  state->pushable.single_pass_shadow = 1;
}

KtTextState* KtTextSnapshotState() {
  const KtTextState* state = KtTextGetCurrentState();
  KtDynamicPacket* packet = KtGraphicGetCurrentPacket();
  if (state == nullptr || packet == nullptr) return nullptr;
  void* copy = packet->Alloc(sizeof(KtTextState));
  if (copy != nullptr) std::memcpy(copy, state, sizeof(KtTextState));
  return static_cast<KtTextState*>(copy);
}

void KtTextApplyState(const KtTextState* snapshot) {
  KtTextState* state = KtTextGetCurrentState();
  if (state == nullptr || snapshot == nullptr) return;
  std::memcpy(state, snapshot, sizeof(KtTextState));
  ClearLists(state);
}

void KtTextResetFrame() {
  for (KtTextState* state : g_state_table)
    if (state != nullptr) ClearLists(state);
}
