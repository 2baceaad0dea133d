#include "tables/resident_services.h"

#include <atomic>

#include "kernel/engine_services.h"

namespace {

std::atomic<int32_t> text_language{kResidentLanguageEnglish};

// The do-nothing defaults: the interfaces' own bodies.
IResidentLanguageService g_default_language;
IResidentSoundBankService g_default_sound_banks;

ResidentServices& Installed() {
  static ResidentServices services;
  return services;
}

template <class T>
T& OrDefault(T* installed, T& fallback) {
  return installed != nullptr ? *installed : fallback;
}

}  // namespace

int32_t IResidentLanguageService::TextLanguageIndex() { return text_language.load(std::memory_order_relaxed); }

void SetResidentServices(const ResidentServices& services) { Installed() = services; }

void ResetResidentServices() { Installed() = ResidentServices{}; }

const ResidentServices& GetResidentServices() { return Installed(); }

IResidentLanguageService& GetResidentLanguageService() { return OrDefault(Installed().language, g_default_language); }

IResidentSoundBankService& GetResidentSoundBankService() {
  return OrDefault(Installed().sound_banks, g_default_sound_banks);
}

int32_t LogMissingResidentServices() {
  const ResidentServices& services = Installed();
  return KtLogMissingService(services.language != nullptr, "resident languages") +
         KtLogMissingService(services.sound_banks != nullptr, "resident sound banks");
}

void SetResidentTextLanguageIndex(int32_t index) { text_language.store(index, std::memory_order_relaxed); }

int32_t ResidentTextLanguageIndex() { return GetResidentLanguageService().TextLanguageIndex(); }
int32_t ResidentVoiceLanguage() { return GetResidentLanguageService().VoiceLanguage(); }
void ResidentLoadSoundBank(const char* label) { GetResidentSoundBankService().LoadSoundBank(label); }
void ResidentStopSoundBank(const char* label) { GetResidentSoundBankService().StopSoundBank(label); }
void ResidentUnloadSoundBank(const char* label) { GetResidentSoundBankService().UnloadSoundBank(label); }
bool ResidentIsSoundBankBusy(const char* label) { return GetResidentSoundBankService().IsSoundBankBusy(label); }
