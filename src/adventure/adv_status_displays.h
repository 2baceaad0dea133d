#pragma once
// AdvStatusDisplays: the small screens at the edges of the adventure view,
// 15 flash players: the music panel with its title and eight visualiser bars,
// chapter and level with the experience gauge, the level-up banner, the
// casino coins, the observation frame's looks and the reaction-voice ring.
// The facade owns it and steps it after the message window; what it draws
// with and reads is passed in (adv_status_links.h).
//
// A package that cannot be had leaves its slot out (-1, counted as ready),
// so nothing here ever holds the story.
#include <cstdint>

#include "adventure/adv_status_links.h"
#include "media/bgm_visualizer_source.h"

class FlashSlots;

class AdvStatusDisplays {
 public:
  enum Slot : int32_t {
    kBgmBase = 0,
    kBgmTitle = 1,
    kChapterLevel = 2,
    kBar0 = 3,  // bars 1-8 are slots 3-10, 4-10 copies of 3
    kBarLast = 10,
    kReaction = 11,
    kReactionIcon = 12,
    kLevelUp = 13,
    kCoins = 14,
  };
  static constexpr int32_t kSlotCount = 15;
  static constexpr int32_t kBars = BgmVisualizerSource::kLevelCount;
  enum State : int32_t { kRequest = 0, kLoading = 1, kCopy = 2, kCopyLoading = 3, kReady = 4, kShown = 5, kOut = 6 };
  static constexpr int32_t kLevelText = 1024;
  static constexpr int32_t kTitleText = 256;
  static constexpr int32_t kGaugeFull = 136;

  AdvStatusDisplays(FlashSlots& flash, AdvStatusStory& story, BgmVisualizerSource& music);
  ~AdvStatusDisplays();
  AdvStatusDisplays(const AdvStatusDisplays&) = delete;
  AdvStatusDisplays& operator=(const AdvStatusDisplays&) = delete;

  // One logic frame; `message_waiting`: the message window waits on the
  // player's advance (the reaction ring opens only then).
  void Update(const AdvStatusInput& input, bool message_waiting);
  // The same with the story's input of the frame.
  void Update(bool message_waiting) { Update(story_.ReadInput(), message_waiting); }
  // Group 14 the coins, 11 and 12 the reaction ring and its icon, 13 the
  // level-up banner play the label ("fl_in" shows, "fl_out" plays out);
  // any other group is the music display ("fl_in" / "fl_out" of the panel,
  // title, chapter and bars), kept until all its packages are in when asked
  // for before.
  void ShowDisplay(int32_t group, const char* label);
  // 0 enters the observation frame, 1 leaves it.
  void ShowObservationFrame(int32_t leave);
  bool IsAllLoaded() const;
  bool IsReactionVoiceBusy() const;
  // The level-up banner's step (0 idle).
  int32_t GetLevelUpState() const { return levelup_state_; }
  void Release();

  int32_t GetSlot(int32_t i) const { return i >= 0 && i < kSlotCount ? slots_[i] : -1; }
  int32_t GetState(int32_t i) const { return i >= 0 && i < kSlotCount ? states_[i] : -1; }
  float GetBarLevel(int32_t bar) const { return bar >= 0 && bar < kBars ? levels_[bar] : 0.0f; }
  int32_t GetVisualiserCounter() const { return visualiser_counter_; }
  float GetGaugeWidth() const { return gauge_width_; }
  int32_t GetReactionAnswer() const { return reaction_answer_; }
  const char16_t* GetTitleText() const { return title_text_; }
  const char16_t* GetLevelText() const { return level_text_; }

 private:
  void _Load(int32_t i);
  void _Setup(int32_t i);
  void _StepSlot(int32_t i, const AdvStatusInput& input, bool message_waiting, float sx, float sy);
  void _StepLoading(int32_t i);
  void _StepShown(int32_t i, float sx, float sy, const AdvStatusInput& input);
  void _Play(int32_t i, const char* label);
  void _Active(int32_t i, bool on);
  void _Visualiser();
  void _Coins();
  void _Theme();
  void _Title();
  void _Level();
  void _Gauge();
  void _Bar(int32_t i);
  // The level-up banner and the reaction ring (adv_status_reaction.cpp).
  void _LevelUp();
  void _OpenReaction(bool message_waiting, float sx, float sy);
  void _Reaction(float sx, float sy, const AdvStatusInput& input);

  FlashSlots& flash_;
  AdvStatusStory& story_;
  BgmVisualizerSource& music_;
  int32_t slots_[kSlotCount];
  int32_t states_[kSlotCount] = {};
  int8_t active_[kSlotCount];  // -1 not posted yet
  float levels_[kBars] = {}, targets_[kBars] = {};
  bool bar_shown_[kBars] = {};
  int32_t visualiser_counter_ = 0;
  int32_t music_pending_ = 0;  // the music display asked for while loading: 1 in, 2 out
  int32_t title_shown_ = -1;
  int16_t observation_ = 0, observation_applied_ = -1;
  bool refresh_ = false;
  int16_t time_applied_ = -1, variant_applied_ = -1, chapter_applied_ = -1;
  int32_t level_shown_ = -1;
  float gauge_width_ = 0.0f;
  float gauge_posted_ = -1.0f;
  char16_t level_text_[kLevelText] = {};
  char16_t title_text_[kTitleText] = {};
  int32_t levelup_state_ = 0, levelup_wait_ = 0;
  int32_t reaction_countdown_ = 0;
  float pointer_[2] = {};
  int32_t reaction_answer_ = -1, reaction_kind_ = -1;
  bool reaction_in_done_ = false;
};
