#include "media/game_sound_manager.h"

#include <atomic>

#include <cstdio>

#include "files/package_index.h"
#include "files/package_manager.h"
#include "kernel/log.h"
#include "sound/sound_system_glue.h"
#include "tables/game_resident_manager.h"
#include "tables/resident_services.h"

namespace {

// Read by the logic thread's frame step; the start-up makes it before that thread runs.
std::atomic<GameSoundManager*> g_instance{nullptr};

// The resident sheets with their wave banks, streamed from the named files.
struct ResidentSheet {
  int32_t sheet;
  const char* name;
  const char* awb;
};
constexpr ResidentSheet kResidentSheets[] = {
    {GameSoundManager::kSheetBgm, "BGM.acb", "sound/BGM.awb"},
    {GameSoundManager::kSheetJingle, "JINGLE.acb", "sound/JINGLE.awb"},
    {GameSoundManager::kSheetMovie, "MOVIE.acb", "sound/MOVIE.awb"},
    {GameSoundManager::kSheetSe0, GameSoundManager::kSe0Sheet, nullptr},
};

constexpr const char* kVoicePackages[] = {"game_resident/voice_resident.KTC", "game_resident/voice_resident_ENG.KTC"};
constexpr const char* kVoiceSheets[] = {"VOICE.acb", "VOICE_ENG.acb"};
constexpr const char* kVoiceWaveBanks[] = {"sound/VOICE.awb", "sound/VOICE_ENG.awb"};
constexpr const char* kBgmPlayers[] = {"BgmPlayer0", "BgmPlayer1"};
constexpr const char* kVoicePlayers[] = {"VoicePlayer0", "VoicePlayer1", "VoicePlayer2", "VoicePlayer3",
                                         "VoicePlayer4", "VoicePlayer5", "VoicePlayer6", "VoicePlayer7"};

bool ValidLanguage(int32_t language) { return language == 0 || language == 1; }

}  // namespace

GameSoundManager* GameSoundManager::GetInstance() {
  if (g_instance.load() == nullptr) g_instance.store(new GameSoundManager());
  return g_instance.load();
}

bool GameSoundManager::Exists() { return g_instance.load() != nullptr; }

void GameSoundManager::Destroy() {
  delete g_instance.exchange(nullptr);
}

GameSoundManager::GameSoundManager() {
  for (int32_t i = 0; i < kSePlayerCount; ++i) {
    std::snprintf(se_names_ + i * kSeNameSize, kSeNameSize, "%s%02d", "SePlayer", i);
  }
}

GameSoundManager::~GameSoundManager() {
  // The sheets this manager put into the glue go with it.
  _DestroyPlayers();
  if (state_ != kStateNoBanks) {
    for (int32_t sheet = 0; sheet < kSheetCount; ++sheet) ReleaseAcb(sheet);
  }
  bank_table_.Unload();
}

bool GameSoundManager::IsSheetLoaded(int32_t sheet) { return GetAcbHandle(sheet) != nullptr; }

void* GameSoundManager::_ResidentFile(const char* name, int32_t* size) {
  const GameResidentManager* resident = GameResidentManager::GetInstance();
  void* data = resident != nullptr ? resident->GetData(name) : nullptr;
  *size = resident != nullptr ? resident->GetSize(name) : 0;
  if (data == nullptr || *size <= 0) {
    KtLog(KtLogLevel::kError, "GameSoundManager: \"%s\" is missing from the resident data", name);
    ++missing_files_;
    return nullptr;
  }
  return data;
}

bool GameSoundManager::_LoadResidentSheet(int32_t sheet, const char* name, const char* awb) {
  int32_t size = 0;
  void* data = _ResidentFile(name, &size);
  if (data == nullptr) return false;
  if (LoadAcbData(sheet, data, size, awb) == nullptr) {
    KtLog(KtLogLevel::kError, "GameSoundManager: cue sheet \"%s\" cannot be loaded into slot %d", name, sheet);
    ++missing_files_;
    return false;
  }
  return true;
}

bool GameSoundManager::LoadSoundBanks() {
  missing_files_ = 0;
  for (int32_t sheet = 0; sheet < kSheetCount; ++sheet) ReleaseAcb(sheet);
  voice_language_ = -1;

  int32_t size = 0;
  if (void* acf = _ResidentFile(kSettingsFile, &size)) {
    // The resident settings replace any the engine registered before.
    if (IsAcfRegistered()) UnregisterAcf();
    if (!RegisterAcfData(acf, size)) {
      KtLog(KtLogLevel::kError, "GameSoundManager: settings \"%s\" cannot be registered", kSettingsFile);
      ++missing_files_;
    }
  }
  for (const ResidentSheet& sheet : kResidentSheets) _LoadResidentSheet(sheet.sheet, sheet.name, sheet.awb);

  bank_table_.Unload();
  if (void* table = _ResidentFile(SoundBankTable::kFileName, &size)) {
    if (!bank_table_.Load(table, static_cast<size_t>(size))) ++missing_files_;  // Load logs why
  }
  state_ = kStateVoiceWanted;
  return missing_files_ == 0;
}

void GameSoundManager::Update() {
  switch (state_) {
    case kStateReady:
      // The music fade and the players' frame steps come with playback.
      if (ResidentVoiceLanguage() != voice_language_) state_ = kStateVoiceWanted;
      break;
    case kStateVoiceWanted:
    case kStateVoiceLoading:
    case kStateVoiceLoaded:
      _UpdateVoice();
      break;
    default:
      break;
  }
}

void GameSoundManager::_UpdateVoice() {
  PackageManager* packages = PackageManager::GetInstance();
  if (state_ == kStateVoiceWanted) {
    const int32_t language = ResidentVoiceLanguage();
    if (!ValidLanguage(language)) return;  // waits for a language it knows
    if (language == voice_language_) {
      state_ = kStateReady;
      return;
    }
    if (ValidLanguage(voice_language_)) {
      ReleaseAcb(kSheetVoice);
      packages->Release(kVoicePackages[voice_language_]);
    }
    voice_language_ = language;
    voice_package_failed_ = false;
    packages->Request(kVoicePackages[language], 0);
    state_ = kStateVoiceLoading;
    return;
  }
  const char* package = kVoicePackages[voice_language_];
  if (state_ == kStateVoiceLoading) {
    if (packages->IsLoaded(package)) {
      state_ = kStateVoiceLoaded;
    } else if (packages->IsFailed(package) && !voice_package_failed_) {
      // Stays here: voice queries see no sheet, the rest of the game goes on.
      KtLog(KtLogLevel::kError, "GameSoundManager: voice package \"%s\" cannot be loaded", package);
      voice_package_failed_ = true;
    }
    return;
  }
  // kStateVoiceLoaded
  const PackageIndex* index = packages->Find(package);
  const char* sheet = kVoiceSheets[voice_language_];
  void* data = index != nullptr ? index->GetData(sheet) : nullptr;
  const int32_t size = index != nullptr ? index->GetSize(sheet) : 0;
  if (data == nullptr || size <= 0 || LoadAcbData(kSheetVoice, data, size, kVoiceWaveBanks[voice_language_]) == nullptr) {
    KtLog(KtLogLevel::kError, "GameSoundManager: voice sheet \"%s\" of \"%s\" cannot be loaded", sheet, package);
  }
  state_ = kStateReady;
}

const char* GameSoundManager::GetVoicePackageName(int32_t language) {
  return ValidLanguage(language) ? kVoicePackages[language] : nullptr;
}
const char* GameSoundManager::GetVoiceSheetName(int32_t language) {
  return ValidLanguage(language) ? kVoiceSheets[language] : nullptr;
}
const char* GameSoundManager::GetVoiceWaveBankName(int32_t language) {
  return ValidLanguage(language) ? kVoiceWaveBanks[language] : nullptr;
}

bool GameSoundManager::LoadSeBank(const char* bank) {
  const int32_t sheet = bank_table_.GetSheetSlot(bank);
  const char* package = bank_table_.GetPackageName(bank);
  const char* file = bank_table_.GetFileName(bank);
  if (sheet < 0 || package == nullptr || file == nullptr) {
    KtLog(KtLogLevel::kError, "GameSoundManager: no sound bank \"%s\" in %s", bank != nullptr ? bank : "(null)",
          SoundBankTable::kFileName);
    return false;
  }
  const PackageIndex* index = PackageManager::GetInstance()->Find(package);
  void* data = index != nullptr ? index->GetData(file) : nullptr;
  const int32_t size = index != nullptr ? index->GetSize(file) : 0;
  if (data == nullptr || size <= 0 || LoadAcbData(sheet, data, size, nullptr) == nullptr) {
    KtLog(KtLogLevel::kError, "GameSoundManager: sound bank \"%s\" (\"%s\" of \"%s\") cannot be loaded", bank, file,
          package);
    return false;
  }
  return true;
}

void GameSoundManager::UnloadSeBank(const char* bank) {
  const int32_t sheet = bank_table_.GetSheetSlot(bank);
  if (sheet >= 0) ReleaseAcb(sheet);
}

void GameSoundManager::SetBgmMasterVolume(float volume) {
  bgm_master_ = volume;
  for (float& factor : bgm_slot_factor_) factor = kBgmSlotFactor * volume;
}

float GameSoundManager::GetBgmSlotFactor(int32_t channel) const {
  return channel >= 0 && channel < kBgmChannelCount ? bgm_slot_factor_[channel] : 0.0f;
}

const char* GameSoundManager::GetBgmPlayerName(int32_t channel) {
  return channel >= 0 && channel < kBgmChannelCount ? kBgmPlayers[channel] : nullptr;
}

const char* GameSoundManager::GetVoicePlayerName(int32_t i) {
  return i >= 0 && i < kVoicePlayerCount ? kVoicePlayers[i] : nullptr;
}

const char* GameSoundManager::GetSePlayerName(int32_t i) const {
  return i >= 0 && i < kSePlayerCount ? se_names_ + i * kSeNameSize : nullptr;
}

namespace {

// The resident manager's bank operations on the sound manager (built on first use).
class SoundManagerBanks final : public IResidentSoundBankService {
 public:
  void LoadSoundBank(const char* bank) override { GameSoundManager::GetInstance()->LoadSeBank(bank); }
  void StopSoundBank(const char* bank) override { GameSoundManager::GetInstance()->StopSeBank(bank); }
  void UnloadSoundBank(const char* bank) override { GameSoundManager::GetInstance()->UnloadSeBank(bank); }
  bool IsSoundBankBusy(const char* bank) override { return GameSoundManager::GetInstance()->IsSeBankPlaying(bank); }
};

SoundManagerBanks g_resident_banks;

}  // namespace

void GameSoundManager::FillResidentServices(ResidentServices* services) { services->sound_banks = &g_resident_banks; }
