#include "trial_minigames/catch_kit_holders.h"

#include "kernel/window_command_poster.h"

namespace {

template <class Payload>
void Post(void (*function)(void*), const Payload& payload) {
  KtGetWindowCommandPoster().Post(function, &payload, sizeof(payload));
}

}  // namespace

template <class Task>
void CatchTaskHolder<Task>::Step(CatchKitHost& host) {
  switch (state_) {
    case kRequested:
      state_ = kCreating;
      break;
    case kCreating:
      slot_.PostCreate(&host, [](CatchKitHost* h) { return new Task(h->GetTaskParent(), h->GetDrawStage()); });
      state_ = kWaiting;
      break;
    case kWaiting:
      if (GetTask() != nullptr) state_ = kIdle;
      break;
    case kStartRequested:
      _PostFrame(true);
      state_ = kRunning;
      break;
    case kRunning:
      _PostFrame(false);
      break;
    case kReleasing:
      if (GetTask() == nullptr) state_ = kIdle;
      break;
    default:
      break;
  }
}

template <class Task>
void CatchTaskHolder<Task>::Release() {
  state_ = kReleasing;
  slot_.PostKill();
}

template <class Task>
void CatchTaskHolder<Task>::Destroy() {
  slot_.Renew();
  state_ = kIdle;
}

template class CatchTaskHolder<CatchCameraTask>;
template class CatchTaskHolder<CatchGameBgTask>;
template class CatchTaskHolder<CatchGameSpotTask>;
template class CatchTaskHolder<CatchGameWaveTask>;

void CatchCameraHolder::_PostFrame(bool) {
  struct Payload {
    CatchCameraTask* task;
  };
  Post(
      [](void* payload) {
        CatchCameraTask* task = static_cast<const Payload*>(payload)->task;
        if (task != nullptr) task->SetEnabled(1);
      },
      Payload{GetTask()});
}

namespace {

struct BgDataPayload {
  CatchGameBgTask* task;
  const void* image;
  size_t size;
  Kt2ResourceFile* pictures;
};

struct BgFramePayload {
  CatchGameBgTask* task;
  uint32_t show;
  float time;
};

struct PlacePayload {
  KtTask* task;
  uint32_t visible;
  float value;  // the spot's radius, the wave's position
};

template <class Task>
struct PicturePayload {
  Task* task;
  Kt2ResourceFile* picture;
};

}  // namespace

void CatchBgHolder::SetData(const void* table_image, size_t table_size, Kt2ResourceFile* pictures) {
  state_ = kStartRequested;
  Post(
      [](void* payload) {
        const BgDataPayload& p = *static_cast<const BgDataPayload*>(payload);
        if (p.task == nullptr) return;
        p.task->SetTable(p.image, p.size);
        p.task->SetResource(p.pictures);
      },
      BgDataPayload{GetTask(), table_image, table_size, pictures});
}

void CatchBgHolder::_PostFrame(bool first) {
  Post(
      [](void* payload) {
        const BgFramePayload& p = *static_cast<const BgFramePayload*>(payload);
        if (p.task == nullptr) return;
        p.task->SetVisible(p.show);
        p.task->AddPendingTime(p.time);
      },
      BgFramePayload{GetTask(), 1, first ? 0.0f : time_step_});
}

void CatchSpotHolder::Request(float min_radius, float max_radius, float initial_speed, float shrink_speed) {
  min_radius_ = min_radius;
  max_radius_ = max_radius;
  initial_speed_ = initial_speed;
  shrink_speed_ = shrink_speed;
  spot_state_ = kNotSet;
  grow_time_ = 0.0f;
  radius_ = 0.0f;
  state_ = kRequested;
}

void CatchSpotHolder::SetTexture(Kt2ResourceFile* picture) {
  state_ = kStartRequested;
  spot_state_ = kClosed;
  Post(
      [](void* payload) {
        const auto& p = *static_cast<const PicturePayload<CatchGameSpotTask>*>(payload);
        if (p.task != nullptr) p.task->SetResource(p.picture);
      },
      PicturePayload<CatchGameSpotTask>{GetTask(), picture});
}

void CatchSpotHolder::Open() {
  spot_state_ = kOpening;
  grow_time_ = 0.0f;
  radius_ = min_radius_;
}

void CatchSpotHolder::Update(float) {
  constexpr float kStep = 1.0f / 60.0f;
  if (spot_state_ == kOpening) {
    grow_time_ += kStep;
    const float span = max_radius_ - min_radius_;
    const float denominator = grow_time_ * initial_speed_ + span;
    // Equal radii at speed 0 leave nothing to grow: the spot stands at the maximum.
    radius_ = denominator > 0.0f ? max_radius_ - span * span / denominator : max_radius_;
  } else if (spot_state_ == kClosing) {
    radius_ -= shrink_speed_ * kStep;
    if (radius_ < 0.0f) {
      radius_ = 0.0f;
      spot_state_ = kClosed;
    }
  }
}

void CatchSpotHolder::_PostFrame(bool) {
  Post(
      [](void* payload) {
        const PlacePayload& p = *static_cast<const PlacePayload*>(payload);
        auto* task = static_cast<CatchGameSpotTask*>(p.task);
        if (task == nullptr) return;
        task->SetVisible(p.visible);
        task->SetRadius(p.value);
      },
      PlacePayload{GetTask(), IsShown() ? 1u : 0u, radius_});
}

void CatchWaveHolder::Request() {
  state_ = kRequested;
  wave_state_ = kStopped;
  interval_ = 99999.0f;
  interval_timer_ = 0.0f;
  sweep_time_ = 0.0f;
  position_ = 0.0f;
}

void CatchWaveHolder::SetTexture(Kt2ResourceFile* picture) {
  state_ = kStartRequested;
  Post(
      [](void* payload) {
        const auto& p = *static_cast<const PicturePayload<CatchGameWaveTask>*>(payload);
        if (p.task != nullptr) p.task->SetResource(p.picture);
      },
      PicturePayload<CatchGameWaveTask>{GetTask(), picture});
}

void CatchWaveHolder::_BeginSweep(CatchKitHost& host) {
  wave_state_ = kSweeping;
  host.PostSe(kCue);
  sweep_time_ = 0.0f;
  position_ = kStartPosition;
}

void CatchWaveHolder::Start(CatchKitHost& host, float interval) {
  interval_ = interval;
  interval_timer_ = 0.0f;
  _BeginSweep(host);
}

void CatchWaveHolder::Update(CatchKitHost& host, float time_step) {
  if (wave_state_ == kWaiting) {
    interval_timer_ += time_step;
    if (interval_timer_ >= interval_) {
      interval_timer_ -= interval_;  // the excess carries into the next interval
      _BeginSweep(host);
    }
  } else if (wave_state_ == kSweeping) {
    sweep_time_ += time_step;
    interval_timer_ += time_step;
    position_ = sweep_time_ * kSpeed + kStartPosition;
    if (position_ >= -kStartPosition) wave_state_ = kWaiting;
  }
}

void CatchWaveHolder::_PostFrame(bool) {
  Post(
      [](void* payload) {
        const PlacePayload& p = *static_cast<const PlacePayload*>(payload);
        auto* task = static_cast<CatchGameWaveTask*>(p.task);
        if (task == nullptr) return;
        task->SetVisible(p.visible);
        task->SetPosition(p.value);
      },
      PlacePayload{GetTask(), wave_state_ == kSweeping ? 1u : 0u, position_});
}
