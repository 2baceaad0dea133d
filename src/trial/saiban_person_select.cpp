#include "trial/saiban_person_select.h"

#include <cstdio>
#include <cstring>

#include "media/media_install.h"
#include "trial/person_select_world.h"
#include "trial/saiban_camera_controller.h"
#include "trial/saiban_camera_director.h"
#include "trial/trial_cutin_link.h"
#include "trial/trial_hud_link.h"
#include "trial/trial_sound_calls.h"

namespace {

// What a run without the controller's links talks to.
TrialHudLink g_no_hud;
TrialCutinLink g_no_cutins;

constexpr const char* kMoveSe = "Q7_SE_005";
constexpr const char* kDecideSe = "Q7_SE_305";
constexpr float kLeadInFrames = 15.0f;
constexpr float kFadeInSpeed = 60.0f;

}  // namespace

SaibanPersonSelect::SaibanPersonSelect(FlashSlots& flash, PersonSelectWorld& world, TrialSoundCalls& sound,
                                       SaibanCameraDirector& camera)
    : flash_(flash), world_(world), sound_(sound), camera_(camera), hud_(&g_no_hud), cutins_(&g_no_cutins) {}

SaibanPersonSelect::~SaibanPersonSelect() = default;

int32_t SaibanPersonSelect::_SeatOf(int32_t character) {
  const int32_t seat = world_.FindSeatOfCharacter(character);
  return seat >= 0 && seat < kSeats ? seat : -1;
}

void SaibanPersonSelect::Start(int32_t mode, int32_t initial_character, int32_t answer_character, float time,
                               const char16_t* question) {
  state_ = kIntro;
  step_ = 1;
  counter_ = 0;
  wait_ = 0;
  kuro_mode_ = mode;
  // A starting character without a seat would leave the cursor off the seats.
  const int32_t seat = _SeatOf(initial_character);
  cursor_ = seat >= 0 ? seat : 0;
  answer_ = _SeatOf(answer_character);
  time_step_ = 1.0f;
  time_left_ = time_total_ = time;
  question_ = question;
  screens_ = std::make_unique<PersonSelectScreens>(flash_, world_, *hud_, mode == 1 ? 1 : 0, question);
  running_ = 1;
}

void SaibanPersonSelect::ReleaseLinks(const TrialHudLink& hud) {
  if (hud_ != &hud) return;
  if (running_ != 0) _End(kIdle);
  screens_.reset();
  state_ = kIdle;
  hud_ = &g_no_hud;
  cutins_ = &g_no_cutins;
}

void SaibanPersonSelect::SetVoice(const PersonSelectVoice* voice) {
  if (voice == nullptr) {
    has_voice_ = 0;
    return;
  }
  has_voice_ = 1;
  // The record's 16 bytes need not end in a terminator; ours always does.
  std::memcpy(voice_, voice->name, sizeof(voice->name));
  voice_[sizeof(voice->name)] = '\0';
  voice_extra_ = voice->extra;
}

int32_t SaibanPersonSelect::GetChosenCharacter() { return world_.GetSeat(cursor_).character; }

void SaibanPersonSelect::_Camera(int32_t pattern) {
  const int32_t lead_in = pattern == kIntroPattern ? 0 : 1;
  camera_.GetController(0).Start(world_.GetSeat(cursor_).character, pattern, 1.0f, lead_in,
                                 SaibanCameraController::kSineOut, kLeadInFrames, 1);
}

void SaibanPersonSelect::Update() {
  switch (state_) {
    case kIntro:
      _Intro();
      break;
    case kChoosing:
      _Choose();
      break;
    case kConfirming:
      _Confirm();
      break;
    case kTimeUp:
      _TimeUp();
      break;
    default:
      break;
  }
  if (screens_) screens_->Update();
}

void SaibanPersonSelect::_Intro() {
  if (step_ == 1) {
    camera_.look_around = 0;
    _Camera(kIntroPattern);
    screens_->Start(PersonSelectScreens::kLoad);
    step_ = 2;
  } else if (step_ == 2 && screens_->IsReady()) {
    world_.FadeIn(kFadeInSpeed);
    _Camera(kFollowPattern);
    screens_->SetSeat(cursor_);
    screens_->SetTime(time_left_);
    screens_->Start(PersonSelectScreens::kShow);
    step_ = 3;
  } else if (step_ == 3 && screens_->IsReady()) {
    screens_->Start(PersonSelectScreens::kTimer);
    state_ = kChoosing;
    _Report("choosing");
  }
}

void SaibanPersonSelect::_Choose() {
  time_left_ -= time_step_;
  if (time_left_ < 0.0f) time_left_ = 0.0f;
  screens_->SetTime(time_left_);
  if (time_left_ <= 0.0f) {
    state_ = kTimeUp;
    step_ = 10;
    return;
  }
  const PersonSelectInput keys = world_.ReadInput();
  int32_t direction = 0;
  if (keys.left != 0) {
    cursor_ = cursor_ > 0 ? cursor_ - 1 : kSeats - 1;
    direction = 1;
  } else if (keys.right != 0) {
    cursor_ = cursor_ < kSeats - 1 ? cursor_ + 1 : 0;
    direction = 2;
  }
  if (direction != 0) {
    char line[48];
    std::snprintf(line, sizeof line, "cursor on seat %d", cursor_);
    _Report(line);
    sound_.PlaySe(kMoveSe);
    _Camera(kFollowPattern);
    screens_->CursorMoved(cursor_, world_.GetSeat(cursor_).character, direction);
  } else if (keys.guide != 0) {
    sound_.PlaySe(kMoveSe);
    screens_->ToggleGuide();
  } else if (keys.decide != 0) {
    screens_->SetSeat(cursor_);
    sound_.PlaySe(kDecideSe);
    state_ = kConfirming;
    step_ = 4;
  }
}

void SaibanPersonSelect::_Confirm() {
  const bool right = cursor_ == answer_;
  switch (step_) {
    case 4:
      _Camera(kConfirmPattern);
      screens_->ForceReady();
      screens_->Start(PersonSelectScreens::kHide);
      if (right && has_voice_ != 0) world_.PrepareVoice(voice_);
      counter_ = 0;
      wait_ = kHideFrames;
      step_ = 5;
      break;
    case 5:
      ++counter_;
      if (screens_->IsReady() == 0 || counter_ < wait_) break;
      if (!right) {
        step_ = 9;
        break;
      }
      if (has_voice_ != 0) world_.PlayVoice(voice_);
      has_voice_ = 0;
      screens_->Start(PersonSelectScreens::kConfirm);
      counter_ = 0;
      wait_ = kConfirmFrames;
      step_ = 6;
      break;
    case 6:
      if (screens_->IsReady() != 0) ++counter_;
      if (counter_ >= wait_) step_ = 7;
      break;
    case 7:
      world_.StartFade(1, 4, 1.0f);
      step_ = 8;
      break;
    case 8:
      if (!world_.IsFading()) step_ = 9;
      break;
    default:
      break;
  }
  if (step_ == 9) _End(kChosen);
}

void SaibanPersonSelect::_TimeUp() {
  const int32_t load = kTimeUpCutin * 3;
  if (step_ == 10) {
    screens_->ForceReady();
    screens_->Start(PersonSelectScreens::kHide);
    cutins_->StartCutinCommand(load);
    step_ = 11;
  } else if (step_ == 11 && screens_ && screens_->IsReady() != 0 && cutins_->IsStartCutinState(0) != 0) {
    screens_.reset();
    cutins_->StartCutinCommand(load + 1);
    step_ = 12;
  } else if (step_ == 12 && cutins_->IsStartCutinState(1) != 0) {
    cutins_->StartCutinCommand(load + 2);
    _End(kTimedOut);
  }
}

void SaibanPersonSelect::_Report(const char* what) {
  // Scripted input waits on these lines (the log shows them with --verbose).
  char line[80];
  std::snprintf(line, sizeof line, "person select: %s", what);
  KtMediaReport(line);
}

void SaibanPersonSelect::_End(int32_t state) {
  screens_.reset();
  camera_.look_around = 1;
  state_ = state;
  running_ = 0;
}
