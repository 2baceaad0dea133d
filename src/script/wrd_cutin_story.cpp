#include "script/wrd_cutin_story.h"

#include "kernel/log.h"
#include "script/wrd_script_manager.h"
#include "script_vm/wrd_bounded_copy.h"

void WrdCutInStory::ClearCharaEffects() {
  // Character -1 takes down the effects of all three slots.
  manager_.ShowCharaEffect(0, 0, -1, -1);
}

void WrdCutInStory::StorePanelLabel(int32_t panel, const char* label) {
  WrdScriptState* state = manager_.GetWorkingState();
  constexpr int32_t kPanels = sizeof(WrdScriptState::kinema_text) / sizeof(WrdScriptState::kinema_text[0]);
  if (state == nullptr || panel < 0 || panel >= kPanels || label == nullptr) return;
  if (!WrdCopyText(state->kinema_text[panel], sizeof(state->kinema_text[panel]), label)) {
    KtLog(KtLogLevel::kWarning, "cut-in: panel %d's label is longer than %zu characters; its record is kept", panel,
          sizeof(state->kinema_text[panel]) - 1);
  }
}

float WrdCutInStory::GetSpeedFactor() const { return manager_.Story().speed_factor; }

bool WrdCutInStory::IsSkipping() const { return manager_.IsSkipping() != 0; }

bool WrdCutInStory::IsRestoringScene() const { return manager_.Restore().restore_state != 0; }

bool WrdCutInStory::AreCharaModelsReady() const { return manager_.AreCharaModelsReady() != 0; }
