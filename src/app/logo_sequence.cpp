#include "app/logo_sequence.h"

#include <cstdio>

#include "kernel/log.h"
#include "kernel/string_hash.h"

const LogoLabels& LogoLabels::Get() {
  static const LogoLabels labels{KtStringHash("fl_in"), KtStringHash("fl_wait"), KtStringHash("fl_out")};
  return labels;
}

const char* LogoSequence::StateName(State state) {
  switch (state) {
    case kMoviePreparing: return "movie preparing";
    case kMoviePlaying: return "movie playing";
    case kMovieEnding: return "movie ending";
    case kWaitingForStartUp: return "waiting for the start-up";
    case kLogoFadingIn: return "logo fading in";
    case kLogoShown: return "logo shown";
    case kLogoFadingOut: return "logo fading out";
    case kFirstCaution: return "first caution";
    case kDownloadComingIn: return "download caution coming in";
    case kDownloadShown: return "download caution shown";
    case kDownloadGoingOut: return "download caution going out";
    case kSecondCaution: return "second caution";
    case kSecondComingIn: return "second caution coming in";
    case kSecondShown: return "second caution shown";
    case kSecondGoingOut: return "second caution going out";
    case kEnding: return "ending";
    case kDone: return "done";
  }
  return "?";
}

void LogoSequence::_Go(State state) {
  char line[96];
  std::snprintf(line, sizeof(line), "logo: %d (%s) -> %d (%s)", int(state_), StateName(state_), int(state),
                StateName(state));
  KtLog(KtLogLevel::kInfo, "%s", line);
  services_.Report(line);
  state_ = state;
}

bool LogoSequence::Step() {
  if (state_ == kDone) return true;
  while (_Run()) {
  }
  return state_ == kDone;
}

void LogoSequence::_ShowScreen(int32_t slot) {
  services_.SetLayer(slot, kScreenLayer);
  services_.SetPriority(slot, kScreenPriority);
  services_.GotoLabel(slot, LogoLabels::Get().in);
}

void LogoSequence::_ReleaseScreens() {
  if (slot_a_ >= 0) services_.ReleaseScreen(slot_a_);
  if (slot_b_ >= 0) services_.ReleaseScreen(slot_b_);
  slot_a_ = slot_b_ = -1;
}

bool LogoSequence::_Run() {
  const LogoLabels& labels = LogoLabels::Get();
  switch (state_) {
    case kMoviePreparing:
      services_.UpdateMovie();
      if (services_.IsMoviePrepared()) {
        services_.StartMovie();
        _Go(kMoviePlaying);
      }
      return false;
    case kMoviePlaying:
      services_.UpdateMovie();
      ++count_;
      if (services_.IsAnyKeyTrigger() && count_ >= kMovieSkipFrom) {
        services_.StopMovie();
        _Go(kMovieEnding);
      } else if (services_.IsMovieFinished()) {
        _Go(kMovieEnding);
      }
      return false;
    case kMovieEnding:
      services_.UpdateMovie();
      if (services_.IsMovieFinished()) {
        services_.ReleaseMovie();
        count_ = 0;
        _Go(kWaitingForStartUp);
      }
      return false;
    case kWaitingForStartUp:
      if (!services_.IsStartupPackageDone() || !services_.HasLogoTask() || services_.BootState() != 3 ||
          !services_.IsMovieSystemIdle())
        return false;
      services_.WaitPartitionBinds();
      slot_a_ = services_.LoadCaution(0);
      slot_b_ = services_.LoadCaution(1);
      services_.PostLogoTexture();
      count_ = 0;
      _Go(kLogoFadingIn);
      return false;
    case kLogoFadingIn:
      ++count_;
      services_.PostLogoAlpha(float(count_) / float(kFadeFrames));
      if (count_ >= kFadeFrames) {
        count_ = 0;
        _Go(kLogoShown);
      }
      return false;
    case kLogoShown:
      ++count_;
      if (!services_.IsScreenReady(slot_a_) || !(services_.IsAnyKeyTrigger() || count_ > kShowFrames)) return false;
      count_ = 0;
      _Go(kLogoFadingOut);
      return true;
    case kLogoFadingOut:
      ++count_;
      services_.PostLogoAlpha(1.0f - float(count_) / float(kFadeFrames));
      if (count_ < kFadeFrames) return false;
      _Go(kFirstCaution);
      return true;
    case kFirstCaution:
      if (services_.IsChineseText()) {
        _Go(kSecondCaution);
        return false;
      }
      _ShowScreen(slot_a_);
      _Go(kDownloadComingIn);
      return false;
    case kDownloadComingIn:
      if (services_.IsPlayEnd(slot_a_)) {
        services_.GotoLabel(slot_a_, labels.wait);
        count_ = 0;
        _Go(kDownloadShown);
      }
      return false;
    case kDownloadShown:
      ++count_;
      if (!services_.IsScreenReady(slot_b_) || !(services_.IsAnyKeyTrigger() || count_ > kShowFrames)) return false;
      services_.GotoLabel(slot_a_, labels.out);
      _Go(kDownloadGoingOut);
      return true;
    case kDownloadGoingOut:
      if (services_.IsPlayEnd(slot_a_)) _Go(kSecondCaution);
      return false;
    case kSecondCaution:
      if (slot_a_ >= 0) services_.ReleaseScreen(slot_a_);
      slot_a_ = -1;
      _ShowScreen(slot_b_);
      _Go(kSecondComingIn);
      return false;
    case kSecondComingIn:
      if (services_.IsPlayEnd(slot_b_)) {
        services_.GotoLabel(slot_b_, labels.wait);
        count_ = 0;
        _Go(kSecondShown);
      }
      return false;
    case kSecondShown:
      ++count_;
      if (!(services_.IsAnyKeyTrigger() || count_ > kShowFrames)) return false;
      services_.GotoLabel(slot_b_, labels.out);
      _Go(kSecondGoingOut);
      return true;
    case kSecondGoingOut:
      if (services_.IsPlayEnd(slot_b_)) {
        if (slot_b_ >= 0) services_.ReleaseScreen(slot_b_);
        slot_b_ = -1;
        services_.PostKillLogoTask();
        task_killed_ = true;
        _Go(kEnding);
      }
      return false;
    case kEnding:
      if (services_.HasLogoTask()) return false;
      _ReleaseScreens();
      services_.ReleaseStartupPackage();
      package_released_ = true;
      services_.ResetFrameDrawList();
      _Go(kDone);
      return false;
    case kDone:
      return false;
  }
  return false;
}

void LogoSequence::Abandon() {
  if (state_ <= kMovieEnding) {
    services_.StopMovie();
    services_.ReleaseMovie();
  }
  _ReleaseScreens();
  if (!task_killed_) services_.PostKillLogoTask();
  task_killed_ = true;
  if (!package_released_) services_.ReleaseStartupPackage();
  package_released_ = true;
  services_.ResetFrameDrawList();
  _Go(kDone);
}
