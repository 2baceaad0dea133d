#pragma once
// ProgramWorldOverlay: the program world's screen dressing, three flash
// players the script shows and hides with labels: the music display whose
// eight bars follow the current background music (0), a frame (1) and a
// zoom effect (2). They load on the first updates and stay loaded.
#include <cstdint>

class FlashSlots;
class ProgramWorldStory;

class ProgramWorldOverlay {
 public:
  enum PlayerState : int32_t { kToLoad = 0, kLoading = 1, kReady = 4, kShown = 5, kClosing = 6 };
  enum Player : int32_t { kMusic = 0, kFrame = 1, kZoom = 2 };
  static constexpr int32_t kPlayers = 3;
  static constexpr int32_t kBars = 8;
  static constexpr int32_t kLoadGroup = 5;
  static constexpr int32_t kNameSize = 256;
  static constexpr float kBarHeight = 130.0f;

  ProgramWorldOverlay(FlashSlots& flash, ProgramWorldStory& story) : flash_(&flash), story_(&story) {}
  ~ProgramWorldOverlay() { Release(); }
  ProgramWorldOverlay(const ProgramWorldOverlay&) = delete;
  ProgramWorldOverlay& operator=(const ProgramWorldOverlay&) = delete;

  void Update();
  // The script's label commands: "fl_in" shows the player, "fl_out" on the
  // music display ends it at once; any label plays by name. An index outside
  // 0-2 or a player not yet loaded does nothing.
  void PlayLabel(int32_t index, const char* name);
  bool IsFirstIdle() const;
  // Every player has loaded (state 4 or more).
  bool IsReady() const;
  void Release();

  int32_t GetSlot(int32_t i) const { return players_[i]; }
  int32_t GetState(int32_t i) const { return states_[i]; }
  float GetLevel(int32_t bar) const { return levels_[bar]; }
  int32_t GetMusicStarted() const { return music_started_; }

 private:
  FlashSlots* flash_;
  ProgramWorldStory* story_;
  char names_[kPlayers][kNameSize] = {};
  int32_t players_[kPlayers] = {-1, -1, -1};
  int32_t states_[kPlayers] = {};
  float levels_[kBars] = {};
  float targets_[kBars] = {};
  int32_t music_started_ = 0;
};
