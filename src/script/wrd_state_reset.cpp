#include "script/wrd_state_reset.h"

#include "save/save_data.h"

// The record is the save image's bytes: the two must agree.
static_assert(sizeof(WrdScriptState) == SaveImage::kScriptStateSize);
static_assert(kWrdStateFormatVersion == SaveImage::kFormatVersion);

void WrdResetState(WrdScriptState* state, int32_t kind) {
  // The reset works on bytes (it serves the save image's raw records too);
  // the struct is trivially copyable, so its bytes are its value.
  if (state != nullptr) SaveData::InitScriptState(reinterpret_cast<uint8_t*>(state), kind);
}
