#pragma once
// One sound channel of the engine (KtSoundPlayer): a player of the sound
// library that plays one cue at a time. Setters only record a value and a
// dirty bit; the frame update (KtSoundServer::Update on the window thread)
// pushes each changed value once and maps the library's status onto six
// states. KtSoundPlayerManager is the list of live players the server steps.
//
// Threads: the game plays and sets from the logic thread and from window
// thread hooks while the window thread's update reads and clears the dirty
// bits, so every operation takes the list's lock (one lock for the list, its
// players and the server's listener values). Lock order: the game sound
// manager's lock, then this one, then the sound library's.
#include <cstdint>
#include <mutex>

struct CriAtomExPlayer;
struct CriAtomEx3dListener;
struct CriAtomEx3dSource;
class KtSoundPlayer;

struct KtSoundVector {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

// Sits before KtSoundPlayer so that the players can reach the list's lock.
class KtSoundPlayerManager {
 public:
  explicit KtSoundPlayerManager(float volume_factor = 1.0f) : volume_factor_(volume_factor) {}
  // Players still in the list are cut loose: their library handles go with
  // the list (the library may end right after), and they live on unlinked.
  virtual ~KtSoundPlayerManager();
  KtSoundPlayerManager(const KtSoundPlayerManager&) = delete;
  KtSoundPlayerManager& operator=(const KtSoundPlayerManager&) = delete;

  // Marks the volume (and the listener) changed on every player and runs each
  // player's update, in list order.
  virtual void Update(bool volume_changed, bool listener_changed);
  virtual void DrawDebug() {}

  std::mutex& lock() { return lock_; }
  int32_t GetCount() const { return count_; }
  float GetVolumeFactor() const { return volume_factor_; }
  // The server's master volume and 3D listener, which the players apply.
  void SetMasterVolume(float volume) { master_volume_ = volume; }
  float GetMasterVolume() const { return master_volume_; }
  void SetListener(CriAtomEx3dListener* listener) { listener_ = listener; }
  CriAtomEx3dListener* GetListener() const { return listener_; }
  // Sets bit 0 of the pending word: the next update marks every volume.
  void MarkVolumeChanged() { pending_ |= 1; }

  // Under the lock (the server's update holds it).
  void UpdateLocked(bool volume_changed, bool listener_changed);

 private:
  friend class KtSoundPlayer;
  friend class KtSoundServer;
  void _Append(KtSoundPlayer* player);
  void _Remove(KtSoundPlayer* player);

  std::mutex lock_;
  KtSoundPlayer* head_ = nullptr;
  KtSoundPlayer* tail_ = nullptr;
  int32_t count_ = 0;
  float volume_factor_;
  int32_t pending_ = 0;
  float master_volume_ = 1.0f;
  CriAtomEx3dListener* listener_ = nullptr;
};

class KtSoundPlayer {
 public:
  enum State : int32_t {
    kStop = 0,
    kPrepare = 1,
    kPlayWait = 2,  // prepared and ready to start
    kPlaying = 3,
    kPlayEnd = 4,   // the cue reached its end
    kStopping = 5,
    kError = 6,     // the library reported an error
  };
  enum Flag : int32_t {
    kPaused = 0x1,
    kMuted = 0x2,
    kPushBeforeStart = 0x10,
    kPrepared = 0x20,
    kStarted = 0x40,
    kPauseChanged = 0x100,
    kMuteChanged = 0x200,
    kVolumeChanged = 0x1000,
    kPitchChanged = 0x2000,
    kPanChanged = 0x4000,
    kAisacChanged = 0x8000,
    kPlayIndexChanged = 0x10000,
    kFaderChanged = 0x20000,
    k3dChanged = 0x100000,
    kListenerChanged = 0x200000,
    kAisacControlSet = 0x1000000,
  };
  enum CreateFlag : int32_t {
    kPositional = 0x1,  // a 3D source, bound with the server's listener
    kFader = 0x2,       // fades in and out over the fader times
    kUpdatesTime = 0x4,
  };

  // `list` (may be null: the player is then stepped by nobody) is where the
  // player links itself; `name` is kept, not copied. Without a started sound
  // library the library handles are made by the first play.
  KtSoundPlayer(KtSoundPlayerManager* list, const char* name, int32_t create_flags = 0);
  virtual ~KtSoundPlayer();
  KtSoundPlayer(const KtSoundPlayer&) = delete;
  KtSoundPlayer& operator=(const KtSoundPlayer&) = delete;

  // Pushes the changed values (once each) and maps the library's status.
  virtual void Update();
  virtual void DrawDebug() {}
  // Plays the cue of a cue-sheet slot. Optional arguments of -1 are left as
  // they are; a voice control of 1, 2 or 3 picks the library's method 0, 1 or
  // 2. The playback id, -1 when nothing started (an empty slot or an unknown
  // cue starts nothing and leaves the old sound playing).
  virtual int32_t Play(int32_t sheet, int32_t cue, int32_t category, int32_t setting_a, int32_t voice_control,
                       int32_t setting_b, int32_t start_offset, bool prepare);
  virtual void SetVolume(float volume);
  virtual void SetPitch(float cents);
  virtual void SetPan(float pan);  // -1 left .. 1 right
  virtual void SetAisacControl(uint32_t control, float value);
  virtual void SetAllAisacControls(float value, bool force = false);
  virtual void SetPlayIndex(int32_t index, bool force = false);
  // Null vectors are left as they are.
  virtual void Set3DAttributes(const KtSoundVector* position, const KtSoundVector* velocity,
                               const KtSoundVector* direction);
  virtual void SetPosition(const KtSoundVector& position);
  virtual void SetVelocity(const KtSoundVector& velocity);
  virtual void SetDirection(const KtSoundVector& direction);
  virtual void SetFaderFirstTime(int32_t ms);
  virtual void SetFaderSecondTime(int32_t ms);
  virtual void ResetParameters();
  virtual void Pause(bool on);
  virtual void Mute(bool on);
  virtual void StopAndClear();
  virtual void Reset();
  virtual int32_t Prepare(int32_t sheet, int32_t cue);
  virtual void StartPrepared();
  virtual int32_t Start(int32_t sheet, int32_t cue, int32_t voice_control = 0);
  virtual void Stop();

  // Milliseconds played, -1 without a playback.
  int64_t GetPlaybackTime();
  // Time over the cue's length, at most 1; -1 without a cue or a playback, or
  // with a negative time or a length of 0 or less.
  float GetProgress();
  // A started or prepared cue that has no end.
  bool IsLoopingCue();
  // Samples the playback has played with their rate; false before it sounds.
  bool GetPlayedSamples(int64_t* samples, int32_t* rate);

  const char* GetName() const { return name_; }
  int32_t GetState();
  int32_t GetFlags();
  int32_t GetSheet();
  int32_t GetCue();
  int32_t GetPlaybackId();
  float GetVolume();
  float GetPitch();
  float GetPan();
  bool IsPositional() const { return (create_flags_ & kPositional) != 0; }
  bool HasFader() const { return (create_flags_ & kFader) != 0; }
  bool IsPaused() { return (GetFlags() & kPaused) != 0; }
  bool IsMuted() { return (GetFlags() & kMuted) != 0; }
  bool IsPrepared() { return (GetFlags() & kPrepared) != 0; }
  bool IsStarted() { return (GetFlags() & kStarted) != 0; }
  bool HasSamplesStarted();

  // What the frame updates have pushed to the library so far, one count per
  // value sent (the debug display and the tests read how changes coalesce).
  struct PushCounts {
    int32_t pause = 0, play_index = 0, fader = 0, volume = 0, pitch = 0, pan = 0, aisac = 0, source = 0,
            apply = 0;
  };
  PushCounts GetPushCounts();

 private:
  friend class KtSoundPlayerManager;
  friend class KtSoundServer;
  std::mutex& _Lock() { return list_ != nullptr ? list_->lock() : own_lock_; }
  // The library handles, made now if the library has started since.
  bool _MakeHandles();
  void _ReleaseHandles();
  void _UpdateLocked();
  void _PushChanges();
  void _MapStatus();
  void _StopLocked();
  void _StopAndClearLocked();
  void _ResetLocked();
  void _ResetParametersLocked();
  void _SetVolumeLocked(float volume);
  void _SetPitchLocked(float cents);
  void _SetPanLocked(float pan);
  void _SetAllAisacLocked(float value, bool force);
  void _SetPlayIndexLocked(int32_t index, bool force);
  void _PauseLocked(bool on);
  void _MuteLocked(bool on);
  void _SetFaderTimeLocked(int32_t* time, int32_t ms);
  float _MixVolume() const;
  int64_t _CueLength() const;

  KtSoundPlayer* next_ = nullptr;
  KtSoundPlayer* previous_ = nullptr;
  KtSoundPlayerManager* list_ = nullptr;
  std::mutex own_lock_;
  const char* name_;
  CriAtomExPlayer* player_ = nullptr;
  CriAtomEx3dSource* source_ = nullptr;
  int32_t playback_ = -1;
  int32_t sheet_ = -1;
  int32_t cue_ = -1;
  int32_t category_ = -1;
  int32_t setting_a_ = -1;
  int32_t setting_b_ = -1;
  int32_t start_offset_ = -1;
  float volume_ = 1.0f;
  float pitch_ = 0.0f;
  float pan_ = 0.0f;
  float aisac_ = 0.0f;
  int32_t play_index_ = 0;
  bool samples_started_ = false;
  int32_t fader_first_ = 0;
  int32_t fader_second_ = 0;
  KtSoundVector position_{0.0f, 0.0f, 0.0f, 1.0f};
  KtSoundVector velocity_{};
  KtSoundVector direction_{0.0f, 0.0f, -1.0f, 0.0f};
  int32_t state_ = kStop;
  int32_t flags_ = 0;
  // The library player reported Stop, PlayEnd or Error (mapped to state_
  // `settled_state_`), with the library's status events counted before that
  // query: it stays so until a play on it or the next such event, and the
  // frame update need not ask again while state_ is still what it mapped.
  bool settled_ = false;
  int32_t settled_state_ = kStop;
  uint64_t settled_events_ = 0;
  int32_t create_flags_;
  PushCounts pushes_;
};
