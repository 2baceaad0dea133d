#include "tables/resident_services.h"

#include <atomic>

namespace {

std::atomic<int32_t> text_language{kResidentLanguageEnglish};

int32_t DefaultTextLanguageIndex() { return text_language.load(std::memory_order_relaxed); }
int32_t DefaultVoiceLanguage() { return kResidentVoiceJapanese; }
void DefaultBankCall(const char*) {}
bool DefaultIsSoundBankBusy(const char*) { return false; }

ResidentServices Defaults() {
  ResidentServices services;
  services.get_text_language_index = DefaultTextLanguageIndex;
  services.get_voice_language = DefaultVoiceLanguage;
  services.load_sound_bank = DefaultBankCall;
  services.stop_sound_bank = DefaultBankCall;
  services.unload_sound_bank = DefaultBankCall;
  services.is_sound_bank_busy = DefaultIsSoundBankBusy;
  return services;
}

ResidentServices& Current() {
  static ResidentServices services = Defaults();
  return services;
}

template <class F>
void Take(F* to, F from) {
  if (from != nullptr) *to = from;
}

}  // namespace

void SetResidentServices(const ResidentServices& services) {
  ResidentServices merged = Defaults();
  Take(&merged.get_text_language_index, services.get_text_language_index);
  Take(&merged.get_voice_language, services.get_voice_language);
  Take(&merged.load_sound_bank, services.load_sound_bank);
  Take(&merged.stop_sound_bank, services.stop_sound_bank);
  Take(&merged.unload_sound_bank, services.unload_sound_bank);
  Take(&merged.is_sound_bank_busy, services.is_sound_bank_busy);
  Current() = merged;
}

void ResetResidentServices() { Current() = Defaults(); }

const ResidentServices& GetResidentServices() { return Current(); }

void SetResidentTextLanguageIndex(int32_t index) { text_language.store(index, std::memory_order_relaxed); }

int32_t ResidentTextLanguageIndex() { return Current().get_text_language_index(); }
int32_t ResidentVoiceLanguage() { return Current().get_voice_language(); }
void ResidentLoadSoundBank(const char* label) { Current().load_sound_bank(label); }
void ResidentStopSoundBank(const char* label) { Current().stop_sound_bank(label); }
void ResidentUnloadSoundBank(const char* label) { Current().unload_sound_bank(label); }
bool ResidentIsSoundBankBusy(const char* label) { return Current().is_sound_bank_busy(label); }
