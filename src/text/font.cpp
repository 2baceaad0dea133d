#include "text/font.h"

#include "text/text_state.h"

namespace {

KtFont g_fonts[kKtFontSlotCount];

}  // namespace

KtFont* KtTextGetFont(int32_t slot) {
  if (slot < 0 || slot >= kKtFontSlotCount) return nullptr;
  return &g_fonts[slot];
}

void KtFontHardInit() {
  for (KtFont& font : g_fonts) {
    font.texture = nullptr;
    font.owned = 0;
    font.block = KtFontBlockView{};
    font.index.Init(0, nullptr, nullptr, 0);
    font.base_size = 0.0f;
    font.ascent = 0.0f;
  }
  KtTextInitStates();
}
