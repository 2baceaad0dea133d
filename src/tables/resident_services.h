#pragma once
// What the resident data manager asks of the layers above it: the game
// server's text language, the save's voice language and the sound manager's
// bank operations. Those layers are built later than this library, so they
// install typed services at start-up (the application the languages, the
// sound manager the banks). A service nobody installed is answered by its
// default: the text language set with SetResidentTextLanguageIndex (English),
// Japanese voices, and sound banks that load nothing and are never busy.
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

// The languages: the game server's text language and the save's voice language.
class IResidentLanguageService {
 public:
  virtual ~IResidentLanguageService() = default;
  // The game server's text-language index, 0-6; the default: the index set below.
  virtual int32_t TextLanguageIndex();
  // SaveData::GetVoiceLanguage: 0 Japanese, 1 English.
  virtual int32_t VoiceLanguage() { return kResidentVoiceJapanese; }
};

// GameSoundManager's bank operations; each takes a bank label of the sound manager's bank table.
class IResidentSoundBankService {
 public:
  virtual ~IResidentSoundBankService() = default;
  virtual void LoadSoundBank(const char* /*label*/) {}
  virtual void StopSoundBank(const char* /*label*/) {}
  virtual void UnloadSoundBank(const char* /*label*/) {}
  virtual bool IsSoundBankBusy(const char* /*label*/) { return false; }
};

// The services in force (null: not installed; the accessors answer with the default).
struct ResidentServices {
  IResidentLanguageService* language = nullptr;
  IResidentSoundBankService* sound_banks = nullptr;
};
void SetResidentServices(const ResidentServices& services);
// Back to the defaults (the text language set below stays as it is).
void ResetResidentServices();
const ResidentServices& GetResidentServices();
IResidentLanguageService& GetResidentLanguageService();
IResidentSoundBankService& GetResidentSoundBankService();
// Start-up: logs (as warnings) each service nobody installed; returns how many.
int32_t LogMissingResidentServices();

// The text-language index the default language service reports (English unless set).
void SetResidentTextLanguageIndex(int32_t index);

// The calls, through the services in force.
int32_t ResidentTextLanguageIndex();
int32_t ResidentVoiceLanguage();
void ResidentLoadSoundBank(const char* label);
void ResidentStopSoundBank(const char* label);
void ResidentUnloadSoundBank(const char* label);
bool ResidentIsSoundBankBusy(const char* label);
