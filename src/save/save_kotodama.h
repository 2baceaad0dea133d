#pragma once
// Truth bullets of the save image (KotodamaTable labels): the list in order
// of gain (0xFFFF free), a state byte and a new-mark bit per bullet. SaveData
// inherits these accessors (SaveData::AddKotodama).
#include <cstdint>

struct SaveKotodama {
  // Into the first free entry of the list, unless the bullet is there already
  // (then it keeps its place); nothing when the list is full.
  static void AddKotodama(const char* label);
  // The label of list entry i; null for a free entry or i outside 0-255.
  static const char* GetKotodamaLabel(int32_t i);
  static uint8_t GetKotodamaState(const char* label);
  static void SetKotodamaState(const char* label, uint8_t state);
  static void IncKotodamaState(const char* label);
  static int32_t IsKotodamaNew(const char* label);
  static void ClearKotodamaNew(const char* label);
  // List free, new marks set, states 0.
  static void ResetKotodama();
  // The list free only.
  static void ClearKotodamaList();
};
