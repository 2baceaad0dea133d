// Script loading: script references to package and entry names, the package
// requests of each group and the readers of each call depth.
#include <cstring>

#include "kernel/log.h"
#include "script/wrd_script_manager.h"

bool WrdScriptManager::CallScript(const char* reference, const char* label, int32_t depth) {
  // Placeholder until loading comes: checks the reference and sets the depth.
  if (working_ == nullptr || reference == nullptr || label == nullptr || depth < 0 || depth >= kWrdDepthCount ||
      std::strchr(reference, '/') == nullptr) {
    KtLog(KtLogLevel::kWarning, "story: cannot call script \"%s\"", reference != nullptr ? reference : "");
    return false;
  }
  working_->depth = static_cast<uint8_t>(depth);
  load_state = 4;
  return true;
}

int32_t WrdScriptManager::UpdateLoad() {
  // Placeholder until loading comes: the depths are bound directly.
  if (load_state == 4) load_state = 2;
  return 0;
}

void WrdScriptManager::UnloadScripts() {
  // Placeholder until loading comes.
  if (working_ != nullptr) UnloadDepth(working_->depth);
  load_state = 0;
}
