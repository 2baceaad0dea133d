#pragma once
// What the cue-sheet readers ask of the registered sound settings file (ACF),
// in one place: the cue sheet's consistency check, category and game-variable
// lookups of the cue information, global AISACs, voice limit groups and the
// categories' factor command lists. Every function answers "none" when no
// settings file is registered.
#include <cstdint>

bool AcbSettingsRegistered();
// The registered file's 16-byte hash, or null.
const uint8_t* AcbSettingsHash();
// One row of a cue sheet's settings reference table (kinds 1-9): true when the
// settings file has it. Reports the settings file's own message when not.
bool AcbSettingsHasReference(uint8_t kind, const char* name, const char* second_name, uint32_t id);
// Category table row of a category id, -1 when unknown (quiet).
int32_t AcbSettingsCategoryIndexById(uint32_t id);
// Category row by name, -1 when unknown.
int32_t AcbSettingsCategoryIndexByName(const char* name);
// The command list that carries a category's parameter factors, or null.
const uint8_t* AcbSettingsCategoryFactorCommands(int32_t category_row, uint32_t* size);
struct AcbSettingsGameVariable {
  const char* name;
  uint16_t index;
  uint32_t id;
  float value;
};
bool AcbSettingsGameVariableById(uint32_t id, AcbSettingsGameVariable* out);
bool AcbSettingsGameVariableByName(const char* name, AcbSettingsGameVariable* out);
// Global AISAC index by name, -1 when unknown.
int32_t AcbSettingsGlobalAisacIndex(const char* name);
// A global AISAC's control id (unfolded), kind, modulation row and default.
struct AcbSettingsAisac {
  uint16_t control_id;
  uint8_t kind;
  uint16_t modulation;
  bool has_default;
  float default_value;
};
bool AcbSettingsGlobalAisac(int32_t index, AcbSettingsAisac* out);
// Voice limit group row by name, -1 when unknown (reported).
int32_t AcbSettingsVoiceLimitGroup(const char* name);
