#pragma once
// The engine's sound server: the master volume, the 3D listener and the list
// of every sound player (sound_player.h). The game server steps it at the end
// of every window frame: a changed listener is pushed, then every player
// pushes what changed and maps its state. The sound library itself is
// started by the program before the server's first frame (the game runs
// without sound when it is not: the players then play nothing).
//
// The engine's sound functions (cue-sheet slots, settings file, cue and
// category queries, listener setters, all-player operations) are methods here
// and free functions on the server (sound_server_functions.h).
#include <cstdint>

#include "kernel/engine_servers.h"
#include "kernel/weak_singleton.h"
#include "media/sound_player.h"

struct CriAtomEx3dListener;

class KtSoundServer : public KtInterfaceWeakSingleton<KtSoundServer>, public KtISoundServer {
 public:
  // Listener values; every setter marks the listener changed.
  struct Listener {
    KtSoundVector position{0.0f, 0.0f, 0.0f, 1.0f};
    KtSoundVector velocity{};
    KtSoundVector front{0.0f, 0.0f, 1.0f, 0.0f};
    KtSoundVector top{0.0f, 1.0f, 0.0f, 0.0f};
    float distance_factor = 0.0f;
    KtSoundVector focus_point{};
    float distance_focus_level = 0.0f;
    float direction_focus_level = 0.0f;
  };

  explicit KtSoundServer(float master_volume = 1.0f);
  ~KtSoundServer() override;

  // Window thread, end of frame: the listener when it changed, then every player.
  void Update() override;
  // After the frame's draw passes: the debug display (nothing is drawn in this build).
  void SecondStep() override { DrawDebug(); }
  void DrawDebug();
  bool HasCriticalOutputFailure() override { return false; }

  // The list every player of the game links into.
  KtSoundPlayerManager& players() { return players_; }

  void SetMasterVolume(float volume);
  float GetMasterVolume();
  float master_volume() { return GetMasterVolume(); }

  // Null vectors are left as they are.
  void SetListener(const KtSoundVector* position, const KtSoundVector* velocity, const KtSoundVector* front,
                   const KtSoundVector* top);
  void SetListenerAll(const Listener& listener);
  void SetListenerPosition(const KtSoundVector& v);
  void SetListenerVelocity(const KtSoundVector& v);
  void SetListenerOrientation(const KtSoundVector& front, const KtSoundVector& top);
  void SetListenerDistanceFactor(float factor);
  void SetListenerFocusPoint(const KtSoundVector& v);
  void SetListenerDistanceFocusLevel(float level);
  void SetListenerDirectionFocusLevel(float level);
  Listener GetListener();
  // Change bits not yet pushed: bit 0 the master volume, bit 1 the listener.
  int32_t GetChangeFlags();
  void SetDebugDisplay(int32_t on) { debug_display_ = on; }

  // Every player of the list; with `sheet` >= 0 only the players whose cue
  // comes from that cue-sheet slot.
  void PauseAll(bool on, int32_t sheet = -1);
  void MuteAll(bool on, int32_t sheet = -1);
  void ResetAll(int32_t sheet = -1);
  void StopAll(int32_t sheet = -1);

 private:
  template <class F>
  void _ForEachPlayer(int32_t sheet, F&& apply);
  void _PushListener();

  KtSoundPlayerManager players_;
  float master_volume_;
  CriAtomEx3dListener* listener_handle_ = nullptr;
  Listener listener_;
  int32_t debug_display_ = 0;
  int32_t changes_ = 0;
};
