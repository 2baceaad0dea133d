#include "text/text_install.h"

#include "kernel/engine_services.h"
#include "kernel/module.h"
#include "text/font.h"
#include "text/text_state.h"

namespace {

// Queued texts are not drawn yet, so the end of frame has nothing to flush.
class TextService final : public KtITextService {
 public:
  KtTextState* SnapshotState() override { return KtTextSnapshotState(); }
  void ApplyState(const KtTextState* snapshot) override { KtTextApplyState(snapshot); }
  void ResetFrame() override { KtTextResetFrame(); }
};

TextService g_text_service;

}  // namespace

void KtTextInstall() {
  KtGetEngineServices().text = &g_text_service;
  KtModuleSetHooks("Font", &KtFontHardInit, nullptr, nullptr, nullptr);
}
