#include "trial/saiban_ring.h"

#include <cstdio>
#include <cstring>

#include "kernel/log.h"
#include "tables/game_resident_manager.h"

void SaibanRing::SetColour(float r, float g, float b, float a) {
  colour_[0] = r;
  colour_[1] = g;
  colour_[2] = b;
  colour_[3] = a;
}

void SaibanRing::Update() {
  switch (state_) {
    case kLoadRequested:
      _RequestPackage();
      break;
    case kLoading:
      _AwaitPackage();
      break;
    case kReady:
      _Turn();
      break;
    case kReleaseRequested:
      _PostRelease();
      break;
    case kReleasing:
      _FinishRelease();
      break;
    default:
      break;
  }
}

void SaibanRing::_RequestPackage() {
  const char* word = GameResidentManager::GetLanguageCode(host_->TextLanguage());
  std::snprintf(package_name_, sizeof(package_name_), "model/trial/model_trial_%s.ktc",
                word != nullptr ? word : "OTHER");
  failed_ = false;
  if (!task_posted_) {
    task_posted_ = true;
    SaibanRingCommand create;
    create.kind = SaibanRingCommand::kCreateTask;
    create.ring = this;
    host_->Post(create);
  }
  state_ = kLoading;
  if (!host_->IsPackageRequested(package_name_) && !host_->RequestPackage(package_name_, kPackageCategory)) {
    _GiveUp("its request was refused");
  }
}

void SaibanRing::_AwaitPackage() {
  if (host_->IsPackageFailed(package_name_)) {
    _GiveUp("it can never load");
    return;
  }
  if (!host_->IsPackageLoaded(package_name_) || task_.load() == nullptr) return;
  SaibanRingCommand set_model;
  set_model.kind = SaibanRingCommand::kSetModel;
  set_model.ring = this;
  set_model.files = host_->FindRingFiles(package_name_);
  if (set_model.files.model == nullptr) {
    KtLog(KtLogLevel::kWarning, "SaibanRing: \"%s\" holds no %s; the ring shows nothing", package_name_, kModelFile);
  }
  host_->Post(set_model);
  state_ = kReady;
}

void SaibanRing::_GiveUp(const char* why) {
  KtLog(KtLogLevel::kError, "SaibanRing: the ring package \"%s\" is not loaded (%s); the trial goes on without it",
        package_name_, why);
  failed_ = true;
  state_ = kReady;
}

void SaibanRing::_Turn() {
  if (shown_ != 0) {
    angle_ += turn_speed_;
    while (angle_ >= 360.0f) angle_ -= 360.0f;
    while (angle_ < 0.0f) angle_ += 360.0f;
  }
  SaibanRingParams params;
  params.visible = shown_ != 0 && host_->IsStageVisible() ? 1 : 0;
  params.height = height_;
  params.angle = angle_;
  params.scale = scale_;
  std::memcpy(params.colour, colour_, sizeof(colour_));
  // A ring standing still costs no command.
  if (std::memcmp(&params, &last_posted_, sizeof(params)) == 0) return;
  last_posted_ = params;
  SaibanRingCommand command;
  command.kind = SaibanRingCommand::kParams;
  command.ring = this;
  command.params = params;
  host_->Post(command);
}

void SaibanRing::_PostRelease() {
  // Every load posted the task's creation, so a release always follows it;
  // the release command starts the window thread's countdown.
  release_done_.store(0);
  task_posted_ = false;
  SaibanRingCommand release;
  release.kind = SaibanRingCommand::kRelease;
  release.ring = this;
  host_->Post(release);
  // The next trial shows its ring when its controller says so.
  shown_ = 0;
  last_posted_ = SaibanRingParams{};
  state_ = kReleasing;
}

void SaibanRing::_FinishRelease() {
  if (release_done_.load() == 0) return;
  if (host_->IsPackageRequested(package_name_)) host_->ReleasePackage(package_name_);
  package_name_[0] = '\0';
  state_ = kIdle;
}

SaibanRingModelTask* SaibanRing::TakeTaskForRelease() {
  release_countdown_ = kReleaseFrames;
  return task_.exchange(nullptr);
}

void SaibanRing::TickRelease() {
  if (release_countdown_ == 0) return;
  if (--release_countdown_ == 0) release_done_.store(1);
}
