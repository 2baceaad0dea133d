#pragma once
// What the save image opens: handbook pages (TechouTable), the title's modes
// (ModeTable) and the chapter-select entries (ModeChapterTable), each by label.
// SaveData inherits these accessors (SaveData::SetModeOpen).
#include <cstdint>

struct SaveUnlocks {
  static void SetHandbookOpen(const char* label, int32_t flag);
  static int32_t IsHandbookOpen(const char* label);
  static int32_t IsHandbookNew(const char* label);
  static void ClearHandbookNew(const char* label);
  static void SetModeOpen(const char* label, int32_t flag);
  static int32_t IsModeOpen(const char* label);
  static void OpenAllModes();
  static void SetModeChapterOpen(const char* label, int32_t flag);
  static int32_t IsModeChapterOpen(const char* label);
};
