#include "text/font.h"

#include "text/text_state.h"

namespace {

KtFontRecord g_fonts[kKtFontRecordCount];

}  // namespace

KtFontRecord* KtFontGetRecord(int32_t index) {
  if (index < 0 || index >= kKtFontRecordCount) return nullptr;
  return &g_fonts[index];
}

void KtFontSetEnabled(int32_t value) {
  if (KtTextState* state = KtTextGetCurrentState()) state->enabled = value;
}

void KtFontSetShaderShadow(int32_t value) {
  if (KtTextState* state = KtTextGetCurrentState()) state->shader_shadow = value;
}

int32_t KtFontGetEnabled() {
  const KtTextState* state = KtTextGetCurrentState();
  return state != nullptr ? state->enabled : 0;
}

int32_t KtFontGetShaderShadow() {
  const KtTextState* state = KtTextGetCurrentState();
  return state != nullptr ? state->shader_shadow : 0;
}

void KtFontHardInit() {
  for (KtFontRecord& font : g_fonts) {
    font.glyph_index.Init(0, nullptr, nullptr, 0);
    font.data = nullptr;
    font.loaded = 0;
  }
  KtTextInitStates();
}
