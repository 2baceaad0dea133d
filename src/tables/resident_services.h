#pragma once
// What the resident data manager asks of the layers above it: the game
// server's text language, the save's voice language and the sound manager's
// bank operations. Those layers are built later than this library, so they
// reach it through plain function pointers that the application (and the
// sound manager) fill in at start-up. Until then the defaults hold: the text
// language set with SetResidentTextLanguageIndex (English), Japanese voices,
// and sound banks that load nothing and are never busy.
#include <cstdint>

// Text-language indexes of the game server: the code of the language resident package.
enum ResidentTextLanguage : int32_t {
  kResidentLanguageOther = 0,
  kResidentLanguageJapanese = 1,
  kResidentLanguageEnglish = 2,
  kResidentLanguageFrench = 3,
  kResidentLanguageSimplifiedChinese = 4,
  kResidentLanguageTraditionalChinese = 5,
  kResidentLanguageKorean = 6,
  kResidentLanguageCount = 7,
};

// Voice language of the save image.
enum ResidentVoiceLanguage : int32_t {
  kResidentVoiceJapanese = 0,
  kResidentVoiceEnglish = 1,
};

struct ResidentServices {
  int32_t (*get_text_language_index)() = nullptr;  // the game server's text-language index, 0-6
  int32_t (*get_voice_language)() = nullptr;       // SaveData::GetVoiceLanguage: 0 Japanese, 1 English
  // GameSoundManager's bank operations; each takes a bank label of the sound manager's bank table.
  void (*load_sound_bank)(const char* label) = nullptr;
  void (*stop_sound_bank)(const char* label) = nullptr;
  void (*unload_sound_bank)(const char* label) = nullptr;
  bool (*is_sound_bank_busy)(const char* label) = nullptr;
};

// Installs the hooks; a null member keeps that call's default.
void SetResidentServices(const ResidentServices& services);
// Back to the defaults (the text language set below stays as it is).
void ResetResidentServices();
// The hooks in force, every member filled (defaults where none was installed).
const ResidentServices& GetResidentServices();

// The text-language index the default hook reports (English unless set).
void SetResidentTextLanguageIndex(int32_t index);

// The calls, through the hooks in force.
int32_t ResidentTextLanguageIndex();
int32_t ResidentVoiceLanguage();
void ResidentLoadSoundBank(const char* label);
void ResidentStopSoundBank(const char* label);
void ResidentUnloadSoundBank(const char* label);
bool ResidentIsSoundBankBusy(const char* label);
