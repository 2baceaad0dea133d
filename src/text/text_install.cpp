#include "text/text_install.h"

#include "kernel/engine_bridge.h"
#include "kernel/module.h"
#include "text/font.h"
#include "text/text_state.h"

void KtTextInstall() {
  KtEngineBridge& bridge = KtGetEngineBridge();
  bridge.snapshot_text_state = &KtTextSnapshotState;
  bridge.apply_text_state = &KtTextApplyState;
  bridge.reset_text_frame = &KtTextResetFrame;
  KtModuleSetHooks("Font", &KtFontHardInit, nullptr, nullptr, nullptr);
}
