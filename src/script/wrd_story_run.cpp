// The story run and its per-frame step: the start of a run, the scene kinds,
// the interruption screens and the end of a run.
#include "script/wrd_script_manager.h"

void WrdScriptManager::ApplyMode() {
  // Placeholder until the story run comes: the kind asked for takes effect.
  if (working_ == nullptr) return;
  const int32_t kind = working_->GetWork(kWorkMode);
  if (kind >= 1 && kind <= 5) working_->scene_kind = static_cast<uint8_t>(kind);
}
