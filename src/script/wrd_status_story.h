#pragma once
// WrdStatusStory: what the adventure status displays read of the story and
// the save: the language, the chapter (work 0), the music's title (the
// music label's number, a line of "Bgm"), the level with its experience and
// the level shown, the casino coins, the fast-forward, the story's wait and
// the text tables; for the reaction ring the speakers (the CHN command's),
// the player's character (work 1), the answers MOD's reaction mode set, the
// voices, and the pad's stick, decide and cancel.
#include "adventure/adv_status_links.h"

class WrdScriptManager;

class WrdStatusStory final : public AdvStatusStory {
 public:
  explicit WrdStatusStory(WrdScriptManager& manager) : manager_(manager) {}

  const char* LanguageWord() const override;
  int32_t Chapter() const override;
  int32_t MusicTitleId() const override;
  int32_t ShownLevel() const override;
  void SetShownLevel(int32_t level) override { shown_level_ = level; }
  int32_t SavedLevel() const override;
  int32_t Experience() const override;
  int32_t LevelExperience(int32_t level) const override;
  int64_t CasinoCoins() const override;
  bool IsUiHidden() const override;
  float SpeedFactor() const override;
  void AddWait(int32_t frames) override;
  const char16_t* Text(const char* table, int32_t line) const override;
  void PlaySe(const char* cue, float volume) override;
  bool IsStickLocked() const override;
  int32_t LastNamedSpeaker() const override;
  int32_t CurrentSpeaker() const override;
  int32_t PlayerCharacter() const override;
  int32_t ReactionLine(int32_t answer) const override;
  const char* ReactionVoice(int32_t answer) const override;
  void PlayVoice(const char* cue, float volume) override;
  bool IsVoicePlaying(const char* cue) const override;
  AdvStatusInput ReadInput() const override;

 private:
  WrdScriptManager& manager_;
  // The level the displays last showed; -1 until they first read it (the
  // saved one: a level reached before the scene is no level-up).
  mutable int32_t shown_level_ = -1;
  // An answer's cue, terminated (the state's 64 bytes may be full).
  mutable char voice_[65] = {};
};
