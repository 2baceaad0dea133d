#include "text/text_state.h"

#include <cstring>

#include "graphics/graphic_thread_hook.h"
#include "kernel/dynamic_packet.h"
#include "text/font.h"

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
  state->sort_key = 0.0f;
  state->cursor = KtTextCursor{16.0f, 16.0f, 16.0f, 16.0f};
  KtTextPushable& p = state->pushable;
  p.font_slot = 0;
  p.font = KtTextGetFont(0);
  p.user_queue = 0;
  p.fallback = 0;
  for (uint32_t& color : p.corner_colors) color = 0xFFFFFFFFu;  // opaque white
  p.aspect_x = p.aspect_y = 1.0f;
  p.pitch_x = p.pitch_y = 0.0f;
  p.size = 1.0f;
  p.char_height = 0.0f;  // the font's base size
  p.ruby_space = 0;
  p.ruby_scale = 0.6f;
  p.align = 0;
  p.single_line = 0;
  p.shadow_type = 0;
  p.shadow_color = 0xFF808080u;  // bytes 80 80 80 FF
  p.shadow_offset_x = p.shadow_offset_y = 1.0f;
  p.clip_left = p.clip_top = p.clip_right = p.clip_bottom = 0.0f;
  p.tags = 1;
  p.single_pass_shadow = 1;
  p.bidi = 0;
  p.marks = 1;
  state->mirroring = 1;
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
  // The cursor goes back to its origin in the frame-end flush (KtTextResetCursor).
  for (KtTextState* state : g_state_table)
    if (state != nullptr) ClearLists(state);
}
