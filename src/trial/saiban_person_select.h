#pragma once
// SaibanPersonSelect: the player names a person. The courtroom camera
// follows a cursor from seat to seat (the stands 0-15, wrapping), the time
// runs down on the HUD, and the player confirms one seat with Y (X opens and
// closes the question's guide line). The trial controller starts it, reads
// GetResult (1 chosen, 2 timed out) and the chosen character, and judges the
// answer itself; a right answer plays the voice the story gave and fades out.
//
// States: 0 idle, 1 intro, 2 choosing, 3 confirming, 4 chosen, 5 time up, 6
// timed out. What it works on is handed in: the flash players, the world's
// answers, the sound calls and the courtroom cameras at build, the trial HUD
// and the controller's time-up screen (its start cut-in 4) by the
// controller. Logic thread only.
#include <cstdint>
#include <memory>

#include "trial/person_select_screens.h"
#include "trial/saiban_court_part.h"

class PersonSelectWorld;
class SaibanCameraDirector;
class TrialCutinLink;
class FlashSlots;
class TrialHudLink;
class TrialSoundCalls;

// The voice played on a right answer: its cue name (16 bytes, not always
// terminated) and a value kept with it.
struct PersonSelectVoice {
  char name[16] = {};
  int32_t extra = 0;
};

class SaibanPersonSelect final : public SaibanCourtPart {
 public:
  enum State : int32_t {
    kIdle = 0,
    kIntro = 1,
    kChoosing = 2,
    kConfirming = 3,
    kChosen = 4,
    kTimeUp = 5,
    kTimedOut = 6,
  };
  static constexpr int32_t kSeats = 16;
  static constexpr int32_t kIntroPattern = 1078;
  static constexpr int32_t kFollowPattern = 1079;
  static constexpr int32_t kConfirmPattern = 1080;
  static constexpr int32_t kHideFrames = 120;
  static constexpr int32_t kConfirmFrames = 60;
  static constexpr int32_t kTimeUpCutin = 4;

  SaibanPersonSelect(FlashSlots& flash, PersonSelectWorld& world, TrialSoundCalls& sound, SaibanCameraDirector& camera);
  ~SaibanPersonSelect() override;

  // The HUD and the controller's cut-ins of the runs to come (both must
  // outlive them); without, the do-nothing ones.
  void SetLinks(TrialHudLink& hud, TrialCutinLink& cutins) {
    hud_ = &hud;
    cutins_ = &cutins;
  }
  // The scene that handed `hud` in ends: a run still going stops (its
  // screens go, the director looks around again) and the do-nothing links
  // come back. Links of another HUD are left alone.
  void ReleaseLinks(const TrialHudLink& hud);
  // mode 1 takes the "kuro" screens; the cursor starts on the initial
  // character's seat (seat 0 when the character has none); `time` in
  // frames; `question` must outlive the run.
  void Start(int32_t mode, int32_t initial_character, int32_t answer_character, float time,
             const char16_t* question);
  // The voice of a right answer, or none (null).
  void SetVoice(const PersonSelectVoice* voice);
  void Update() override;
  // 1 chosen, 2 timed out, else 0.
  int32_t GetResult() const { return state_ == kChosen ? 1 : state_ == kTimedOut ? 2 : 0; }
  int32_t GetChosenCharacter();

  int32_t GetState() const { return state_; }
  int32_t GetStep() const { return step_; }
  int32_t GetCursor() const { return cursor_; }
  int32_t GetAnswer() const { return answer_; }
  int32_t IsRunning() const { return running_; }
  float GetTimeLeft() const { return time_left_; }
  int32_t HasVoice() const { return has_voice_; }
  const char* GetVoiceName() const { return voice_; }
  // The screens of the run, null once they are gone.
  const PersonSelectScreens* GetScreens() const { return screens_.get(); }

 private:
  void _Intro();
  void _Choose();
  void _Confirm();
  void _TimeUp();
  void _Camera(int32_t pattern);
  int32_t _SeatOf(int32_t character);
  void _End(int32_t state);
  void _Report(const char* what);

  FlashSlots& flash_;
  PersonSelectWorld& world_;
  TrialSoundCalls& sound_;
  SaibanCameraDirector& camera_;
  TrialHudLink* hud_;
  TrialCutinLink* cutins_;
  int32_t state_ = kIdle;
  int32_t step_ = 0;
  int32_t counter_ = 0;
  int32_t wait_ = 0;
  int32_t running_ = 0;
  int32_t kuro_mode_ = 0;
  const char16_t* question_ = nullptr;
  int32_t cursor_ = 0;
  int32_t answer_ = 0;
  float time_step_ = 1.0f;
  float time_left_ = 0.0f;
  float time_total_ = 0.0f;
  std::unique_ptr<PersonSelectScreens> screens_;
  int32_t has_voice_ = 0;
  char voice_[sizeof(PersonSelectVoice::name) + 1] = {};
  int32_t voice_extra_ = 0;
};
