// The anagram's play: the four play states (normal, spot, concentration and
// both), catching, the answer check and the ends of the game.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "flash/flash_slots.h"
#include "trial_minigames/anagram_game.h"

namespace {

// Gauge arithmetic is signed and clamped: skill changes may be negative.
uint32_t Clamp(int64_t value, uint32_t maximum) {
  return value < 0 ? 0u : value > int64_t(maximum) ? maximum : uint32_t(value);
}

bool IsPlayState(int32_t state) { return state >= AnagramGame::kNormal && state <= AnagramGame::kSpotConcentration; }

}  // namespace

void AnagramGame::_Refill(int32_t steps) {
  const double rate = _Skill("BED_MAKING") ? host_.GetSkillDelta("BED_MAKING") / 100.0 : 1.0;
  const int64_t gain = int64_t(double(steps) * rate * 20.0);
  host_.SetConcentration(Clamp(int64_t(host_.GetConcentration()) + gain, host_.GetConcentrationMax()));
}

void AnagramGame::_Spend(uint32_t amount) {
  host_.SetConcentration(Clamp(int64_t(host_.GetConcentration()) - amount, host_.GetConcentrationMax()));
}

// Concentration mode's cost each frame, and DELUSION's voice.
void AnagramGame::_Drain() {
  const double rate = _Skill("RIGHT_BRAIN") ? host_.GetSkillDelta("RIGHT_BRAIN") / 100.0 : 1.0;
  _Spend(uint32_t(Clamp(int64_t(rate * 50.0), UINT32_MAX)));
  if (_Skill("DELUSION"))
    host_.SetVoice(Clamp(int64_t(host_.GetVoice()) + host_.GetSkillDelta("DELUSION"), host_.GetVoiceMax()));
}

void AnagramGame::_UpdateWorld(bool hover, float dt) {
  int32_t kind = CatchCursorHolder::kNoControl;
  if (hover) kind = pool_.HitTest(cursor_.GetX(), cursor_.GetY()) >= 0 ? CatchCursorHolder::kOverCatchable : CatchCursorHolder::kOverNothing;
  bg_.SetTimeStep(dt);
  cursor_.Update(flash_, host_.GetPad(), kind);
  pool_.Update(dt);
  spot_.Update(dt);
  hud_.SetTime(flash_, uint32_t(time_left_));
  hud_.Update(flash_, _Gauges());
  for (auto [slot, playing] : {std::pair{ok_slot_, &ok_playing_}, std::pair{ng_slot_, &ng_playing_},
                               std::pair{mascot_slot_, &mascot_playing_}}) {
    if (*playing && !_IsPlaying(slot)) {
      _Goto(slot, "fl_stop");
      *playing = false;
    }
  }
}

void AnagramGame::_RunSteps(int32_t steps, float dt, bool hover) {
  const float amount = dt * 60.0f;
  for (int32_t i = 0; i < steps; ++i) {
    wave_.Update(host_, dt);
    time_left_ = time_left_ > amount ? time_left_ - amount : 0.0f;
    _UpdateWorld(hover, dt);
  }
}

void AnagramGame::_ToggleGuide() {
  if (question_.IsGuideOpen()) {
    question_.CloseGuide(host_);
  } else {
    question_.OpenGuide(host_);
  }
  host_.PostSe("Q7_SE_005");
}

void AnagramGame::_BeginConcentration() {
  _Goto(concentrate_slot_, "fl_in");
  host_.PostSe("Q7_SE_314");
  _Spend(kConcentrationModeCost);
}

void AnagramGame::_EndConcentration() {
  _Goto(concentrate_slot_, "fl_out");
  host_.PostStopSe("Q7_SE_314");
}

void AnagramGame::_PlayStates() {
  const int32_t steps = host_.IsCancelHeld() ? 2 : 1;
  const bool decide = host_.IsDecideHeld(), rb = host_.IsConcentrationHeld();
  bool catch_allowed = false;
  switch (state_) {
    case kNormal: {
      _Refill(steps);
      if (host_.IsGuideTrigger()) _ToggleGuide();
      _RunSteps(steps, 1.0f / 60.0f, true);
      bool spot_opened = false;
      if (decide && host_.GetConcentration() >= spot_threshold_) {
        _Spend(spot_open_cost_);
        spot_.Open();
        host_.PostSe("Q7_SE_383");
        state_ = kSpot;
        spot_opened = true;
      } else if (!decide && rb && host_.GetConcentration() > kConcentrationModeCost) {
        _BeginConcentration();
        state_ = kConcentration;
      }
      catch_allowed = !spot_opened;
      break;
    }
    case kSpot:
      _Spend(spot_running_cost_);
      if (host_.IsGuideTrigger()) _ToggleGuide();
      _RunSteps(steps, 1.0f / 60.0f, false);
      if (decide && host_.GetConcentration() != 0) {
        if (rb && host_.GetConcentration() > kConcentrationModeCost) {
          _BeginConcentration();
          state_ = kSpotConcentration;
        }
      } else {
        spot_.Close();
        state_ = kNormal;
      }
      break;
    case kConcentration:
      _Drain();
      if (host_.IsGuideTrigger()) _ToggleGuide();
      _RunSteps(steps, 1.0f / 120.0f, true);
      if (!(rb && host_.GetConcentration() > 0)) {
        _EndConcentration();
        state_ = kNormal;
      }
      catch_allowed = true;
      if (!host_.IsCatchTrigger() && decide && host_.GetConcentration() >= spot_threshold_) {
        _Spend(spot_open_cost_);
        spot_.Open();
        host_.PostSe("Q7_SE_383");
        state_ = kSpotConcentration;
      }
      break;
    case kSpotConcentration:
      _Drain();
      _Spend(spot_running_cost_);
      if (host_.IsGuideTrigger()) _ToggleGuide();
      _RunSteps(steps, 1.0f / 120.0f, false);
      if (host_.GetConcentration() != 0 && (decide || rb)) {
        if (!rb) {
          _EndConcentration();
          state_ = kSpot;
        } else if (!decide) {
          spot_.Close();
          state_ = kConcentration;
        }
      } else {
        spot_.Close();
        _EndConcentration();
        state_ = kNormal;
      }
      break;
    default:
      break;
  }
  const int32_t played = state_;
  if (catch_allowed && host_.IsCatchTrigger()) {
    return_state_ = played;
    _TryCatch();
  }
  _StepParts();
  closing_.Update();
  if (IsPlayState(state_) && time_left_ <= 0.0f) {
    _TimeUp();
    return;
  }
  if (state_ < kNormal || state_ > kChecking) return;
  if (host_.IsPauseTrigger()) {
    return_state_ = state_;
    host_.SetWorldPaused(true);
    host_.PostStopSe("Q7_SE_314");
    state_ = kHelp;
  } else if (host_.IsHelpTrigger() && host_.IsMinigameSkipOn()) {
    failed_ = false;
    _FinishPlay();
    _ShowSolvedCutin();
  }
}

bool AnagramGame::_TryCatch() {
  const int32_t index = pool_.HitTest(cursor_.GetX(), cursor_.GetY());
  if (index < 0) return false;
  host_.PostStopSe("Q7_SE_314");
  caught_letter_ = pool_.GetLetter(uint32_t(index));
  if (caught_letter_ != 0) {
    const float x = float(answer_panel_.GetXOffset(letters_found_)) - 818.0f;
    pool_.FlyToSlot(uint32_t(index), x, -437.0f);
    host_.PostSe("Q7_SE_384");
    cursor_.Hit(flash_);
    state_ = kChecking;
  } else {
    pool_.SendAway(uint32_t(index));
    _Goto(mascot_slot_, "fl_in");
    mascot_playing_ = true;
    host_.PostSe("Q7_SE_053");
    mascot_caught_ = true;
    counter_ = 0;
    state_ = kMascotPause;
  }
  return true;
}

void AnagramGame::_CatchFirstLetter() {
  caught_letter_ = AnagramAnswerCursor(&answer_, 0).GetCharacter();
  uint32_t chosen = 0;
  for (uint32_t i = 0; i < pool_.GetItemCount(); ++i) {
    if (pool_.IsFloating(i) && pool_.GetLetter(i) == caught_letter_) chosen = i;
  }
  pool_.FlyToSlot(chosen, float(answer_panel_.GetXOffset(0)) - 818.0f, -437.0f);
  host_.PostSe("Q7_SE_384");
}

void AnagramGame::_CheckAnswer() {
  if (!pool_.HasArrived()) return;
  if (caught_letter_ == pool_.GetAnswerRow().GetCharacter()) {
    pool_.AcceptLetter();
    ++letters_found_;
    host_.Vibrate(letters_found_ >= letters_to_find_ ? "An_kansei" : "An_Seikai");
    answer_panel_.Reveal(host_, letters_found_);
    _Goto(ok_slot_, "fl_in");
    ok_playing_ = true;
    host_.PostSe("Q7_SE_002");
  } else {
    int64_t damage = miss_damage_;
    if (_Skill("VIABILITY")) damage = damage * host_.GetSkillDelta("VIABILITY") / 100;
    host_.SetVoice(Clamp(int64_t(host_.GetVoice()) - (damage > 0 ? damage : 0), host_.GetVoiceMax()));
    pool_.DropLetter();
    _Goto(ng_slot_, "fl_in");
    ng_playing_ = true;
    host_.PostSe("Q7_SE_316");
    host_.Vibrate("Damage");
  }
  if (letters_found_ >= letters_to_find_) {
    _Clear();
  } else if (host_.GetVoice() == 0) {
    _GameOver();
  } else {
    if (return_state_ == kConcentration || return_state_ == kSpotConcentration) host_.PostSe("Q7_SE_314");
    state_ = return_state_;
  }
}

// Wave, letters, cursor and guide leave the stage.
void AnagramGame::_FinishPlay() {
  wave_.Stop();
  pool_.Freeze();
  cursor_.Finish(flash_);
  question_.CloseGuide(host_);
}

void AnagramGame::_Clear() {
  failed_ = false;
  _FinishPlay();
  hud_.TimerOut(flash_);
  counter_ = 0;
  state_ = kSolved;
}

void AnagramGame::_GameOver() {
  failed_ = true;
  hud_.TimerOut(flash_);
  _FinishPlay();
  closing_.PlayGameOver();
  state_ = kGameOver;
}

void AnagramGame::_TimeUp() {
  if (spot_.IsShown()) spot_.Close();
  if (state_ == kConcentration || state_ == kSpotConcentration) _EndConcentration();
  failed_ = true;
  _Goto(timeup_slot_, "fl_in");
  host_.PostSe("Q7_SE_328");
  _FinishPlay();
  state_ = kTimeUp;
}

void AnagramGame::_ShowSolvedCutin() {
  const char* chara = host_.GetPlayerCharaLabel();
  host_.PostSe(chara != nullptr && std::strcmp(chara, "char000") == 0 ? "Q7_SE_529" : "Q7_SE_526");
  _Goto(cutin_slot_, "fl_in");
  host_.PostSe("Q7_SE_329");
  state_ = kCutIn;
}
