#pragma once
// The game's one sound object. It owns the players (two cross-fading music
// channels, jingle, movie soundtrack, eight voices, 32 sound effects of which
// 24-31 are positional), turns cue names into cue-sheet slot and cue, picks a
// free or stealable player, hands out play handles (one serial per kind that
// skips 0) and scales every volume by its kind's factor and master. It loads
// the resident cue sheets at start-up, the sound-effect banks of the mode and
// chapter switches, and follows the save's voice language with the voice
// sheet.
//
// Built on the first GetInstance; used from the logic thread and from window
// thread hooks, so every call takes the manager's lock (then the players').
// The players link into the sound server's list when a server exists at the
// build; the server's frame update pushes their changes and maps their states
// (state 3 or 5 counts as playing).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "media/bgm_gallery_marks.h"
#include "media/bgm_visualizer_source.h"
#include "media/sound_bank_table.h"
#include "media/sound_player.h"
#include "media/sound_server_functions.h"
#include "formats/vis_file.h"

class KtFile;
struct ResidentServices;

class GameSoundManager final : public BgmVisualizerSource {
 public:
  enum State : int32_t {
    kStateNoBanks = 0,       // built; Update does nothing
    kStateReady = 1,         // the voice sheet of the save's language is loaded (or could not be)
    kStateVoiceWanted = 2,   // the next Update (re)loads the voice sheet
    kStateVoiceLoading = 3,  // the voice package is loading
    kStateVoiceLoaded = 4,   // the next Update loads the voice sheet from it
  };
  // Cue-sheet slots of the sound glue.
  enum Sheet : int32_t {
    kSheetBgm = 0,
    kSheetJingle = 1,
    kSheetVoice = 2,
    kSheetSe0 = 3,  // the resident "SE0_0.acb", replaced by a bank of number 0
    kSheetMovie = 7,
    kSheetCount = 8,
  };
  static constexpr int32_t kBgmChannelCount = 2;
  static constexpr int32_t kVoicePlayerCount = 8;
  static constexpr int32_t kSePlayerCount = 32;
  static constexpr int32_t kSePlainPlayerCount = 24;  // 24-31 are positional
  // The music channels' level is this share of the music master.
  static constexpr float kBgmSlotFactor = 0.25f;
  // Each kind's share of the volume a caller passes (times the kind's master).
  static constexpr float kJingleFactor = 0.25f;
  static constexpr float kMovieFactor = 0.25f;
  static constexpr float kSeFactor = 0.41665f;
  static constexpr float kVoiceFactor = 0.6f;
  static constexpr const char* kSePrefix = "Q7_SE_";
  static constexpr int32_t kBgmVisualizerLevels = BgmVisualizerSource::kLevelCount;
  static constexpr int32_t kBgmNameSize = 64;  // names of at most 63 characters

  static constexpr const char* kSettingsFile = "BriselQ7.acf";
  static constexpr const char* kSe0Sheet = "SE0_0.acb";

  // The singleton: built by the first call, never null afterwards.
  static GameSoundManager* GetInstance();
  static GameSoundManager* Create() { return GetInstance(); }
  static bool Exists();
  // Releases the manager's cue sheets and deletes it (tests; the game keeps it).
  static void Destroy();
  // Deletes every player while the sound server and library still run (the
  // program's exit, before the server goes); later calls play nothing.
  void ReleasePlayers();

  // Once, after the resident data has loaded: releases every cue-sheet slot,
  // registers the settings file, loads the music, jingle and movie sheets (with
  // their wave banks) and "SE0_0.acb", parses "SeBank.dat", and moves to state
  // 2. A file missing from the resident data (or refused) is logged and its
  // slot stays empty; the count is GetMissingFileCount. True when all loaded.
  bool LoadSoundBanks();
  // Once per logic frame: the voice sheet's state machine; nothing before LoadSoundBanks.
  void Update();
  bool IsReady() const { return state_ == kStateReady; }
  int32_t GetState() const { return state_; }
  int32_t GetMissingFileCount() const { return missing_files_; }
  // Whether the sound glue holds a cue sheet in the slot.
  static bool IsSheetLoaded(int32_t sheet);

  // -1 until a voice sheet was loaded; 0 Japanese, 1 English.
  int32_t GetLoadedVoiceLanguage() const { return voice_language_; }
  static const char* GetVoicePackageName(int32_t language);  // null outside 0-1
  static const char* GetVoiceSheetName(int32_t language);
  static const char* GetVoiceWaveBankName(int32_t language);

  // --- Sound-effect banks of the bank table (the mode and chapter switches)
  // Loads the bank's cue sheet from its (loaded) package into its slot; false,
  // logged, for an unknown bank, a package not loaded or a file not in it.
  bool LoadSeBank(const char* bank);
  void UnloadSeBank(const char* bank);
  // Stops the effect players of the bank's slot / whether one plays.
  void StopSeBank(const char* bank);
  bool IsSeBankPlaying(const char* bank) const;
  // Points the resident manager's bank service at this manager (built on
  // first use); the other members of `services` stay as they are.
  static void FillResidentServices(ResidentServices* services);
  const SoundBankTable& GetBankTable() const { return bank_table_; }

  // --- Master volumes (callers pass option value / 10); the effect, voice and
  // jingle masters are applied at once to what plays.
  void SetBgmMasterVolume(float volume);
  void SetJingleMasterVolume(float volume);
  void SetVoiceMasterVolume(float volume);
  void SetSeMasterVolume(float volume);
  void SetMovieMasterVolume(float volume);
  float GetBgmMasterVolume() const { return bgm_master_; }
  float GetJingleMasterVolume() const { return jingle_master_; }
  float GetVoiceMasterVolume() const { return voice_master_; }
  float GetSeMasterVolume() const { return se_master_; }
  float GetMovieMasterVolume() const { return movie_master_; }
  // The master factor of music channel 0 or 1 (0.25 x the music master; 0 outside).
  float GetBgmSlotFactor(int32_t channel) const;

  // --- Sound effects (game_sound_manager_effects.cpp). Names are full cue
  // names: "Q7_SE_" and a digit that picks the slot ("0" slot 3, "1"-"5" slot
  // 4, "6"-"9" slot 5); other names do nothing and answer 0 or false.
  // Plays on a free plain player (else the oldest non-looping one): the play
  // handle, 0 when nothing was started. A known bank with an unknown cue still
  // reserves a player and answers a handle.
  int32_t PlaySe(const char* cue, float volume);
  int32_t PlaySeWithPan(const char* cue, float volume, float pan);
  // On a positional player; 0 with a null position. A null velocity is 0, a
  // null direction (0, -1, 0, 0).
  int32_t PlaySe3D(const char* cue, float volume, const KtSoundVector* position, const KtSoundVector* velocity,
                   const KtSoundVector* direction);
  int32_t PlaySe3DAt(const char* cue, float volume, const KtSoundVector* position, const KtSoundVector* velocity,
                     const KtSoundVector* direction);
  void StopSe(const char* cue);
  void StopSeByHandle(int32_t handle);
  void StopAllSe();
  // Pauses (1) or resumes (0) the 32 effect players (the story's handbook).
  void PauseAllSe(int32_t flag);
  bool IsSePlaying(const char* cue) const;
  bool IsSeHandlePlaying(int32_t handle) const;
  bool IsAnySePlaying() const;
  bool IsAnySePaused() const;
  bool IsSeCueKnown(const char* cue) const;
  bool IsSeCueLoaded(const char* cue) const { return IsSeCueKnown(cue); }
  bool IsSeLooping(const char* cue) const;  // the cue has no end
  bool IsLoopingSe(const char* cue) const { return IsSeLooping(cue); }
  bool IsSeHandleLooping(int32_t handle) const;
  // Whether the player holding the handle plays a cue without end (false when none holds it).
  bool IsSeLooping(int32_t handle) const { return IsSeHandleLooping(handle); }
  int32_t GetSeSheet(const char* cue) const;
  float GetSeVolume(const char* cue) const;
  void SetSeVolume(const char* cue, float volume);
  void SetSeVolumeByHandle(int32_t handle, float volume);
  // Pitch = 1731.234 x ln(ratio) cents with the ratio at most 1; a ratio of 0
  // or less (or not a number) is ignored.
  void SetSePitch(const char* cue, float ratio);
  void SetSePitchByHandle(int32_t handle, float ratio);
  void SetSePan(const char* cue, float pan);
  void SetSePanByHandle(int32_t handle, float pan);
  void SetSe3D(const char* cue, const KtSoundVector* position, const KtSoundVector* velocity,
               const KtSoundVector* direction);
  void SetSe3DByHandle(int32_t handle, const KtSoundVector* position, const KtSoundVector* velocity,
                       const KtSoundVector* direction);
  void SetSeListener(const KtSoundVector* position, const KtSoundVector* velocity, const KtSoundVector* front,
                     const KtSoundVector* top);
  void RenewSeHandle(int32_t slot);
  // Advances a kind's handle serial: it wraps through the negative numbers and
  // skips 0, which never names a play.
  static int32_t NextPlayHandle(int32_t* serial);
  // The handle of an effect or voice slot (0 outside or before any play).
  int32_t GetSeHandle(int32_t slot) const;
  int32_t GetVoiceHandle(int32_t slot) const;

  // --- Voices, all in slot 2 (game_sound_manager_voices.cpp)
  // The handle, 0 for an unknown cue. A slot holding the cue prepared is
  // started and keeps its handle; else a free slot, else the oldest prepared,
  // else the oldest.
  int32_t PlayVoice(const char* cue, float volume);
  int32_t PlayVoiceWithPan(const char* cue, float volume, float pan);
  int32_t PlayVoicePanned(const char* cue, float volume, float pan) { return PlayVoiceWithPan(cue, volume, pan); }
  // Prepares the cue on a slot unless one holds it prepared already.
  void PrepareVoice(const char* cue);
  bool IsVoiceReady(const char* cue) const;  // true for an unknown cue
  bool IsVoicePlaying() const;               // any voice in state 3 or 5
  bool IsVoiceCuePlaying(const char* cue) const;
  bool IsVoicePlaying(const char* cue) const { return IsVoiceCuePlaying(cue); }
  bool IsVoiceHandlePlaying(int32_t handle) const;
  bool IsVoicePrepared(const char* cue) const;  // a slot holds it in state 1 or 2
  bool IsNoVoicePreparing() const;
  bool IsAnyVoicePaused() const;
  void StopVoice(const char* cue);
  void StopVoiceByHandle(int32_t handle);
  void StopAllVoices();
  // Pauses (1) or resumes (0) the eight voice players.
  void PauseAllVoices(int32_t flag);
  void SetVoiceVolume(const char* cue, float volume);
  void SetVoiceVolumeByHandle(int32_t handle, float volume);
  void SetAllVoicesVolume(float volume);
  // Pitch = 1731.234 x ln(ratio) cents; a ratio of 0 or less is ignored.
  void SetVoicePitch(const char* cue, float ratio);
  void SetVoicePitchByHandle(int32_t handle, float ratio);
  // The pitch of every playing voice; kept for GetVoiceSpeed.
  void SetVoiceSpeed(float ratio);
  float GetVoiceSpeed() const { return voice_speed_; }
  void SetVoicePan(const char* cue, float pan);
  void SetVoicePanByHandle(int32_t handle, float pan);
  void SetAllVoicesPan(float pan);
  // The name of the voice sheet's cue with that id, null when none.
  const char* GetVoiceCueName(int32_t number) const;
  void RenewVoiceHandle(int32_t slot);
  // One "{[%d]cue=%5d,stat=%s,%s}" line per voice slot into `text` (always terminated).
  void DumpVoicePlayers(char* text, int32_t size) const;
  // The debug text of the voice players' states, one "VoicePlayerN: STATE"
  // line each ("STOP    ", "PREPARE ", "PLAYWAIT", "PLAYING ", "PLAYEND ",
  // "STOPPING"), into `text` of `size` bytes (always terminated).
  void DrawPlayerStatus(char* text, int32_t size) const;
  static const char* GetStateName(int32_t state);  // "" outside 0-5

  // --- Jingle (slot 1) and movie soundtrack (slot 7)
  void PlayJingle(const char* cue, float volume);
  void PrepareJingle(const char* cue);
  bool IsJinglePrepared() const;
  bool IsJinglePlaying() const;
  void PrepareMovieSound(const char* cue);
  void PlayMovieSound(const char* cue, float volume);
  bool IsMovieSoundPrepared() const;
  bool IsMovieSoundPlaying() const;
  void StopMovieSound();

  // --- Music: two channels on the music sheet that cross-fade frame by frame
  // (game_sound_manager_music.cpp). A new cue starts on the idle channel,
  // which becomes the current one; each channel's player plays at its level
  // x 0.25 x the music master.
  // Marks the cue heard in the music gallery (BgmGalleryMarks), then StartBgm.
  void PlayBgm(const char* cue, float volume, int32_t fade, int32_t replay);
  // Starts the cue on the idle channel and makes it current. `fade` 0: the old
  // channel, if started, stops at once and the new one plays at `volume`;
  // else over `fade` frames the new channel fades in from 0 while the old one
  // fades out from the level it had reached (an old channel only prepared is
  // left alone). `replay` restarts the cue whenever it ends. The channel flips
  // and the name (cut to 63 characters) becomes current even for an unknown cue.
  void StartBgm(const char* cue, float volume, int32_t fade, int32_t replay);
  // 0: stops the current channel at once; else fades it out over `fade`
  // frames from its level. Either way a cross-fade still running ends: its
  // old channel stops.
  void StopBgm(int32_t fade);
  // Moves the current channel's level to `volume`, linearly over `frames` (0: at once).
  void FadeBgmVolume(float volume, int32_t frames);
  void PauseBgm(int32_t on);  // 1 pauses both channels (and the fades), 0 resumes
  bool IsBgmPaused() const;
  // The current channel's player is in state 3 or 5.
  bool IsBgmPlaying() const;
  // The cue last started ("" before any), whether it plays or not.
  const char* GetBgmName() const override;
  // The fade step and the replay of ended cues, once per logic frame (Update
  // runs it while the manager is ready); nothing while paused.
  void UpdateBgmFade();
  // Prepares the cue on the idle channel, for a later StartBgm of it.
  void PrepareNextBgm(const char* cue);
  // The idle channel has no player or holds its prepared cue ready (state 2).
  bool IsNextBgmReady() const;
  // Eight levels 0 to 1 from the current cue's visualiser file "sound/<cue>.vis"
  // at the current channel's playback position; zeros without one.
  void GetBgmVisualizer(float out[kBgmVisualizerLevels]) override;
  void SetBgmGalleryMarks(BgmGalleryMarks* marks);
  // The current channel when its sound still sounds in the library, -1 otherwise.
  int32_t GetPlayingBgmChannel() const;
  int32_t GetCurrentBgmChannel() const;
  // The channel's level (before the master factor; 0 outside) and target volume.
  float GetBgmLevel(int32_t channel) const;
  float GetBgmCueVolume(int32_t channel) const;
  // The current channel's target volume.
  float GetBgmFadeVolume() const { return GetBgmCueVolume(GetCurrentBgmChannel()); }
  // 0 none, 1 fade-in, 2 cross-fade, 3 fade-out, 4 volume fade.
  int32_t GetBgmFadeMode() const;
  KtSoundPlayer* GetBgmPlayer(int32_t channel) const;

  // Whether the sound started with that handle (PlaySe, PlayVoice) still
  // sounds in the library (a stopped one at once answers false).
  bool IsHandlePlaying(int32_t handle) const;

  // --- The players ("BgmPlayer0", "SePlayer07", ...); names null outside the range.
  static const char* GetBgmPlayerName(int32_t channel);
  static const char* GetJinglePlayerName() { return "JinglePlayer"; }
  static const char* GetMoviePlayerName() { return "MoviePlayer"; }
  static const char* GetVoicePlayerName(int32_t i);
  const char* GetSePlayerName(int32_t i) const;
  static bool IsSePlayerPositional(int32_t i) { return i >= kSePlainPlayerCount && i < kSePlayerCount; }
  // The players themselves (tests, debug displays); null outside the range or once released.
  KtSoundPlayer* GetSePlayer(int32_t i) const;
  KtSoundPlayer* GetVoicePlayer(int32_t i) const;
  KtSoundPlayer* GetJinglePlayer() const { return jingle_.player; }
  KtSoundPlayer* GetMoviePlayer() const { return movie_.player; }

  GameSoundManager(const GameSoundManager&) = delete;
  GameSoundManager& operator=(const GameSoundManager&) = delete;

 private:
  static constexpr int32_t kSeNameSize = 11;
  using Guard = std::lock_guard<std::mutex>;

  // A player with the handle of its last play and the volume the caller gave.
  struct _Slot {
    KtSoundPlayer* player = nullptr;
    int32_t handle = 0;
    float volume = 0.0f;
  };

  // A music channel: its player, the visualiser file of its cue, and its
  // levels (the player plays at level x master factor).
  struct _BgmChannel {
    KtSoundPlayer* player = nullptr;
    KtFile* visualiser = nullptr;
    int32_t replay = 0;
    float master_factor = 1.0f;
    float cue_volume = 0.0f;  // the level a fade moves to
    float level = 0.0f;
  };
  enum _BgmFade : int32_t { kFadeNone = 0, kFadeIn = 1, kFadeCross = 2, kFadeOut = 3, kFadeVolume = 4 };

  GameSoundManager();
  ~GameSoundManager() override;

  // A resident file's bytes, null (logged, counted) when absent.
  void* _ResidentFile(const char* name, int32_t* size);
  bool _LoadResidentSheet(int32_t sheet, const char* name, const char* awb);
  void _UpdateVoice();
  void _ReleasePlayersLocked();
  // Music helpers under the lock (game_sound_manager_music.cpp).
  void _UpdateBgmFade();
  static void _SetBgmLevel(_BgmChannel* channel, float level);
  static void _StopBgmChannel(_BgmChannel* channel);
  void _StartBgmOn(_BgmChannel* channel, const char* cue, int32_t replay);
  static void _LoadVisualiser(_BgmChannel* channel, const char* cue);

  // Helpers under the lock.
  // The effect slot of a name, -1 for a name that is not an effect's.
  static int32_t _SeSheet(const char* cue);
  static bool _IsPlaying(const _Slot& slot);  // state 3 or 5
  static int32_t _State(const _Slot& slot);   // -1 without a player
  // Whether the slot's player holds (sheet, cue).
  static bool _Holds(const _Slot& slot, int32_t sheet, int32_t cue);
  // Whether the library still sounds the slot's playback.
  static bool _IsBusy(const _Slot& slot);
  static void _SetPitchRatio(KtSoundPlayer* player, float ratio, bool at_most_one);
  // The effect slot for a play among the plain or the positional players; -1 when none.
  int32_t _FindSePlayer(bool positional) const;
  int32_t _FindVoicePlayer() const;
  // The slot playing under that handle (any state), null for none or 0.
  _Slot* _SeByHandle(int32_t handle) const;
  _Slot* _VoiceByHandle(int32_t handle) const;
  // Over a kind's slots: stop those neither stopped nor stopping; pause or
  // resume all; whether any plays (state 3 or 5) or is paused.
  static void _StopActive(_Slot* slots, int32_t count);
  static void _PauseAll(_Slot* slots, int32_t count, bool on);
  static bool _AnyPlaying(const _Slot* slots, int32_t count);
  static bool _AnyPaused(const _Slot* slots, int32_t count);
  // Calls `apply` on every slot holding the cue of `sheet`; with `playing` only in state 3 or 5.
  template <size_t N, class F>
  static void _ForCue(_Slot (&slots)[N], int32_t sheet, const char* cue, bool playing, F&& apply);
  // An effect slot for the cue with a new handle (null: not an effect name or
  // no player), then its start with the volume (pitch 0) when the cue exists.
  _Slot* _TakeSeSlot(const char* cue, bool positional, int32_t* sheet, int32_t* cue_id);
  int32_t _StartSe(_Slot* slot, int32_t sheet, int32_t cue_id, float volume, int32_t voice_control);
  int32_t _PlaySe(const char* cue, float volume, float pan);
  int32_t _PlayVoice(const char* cue, float volume, float pan);
  void _PlayOne(_Slot* slot, int32_t sheet, float factor, float master, const char* cue, float volume);
  void _PrepareOne(_Slot* slot, int32_t sheet, const char* cue);
  void _ApplySeVolume(_Slot* slot) { slot->player->SetVolume(kSeFactor * se_master_ * slot->volume); }
  void _ApplyVoiceVolume(_Slot* slot) { slot->player->SetVolume(kVoiceFactor * voice_master_ * slot->volume); }

  mutable std::mutex lock_;
  // The bank load (window thread) publishes its work with the state it sets;
  // the frame step (logic thread) reads the state first.
  std::atomic<int32_t> state_{kStateNoBanks};
  float bgm_master_ = 0.0f;
  _BgmChannel bgm_[kBgmChannelCount];
  int32_t bgm_current_ = 0;
  char bgm_name_[kBgmNameSize] = {};
  int32_t bgm_paused_ = 0;
  int32_t bgm_fade_mode_ = kFadeNone;
  int32_t bgm_fade_length_ = 0;
  int32_t bgm_fade_counter_ = 0;
  // The current cue's visualiser file once read: its header and frames.
  bool vis_loaded_ = false;
  VisView vis_;
  BgmGalleryMarks* gallery_marks_ = nullptr;
  float jingle_master_ = 1.0f;
  float movie_master_ = 1.0f;
  float voice_master_ = 1.0f;
  float se_master_ = 1.0f;
  SoundBankTable bank_table_;
  char se_names_[kSePlayerCount * kSeNameSize] = {};
  int32_t voice_language_ = -1;
  bool voice_package_failed_ = false;
  int32_t missing_files_ = 0;
  _Slot se_[kSePlayerCount];
  _Slot voices_[kVoicePlayerCount];
  _Slot jingle_;
  _Slot movie_;
  int32_t se_serial_ = 0;
  int32_t voice_serial_ = 0;
  float voice_speed_ = 1.0f;
};

template <size_t N, class F>
void GameSoundManager::_ForCue(_Slot (&slots)[N], int32_t sheet, const char* cue, bool playing, F&& apply) {
  const int32_t cue_id = sheet >= 0 && cue != nullptr ? KtSoundGetCueIdByName(sheet, cue) : -1;
  for (_Slot& slot : slots) {
    if (_Holds(slot, sheet, cue_id) && (!playing || _IsPlaying(slot))) apply(slot);
  }
}
