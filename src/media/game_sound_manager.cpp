#include "media/game_sound_manager.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "files/file.h"
#include "files/package_index.h"
#include "files/package_manager.h"
#include "kernel/log.h"
#include "media/sound_server.h"
#include "sound/cri_atom_ex_player.h"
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
  // The players link into the sound server's list, whose frame update pushes
  // their changes; without a server (tools, some tests) nobody steps them.
  KtSoundServer* server = KtSoundServer::GetInstance();
  KtSoundPlayerManager* list = server != nullptr ? &server->players() : nullptr;
  for (int32_t i = 0; i < kBgmChannelCount; ++i) bgm_[i].player = new KtSoundPlayer(list, kBgmPlayers[i]);
  jingle_.player = new KtSoundPlayer(list, GetJinglePlayerName());
  movie_.player = new KtSoundPlayer(list, GetMoviePlayerName());
  for (int32_t i = 0; i < kVoicePlayerCount; ++i) voices_[i].player = new KtSoundPlayer(list, kVoicePlayers[i]);
  for (int32_t i = 0; i < kSePlayerCount; ++i) {
    se_[i].player = new KtSoundPlayer(list, GetSePlayerName(i), IsSePlayerPositional(i) ? KtSoundPlayer::kPositional : 0);
  }
  se_master_ = 1.0f;
  if (server != nullptr) {
    KtSoundServer::Listener listener;
    listener.distance_factor = 1.0f;
    server->SetListenerAll(listener);
  }
}

GameSoundManager::~GameSoundManager() {
  Guard guard(lock_);
  _ReleasePlayersLocked();
  // The sheets this manager put into the glue go with it.
  if (state_ != kStateNoBanks) {
    for (int32_t sheet = 0; sheet < kSheetCount; ++sheet) ReleaseAcb(sheet);
  }
  bank_table_.Unload();
  for (_BgmChannel& channel : bgm_) delete channel.visualiser;
}

void GameSoundManager::ReleasePlayers() {
  Guard guard(lock_);
  _ReleasePlayersLocked();
}

void GameSoundManager::_ReleasePlayersLocked() {
  auto release = [](_Slot* slot) {
    delete slot->player;
    slot->player = nullptr;
  };
  for (_BgmChannel& channel : bgm_) {
    delete channel.player;
    channel.player = nullptr;
  }
  release(&jingle_);
  release(&movie_);
  for (_Slot& slot : voices_) release(&slot);
  for (_Slot& slot : se_) release(&slot);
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
  Guard guard(lock_);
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
  Guard guard(lock_);
  switch (state_) {
    case kStateReady:
      // The jingle, movie, voice and effect players have no frame step of their own.
      _UpdateBgmFade();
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
    } else if (packages->IsFailed(package)) {
      // Ready without a voice sheet: voice queries see unknown cues and the
      // rest of the game goes on (a change of language tries again).
      KtLog(KtLogLevel::kError, "GameSoundManager: voice package \"%s\" cannot be loaded; no voices", package);
      voice_package_failed_ = true;
      state_ = kStateReady;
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
  Guard guard(lock_);
  // Each refusal names its reason and leaves the slot as it was, except a cue
  // sheet the library refuses: its slot is emptied first.
  const char* name = bank != nullptr ? bank : "(null)";
  const int32_t number = bank_table_.GetBankNumber(bank);
  const char* package = bank_table_.GetPackageName(bank);
  const char* file = bank_table_.GetFileName(bank);
  if (package == nullptr || file == nullptr) {
    KtLog(KtLogLevel::kError, "GameSoundManager: no sound bank \"%s\" in %s", name, SoundBankTable::kFileName);
    return false;
  }
  const int32_t sheet = bank_table_.GetSheetSlot(bank);
  if (sheet < 0) {
    KtLog(KtLogLevel::kError, "GameSoundManager: sound bank \"%s\" has bank number %d, not 0-%d", name, number,
          SoundBankTable::kBankCount - 1);
    return false;
  }
  const PackageIndex* index = PackageManager::GetInstance()->Find(package);
  if (index == nullptr) {
    KtLog(KtLogLevel::kError, "GameSoundManager: sound bank \"%s\": package \"%s\" is not loaded", name, package);
    return false;
  }
  void* data = index->GetData(file);
  const int32_t size = index->GetSize(file);
  if (data == nullptr || size <= 0) {
    KtLog(KtLogLevel::kError, "GameSoundManager: sound bank \"%s\": \"%s\" is not in \"%s\"", name, file, package);
    return false;
  }
  if (LoadAcbData(sheet, data, size, nullptr) == nullptr) {
    KtLog(KtLogLevel::kError, "GameSoundManager: sound bank \"%s\": cue sheet \"%s\" of \"%s\" is refused", name,
          file, package);
    return false;
  }
  return true;
}

void GameSoundManager::UnloadSeBank(const char* bank) {
  Guard guard(lock_);
  const int32_t sheet = bank_table_.GetSheetSlot(bank);
  if (sheet >= 0) ReleaseAcb(sheet);
}

void GameSoundManager::StopSeBank(const char* bank) {
  Guard guard(lock_);
  const int32_t sheet = bank_table_.GetSheetSlot(bank);
  if (sheet < 0) return;
  for (_Slot& slot : se_) {
    const int32_t state = _State(slot);
    if (state > KtSoundPlayer::kStop && state != KtSoundPlayer::kStopping && slot.player->GetSheet() == sheet)
      slot.player->Stop();
  }
}

bool GameSoundManager::IsSeBankPlaying(const char* bank) const {
  Guard guard(lock_);
  const int32_t sheet = bank_table_.GetSheetSlot(bank);
  if (sheet < 0) return false;
  for (const _Slot& slot : se_) {
    if (_IsPlaying(slot) && slot.player->GetSheet() == sheet) return true;
  }
  return false;
}

void GameSoundManager::SetSeMasterVolume(float volume) {
  Guard guard(lock_);
  se_master_ = volume;
  for (_Slot& slot : se_) {
    if (_IsPlaying(slot)) _ApplySeVolume(&slot);
  }
}

void GameSoundManager::SetVoiceMasterVolume(float volume) {
  Guard guard(lock_);
  voice_master_ = volume;
  for (_Slot& slot : voices_) {
    if (_IsPlaying(slot)) _ApplyVoiceVolume(&slot);
  }
}

void GameSoundManager::SetJingleMasterVolume(float volume) {
  Guard guard(lock_);
  jingle_master_ = volume;
  if (_IsPlaying(jingle_)) jingle_.player->SetVolume(kJingleFactor * volume * jingle_.volume);
}

void GameSoundManager::SetMovieMasterVolume(float volume) {
  Guard guard(lock_);
  movie_master_ = volume;
  if (_IsPlaying(movie_)) movie_.player->SetVolume(kMovieFactor * volume * movie_.volume);
}

// ---- Helpers under the lock ------------------------------------------------------

int32_t GameSoundManager::NextPlayHandle(int32_t* serial) {
  // The serial wraps through the negative numbers; 0 never names a play.
  *serial = static_cast<int32_t>(static_cast<uint32_t>(*serial) + 1u);
  if (*serial == 0) *serial = 1;
  return *serial;
}

int32_t GameSoundManager::_SeSheet(const char* cue) {
  if (cue == nullptr || std::strncmp(cue, kSePrefix, 6) != 0) return -1;
  const char bank = cue[6];
  if (bank == '0') return kSheetSe0;
  if (bank >= '1' && bank <= '5') return kSheetSe0 + 1;
  if (bank >= '6' && bank <= '9') return kSheetSe0 + 2;
  return -1;
}

int32_t GameSoundManager::_State(const _Slot& slot) { return slot.player != nullptr ? slot.player->GetState() : -1; }

bool GameSoundManager::_IsPlaying(const _Slot& slot) {
  const int32_t state = _State(slot);
  return state == KtSoundPlayer::kPlaying || state == KtSoundPlayer::kStopping;
}

bool GameSoundManager::_Holds(const _Slot& slot, int32_t sheet, int32_t cue) {
  return slot.player != nullptr && cue >= 0 && slot.player->GetSheet() == sheet && slot.player->GetCue() == cue;
}

bool GameSoundManager::_IsBusy(const _Slot& slot) {
  const int32_t id = slot.player != nullptr ? slot.player->GetPlaybackId() : -1;
  if (id == -1) return false;
  const CriAtomExPlayerStatus status = CriAtomExPlaybackGetStatus(static_cast<CriAtomExPlaybackId>(id));
  return status == kCriAtomExPlayerStatusPrep || status == kCriAtomExPlayerStatusPlaying;
}

void GameSoundManager::_SetPitchRatio(KtSoundPlayer* player, float ratio, bool at_most_one) {
  // 1200 / ln 2 cents per natural-log unit; a ratio of 0 or less has no pitch.
  constexpr float kCentsPerLog = 1731.234f;
  if (player == nullptr || !(ratio > 0.0f)) return;
  if (at_most_one && ratio > 1.0f) ratio = 1.0f;
  player->SetPitch(kCentsPerLog * std::log(ratio));
}

void GameSoundManager::_StopActive(_Slot* slots, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const int32_t state = _State(slots[i]);
    if (state > KtSoundPlayer::kStop && state != KtSoundPlayer::kStopping) slots[i].player->Stop();
  }
}

void GameSoundManager::_PauseAll(_Slot* slots, int32_t count, bool on) {
  for (int32_t i = 0; i < count; ++i) {
    if (slots[i].player != nullptr) slots[i].player->Pause(on);
  }
}

bool GameSoundManager::_AnyPlaying(const _Slot* slots, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (_IsPlaying(slots[i])) return true;
  }
  return false;
}

bool GameSoundManager::_AnyPaused(const _Slot* slots, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (slots[i].player != nullptr && slots[i].player->IsPaused()) return true;
  }
  return false;
}

const char* GameSoundManager::GetStateName(int32_t state) {
  static constexpr const char* kNames[] = {"STOP    ", "PREPARE ", "PLAYWAIT", "PLAYING ", "PLAYEND ", "STOPPING"};
  return state >= 0 && state < 6 ? kNames[state] : "";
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
