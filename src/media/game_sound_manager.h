#pragma once
// The game's one sound object. In full it owns the players (two cross-fading
// music channels, jingle, movie soundtrack, eight voices, 32 sound effects),
// turns cue names into cue-sheet slot and cue, hands out play handles and
// scales every volume by its kind's master. So far: the start-up bank load
// from the resident data (settings file, the music, jingle and movie sheets
// with their wave banks, the resident sound-effect sheet, the bank table),
// the voice sheet that follows the save's voice language, the sound-effect
// bank loads of the mode and chapter switches, the master volumes, the
// players' names, and the least of playback (game_sound_manager_playback.cpp):
// effects and voices with play handles, the jingle, crossfading music.
//
// Built on the first GetInstance; used from the logic thread (and, in full,
// from task hooks of the window thread). It has no lock.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "media/sound_bank_table.h"

struct CriAtomExPlayer;
struct ResidentServices;

class GameSoundManager {
 public:
  enum State : int32_t {
    kStateNoBanks = 0,       // built; Update does nothing
    kStateReady = 1,         // the voice sheet of the save's language is loaded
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

  static constexpr const char* kSettingsFile = "BriselQ7.acf";
  static constexpr const char* kSe0Sheet = "SE0_0.acb";

  // The singleton: built by the first call, never null afterwards.
  static GameSoundManager* GetInstance();
  static GameSoundManager* Create() { return GetInstance(); }
  static bool Exists();
  // Releases the manager's cue sheets and deletes it (tests; the game keeps it).
  static void Destroy();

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
  // Stops the players of the bank's slot / whether one plays: none exist yet.
  void StopSeBank(const char* /*bank*/) {}
  bool IsSeBankPlaying(const char* /*bank*/) const { return false; }
  // Points the resident manager's bank service at this manager (built on
  // first use); the other members of `services` stay as they are.
  static void FillResidentServices(ResidentServices* services);
  const SoundBankTable& GetBankTable() const { return bank_table_; }

  // --- Master volumes (callers pass option value / 10)
  void SetBgmMasterVolume(float volume);
  void SetJingleMasterVolume(float volume) { jingle_master_ = volume; }
  void SetVoiceMasterVolume(float volume) { voice_master_ = volume; }
  void SetSeMasterVolume(float volume) { se_master_ = volume; }
  void SetMovieMasterVolume(float volume) { movie_master_ = volume; }
  float GetBgmMasterVolume() const { return bgm_master_; }
  float GetJingleMasterVolume() const { return jingle_master_; }
  float GetVoiceMasterVolume() const { return voice_master_; }
  float GetSeMasterVolume() const { return se_master_; }
  float GetMovieMasterVolume() const { return movie_master_; }
  // The volume factor of music channel 0 or 1 (0 outside).
  float GetBgmSlotFactor(int32_t channel) const;

  // --- Playback (least: the calls of the flash movies' sound actions)
  // The players are made on the first call (the sound library must be up;
  // without it every play gives 0 and every stop does nothing).
  // Plays the cue (looked up in the sound-effect sheets, slot 3 first) on a
  // free plain effect player: its play handle, never 0 or -1; 0 when the cue
  // is unknown or no player is free. The volume is scaled by the effect master.
  int32_t PlaySe(const char* cue, float volume);
  // Stops the effect started with that handle if it still plays.
  void StopSeByHandle(int32_t handle);
  void StopAllSe();
  void PlayJingle(const char* cue, float volume);
  // Plays the cue on a free voice player: its handle as PlaySe's, 0 when none.
  int32_t PlayVoice(const char* cue, float volume);
  void StopAllVoices();
  // Plays the music cue on the idle music channel, crossfading over `fade`
  // frames (0: at once) from the one playing; `flag` is kept for the caller.
  void PlayBgm(const char* cue, float volume, int32_t fade, int32_t flag);
  // Stops the music, fading out over `fade` frames (0: at once).
  void StopBgm(int32_t fade);
  // Whether the sound started with that handle (PlaySe, PlayVoice) still plays.
  bool IsHandlePlaying(int32_t handle) const;
  bool IsJinglePlaying() const;
  // The music channel playing now (0 or 1), -1 when none plays.
  int32_t GetPlayingBgmChannel() const;

  // --- The sound checkers' calls (game_sound_manager_checks.cpp)
  // Whether the name is a cue of a loaded effect sheet (the resident one or a bank).
  bool IsSeCueLoaded(const char* cue) const;
  // Whether the player holding the handle plays a cue without end (false when none holds it).
  bool IsSeLooping(int32_t handle) const;
  // Stops every effect player playing that cue.
  void StopSe(const char* cue);
  // Pitch of every playing instance of the cue: 1200 x log2(ratio) cents, with
  // ratios of 1 or more counting as 1 (so the pitch only ever goes down).
  void SetSePitch(const char* cue, float ratio);
  // The name of the voice sheet's cue with that id, null when none.
  const char* GetVoiceCueName(int32_t number) const;
  // Loads the cue on a free voice player without starting it, unless a player
  // already holds it prepared; PlayVoice then starts that player.
  void PrepareVoice(const char* cue);
  void StopVoice(const char* cue);
  // Pauses (1) or resumes (0) the eight voice players.
  void PauseAllVoices(int32_t flag);
  // Pauses (1) or resumes (0) the 32 effect players (the story's handbook).
  void PauseAllSe(int32_t flag);
  // The voices' playback speed ratio (applied as pitch to the voice players).
  void SetVoiceSpeed(float ratio);
  float GetVoiceSpeed() const { return voice_speed_; }
  // Sets the current music channel's volume; the fade over `frames` comes with
  // the players' frame step, so for now the volume is set at once.
  void FadeBgmVolume(float volume, int32_t frames);
  float GetBgmFadeVolume() const { return bgm_fade_volume_; }
  // Whether an effect (voice) player plays or prepares that cue.
  bool IsSePlaying(const char* cue) const;
  bool IsVoicePlaying(const char* cue) const;
  bool IsVoicePrepared(const char* cue) const;
  // The debug text of the voice players' states, one "VoicePlayerN: STATE"
  // line each ("STOP    ", "PREPARE ", "PLAYWAIT", "PLAYING ", "PLAYEND ",
  // "STOPPING"), into `text` of `size` bytes (always terminated).
  void DrawPlayerStatus(char* text, int32_t size) const;

  // --- The story's calls (game_sound_manager_story.cpp)
  void PauseBgm(int32_t on);  // 1 pauses the music channels, 0 resumes them
  bool IsBgmPlaying() const;
  const char* GetBgmName() const;           // the cue of the music playing, null when none
  bool IsLoopingSe(const char* cue) const;  // an effect cue without end
  // A voice panned -1.0 (left) to 1.0 (right); the pan reaches the players with their panning.
  int32_t PlayVoicePanned(const char* cue, float volume, float pan);

  // --- The players' names ("BgmPlayer0", "SePlayer07", ...); null outside the range.
  static const char* GetBgmPlayerName(int32_t channel);
  static const char* GetJinglePlayerName() { return "JinglePlayer"; }
  static const char* GetMoviePlayerName() { return "MoviePlayer"; }
  static const char* GetVoicePlayerName(int32_t i);
  const char* GetSePlayerName(int32_t i) const;
  static bool IsSePlayerPositional(int32_t i) { return i >= kSePlainPlayerCount && i < kSePlayerCount; }

  GameSoundManager(const GameSoundManager&) = delete;
  GameSoundManager& operator=(const GameSoundManager&) = delete;

 private:
  static constexpr int32_t kSeNameSize = 11;

  GameSoundManager();
  ~GameSoundManager();

  // A resident file's bytes, null (logged, counted) when absent.
  void* _ResidentFile(const char* name, int32_t* size);
  bool _LoadResidentSheet(int32_t sheet, const char* name, const char* awb);
  void _UpdateVoice();
  // Playback: the players, made once.
  struct _Player {
    CriAtomExPlayer* player = nullptr;
    uint32_t playback = 0;  // the last start's playback id
    int32_t handle = 0;     // the handle it was given (effects and voices)
    int32_t sheet = -1;     // the sheet and cue of the last start
    int32_t cue_id = -1;
    bool prepared = false;  // voices: started held by PrepareVoice
  };
  bool _MakePlayers();
  void _DestroyPlayers();
  // Starts the cue of the sheet on the player, or only prepares it (held
  // until resumed): 1 when it did, 0 otherwise.
  int32_t _Start(_Player* player, int32_t sheet, const char* cue, float volume, bool prepare = false);
  int32_t _NextHandle();
  static bool _IsBusy(const _Player& player);
  static bool _Holds(const _Player& player, const char* cue);
  // Pauses (on != 0) or resumes every player of the array.
  template <size_t N>
  static void _PauseAll(_Player (&players)[N], int32_t on);
  // The sheet of the resident effects or the banks holding an effect cue, -1 when none does.
  static int32_t _FindSeSheet(const char* cue);
  // A voice player that holds the cue prepared: resumed; its handle, 0 when none.
  int32_t _ResumePreparedVoice(const char* cue);

  // The bank load (window thread) publishes its work with the state it sets;
  // the frame step (logic thread) reads the state first.
  std::atomic<int32_t> state_{kStateNoBanks};
  float bgm_master_ = 0.0f;
  float bgm_slot_factor_[kBgmChannelCount] = {1.0f, 1.0f};
  float jingle_master_ = 1.0f;
  float movie_master_ = 1.0f;
  float voice_master_ = 1.0f;
  float se_master_ = 1.0f;
  SoundBankTable bank_table_;
  char se_names_[kSePlayerCount * kSeNameSize] = {};
  int32_t voice_language_ = -1;
  int32_t requested_voice_language_ = -1;
  bool voice_package_failed_ = false;
  int32_t missing_files_ = 0;
  _Player se_players_[kSePlayerCount];
  _Player voice_players_[kVoicePlayerCount];
  _Player bgm_players_[kBgmChannelCount];
  _Player jingle_player_;
  int32_t bgm_channel_ = 0;  // the channel that played last
  int32_t last_handle_ = 0;
  bool players_made_ = false;
  float voice_speed_ = 1.0f;
  float bgm_fade_volume_ = 1.0f;
};
