#pragma once
// Fakes of the services the resident data manager asks of the layers above it
// (tables/resident_services.h).
#include <cstdint>
#include <set>
#include <string>

#include "support/fake_call_log.h"
#include "tables/resident_services.h"

// The voice language of the save image, as the test sets it (the text
// language stays the default's, SetResidentTextLanguageIndex).
class FakeResidentLanguageService : public IResidentLanguageService {
 public:
  explicit FakeResidentLanguageService(int32_t voice = kResidentVoiceJapanese) : voice_language(voice) {}
  int32_t VoiceLanguage() override { return voice_language; }

  int32_t voice_language;
};

// Notes each bank call ("load <label>", "stop ...", "unload ...") and answers
// busy for the labels in `busy`.
class FakeResidentSoundBankService : public IResidentSoundBankService, public FakeCallLog {
 public:
  void LoadSoundBank(const char* label) override { Note("load %s", label); }
  void StopSoundBank(const char* label) override { Note("stop %s", label); }
  void UnloadSoundBank(const char* label) override { Note("unload %s", label); }
  bool IsSoundBankBusy(const char* label) override { return busy.count(label) > 0; }

  std::set<std::string> busy;
};
