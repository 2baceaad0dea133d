#pragma once
// WrdStatusStory: what the adventure status displays read of the story and
// the save: the language, the chapter (work 0), the music's title (the
// music label's number, a line of "Bgm"), the level with its experience and
// the level shown, the casino coins, the fast-forward, the story's wait and
// the text tables. The reaction ring's input is not read yet.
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

 private:
  WrdScriptManager& manager_;
  // The level the displays last showed; -1 until they first read it (the
  // saved one: a level reached before the scene is no level-up).
  mutable int32_t shown_level_ = -1;
};
