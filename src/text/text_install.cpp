#include "text/text_install.h"

#include "kernel/engine_services.h"
#include "kernel/module.h"
#include "text/font.h"
#include "text/text_print.h"
#include "text/text_state.h"

namespace {

class TextService final : public KtITextService {
 public:
  KtTextState* SnapshotState() override { return KtTextSnapshotState(); }
  void ApplyState(const KtTextState* snapshot) override { KtTextApplyState(snapshot); }
  // The game server's frame end, inside its display drawing: the overlay
  // texts of the frame, then the cursor print starts again at its origin.
  void Flush() override {
    KtTextFlushOverlay();
    KtTextResetCursor();
  }
  void ResetFrame() override { KtTextResetFrame(); }
};

TextService g_text_service;

}  // namespace

void KtTextInstall() {
  KtGetEngineServices().text = &g_text_service;
  KtModuleSetHooks("Font", &KtFontHardInit, nullptr, nullptr, nullptr);
}
