#include "script_vm/wrd_runtime_state.h"

#include <cstring>

namespace {

template <typename T, size_t N>
void Fill(T (&array)[N], T value) {
  for (T& item : array) item = value;
}

}  // namespace

void WrdResetRuntimeState(WrdRuntimeState* runtime, const WrdRuntimeDefaults& defaults) {
  if (runtime == nullptr) return;
  std::memset(runtime, 0, sizeof(*runtime));
  runtime->special_work[0] = 0;
  runtime->special_work[1] = 5;
  runtime->special_work[2] = static_cast<int16_t>(defaults.text_language);
  runtime->special_work[3] = static_cast<int16_t>(defaults.first_difficulty);
  runtime->special_work[4] = static_cast<int16_t>(defaults.second_difficulty);
  runtime->special_work[8] = static_cast<int16_t>(defaults.voice_language);
  Fill(runtime->event_flash_handle, -1);
  for (auto& pair : runtime->chara_model) pair[0] = pair[1] = -1;
  Fill(runtime->chara_slot_state, 2);  // empty
  Fill(runtime->chara_pending_show, -1);
  Fill(runtime->chara_anim_target, -1);
  Fill(runtime->chara_tint_index, -1);
  Fill(runtime->chara_effect_handle, -1);
}
