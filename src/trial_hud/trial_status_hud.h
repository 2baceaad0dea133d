#pragma once
// TrialStatusHud: the debates' status display, twelve flash players: the
// voice gauge as hearts and the concentration gauge as stars (5, 7 or 10 of
// each, by the gauges' maxima), their damage flash, the debate timer with
// its speed icon and "time plus" mark, the speaker plate with its statement
// marks, and the slash marker. Every element has a lie look. The facade owns
// it and steps it once a logic frame; what it reads comes through the story.
//
// A package that cannot be had leaves its element loading: it never shows
// and the operations that need it skip it.
#include <cstdint>

#include "trial_hud/trial_hud_element.h"
#include "trial_hud/trial_hud_story.h"

class FlashSlots;

class TrialStatusHud {
 public:
  enum Element : int32_t {
    kBase = 0,
    kHeart5 = 1,  // 7 and 10 hearts at 2 and 3
    kStar5 = 4,   // 7 and 10 stars at 5 and 6
    kDamage = 7,
    kTimer = 8,
    kTimePlus = 9,
    kSpeaker = 10,
    kSlash = 11,
  };
  static constexpr int32_t kElementCount = 12;
  static constexpr int32_t kGaugeKinds = 3;   // 5, 7, 10
  static constexpr int32_t kMostHearts = 10;  // of the largest kind
  static constexpr int32_t kMarks = 20;
  static constexpr int32_t kSlashLabels = 16;

  TrialStatusHud(FlashSlots& flash, TrialHudStory& story);
  ~TrialStatusHud() { ReleaseAll(); }
  TrialStatusHud(const TrialStatusHud&) = delete;
  TrialStatusHud& operator=(const TrialStatusHud&) = delete;

  void ReleaseAll();
  void Update();
  // A label on an element: element 0 is the gauge group ("fl_in" / "fl_out",
  // `flag` 1 with the stars, 0 hearts only); a heart element plays its break.
  void PlayElement(int32_t element, const char* label, int32_t flag);
  void ShowTimer(float frames);
  void SetTimerValue(float frames);
  float GetTimerValue() const { return timer_value_; }
  void SetDamagePreview(int32_t amount);
  void SetInstantDrop(int32_t on) { instant_drop_ = on; }
  void SetStatementCount(int32_t count);
  void SetSpeaker(int32_t statement, int32_t character, int32_t variant_key);
  void SetLieMode(int32_t on);
  // 0 loads the slash marker, 1 releases it.
  void RequestSlash(int32_t op);
  // Label `index` (0-15: "fl_in_02" ... "fl_out_09") on the slash marker.
  void PlaySlash(int32_t index);
  bool IsLoaded() const;

  int32_t GetState(int32_t e) const { return e >= 0 && e < kElementCount ? elements_[e].state : -1; }
  int32_t GetSlot(int32_t e) const { return e >= 0 && e < kElementCount ? elements_[e].slot : -1; }
  int32_t GetShownVoice() const { return shown_voice_; }
  int32_t GetShownConcentration() const { return shown_concentration_; }
  int32_t GetHeartKind() const { return heart_kind_; }
  int32_t GetSpeakerId() const { return speaker_id_; }
  int32_t GetStatusShown() const { return status_shown_; }
  int32_t GetTimerShown() const { return timer_shown_; }
  // The seven digits children 0-6 of the timer show for a time in frames.
  static void TimerDigits(float frames, int32_t out[7]);
  // Character 12's shown speaker for a variant key (12 when no row holds it).
  static int32_t SubstituteSpeaker(int32_t variant_key);

 private:
  void _SelectKinds();
  void _StepElement(int32_t e);
  void _Loaded(int32_t e);
  void _StepShown(int32_t e, int32_t gauges);
  // Children 1 to count - 1 of a gauge row, shown while the value passes them.
  void _Row(int32_t slot, const char* format, const char* lie_format, int32_t count, int32_t value);
  void _Gauges();
  void _DropVoice();
  void _FillStars();
  void _HeartBreak();
  void _StarBreak();
  void _GaugeChildren();
  void _HeartMask();
  void _Preview();
  void _RefreshImages();
  void _Speaker();
  void _Timer();
  void _Play(int32_t e, const char* label);
  void _Active(int32_t e, int32_t on);
  bool _Koko() const { return story_->DebateKind() == 3; }
  int32_t _HeartElement() const { return kHeart5 + heart_kind_; }
  int32_t _StarElement() const { return kStar5 + star_kind_; }
  // Hearts or stars a maximum gives, bounded by the largest kind's table.
  static int32_t _Count(int32_t maximum);

  FlashSlots* flash_;
  TrialHudStory* story_;
  TrialHudElement elements_[kElementCount];
  int32_t timer_variant_ = 0;
  int32_t time_plus_ = 0;
  float timer_value_ = 0.0f;
  int32_t timer_shown_ = 0;
  int32_t statement_count_ = 1;
  int32_t statement_ = 0;
  int32_t speaker_id_ = -1;
  int32_t shown_speaker_ = -1;
  int32_t preview_on_ = 0;
  int32_t lie_ = 0;
  int32_t shown_voice_ = 0, target_voice_ = 0;
  int32_t preview_ = 0;
  int32_t max_voice_ = 0, heart_kind_ = 0;
  int32_t shown_concentration_ = 0, max_concentration_ = 0, target_concentration_ = 0, star_kind_ = 0;
  int32_t both_ = 1;
  int32_t status_shown_ = 0;
  int32_t instant_drop_ = 0;
};
