#pragma once
// The text layer's font records and the font switches of the calling thread.
#include <cstdint>

#include "kernel/logical_index.h"

constexpr int32_t kKtFontRecordCount = 4;

// One loaded font: its glyph index over character codes and its data.
struct KtFontRecord {
  KtLogicalIndex glyph_index;
  const void* data = nullptr;
  int32_t loaded = 0;
};

KtFontRecord* KtFontGetRecord(int32_t index);

// Store into the calling thread's text state; no effect on a thread without one.
void KtFontSetEnabled(int32_t value);
void KtFontSetShaderShadow(int32_t value);
// The values of the calling thread's text state (0 without one).
int32_t KtFontGetEnabled();
int32_t KtFontGetShaderShadow();

// "Font" module start: clears the font records and initialises the text states.
void KtFontHardInit();
