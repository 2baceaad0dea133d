#include "model/kt2_model_animation_light.h"

#include <cmath>
#include <new>

#include "kernel/job_animation.h"
#include "kernel/matrix_functions.h"
#include "resource/model_data.h"

namespace {

// A key time this close to a whole frame is that frame.
constexpr float kSnap = 0.001f;

}  // namespace

Kt2ModelAnimationLight::Kt2ModelAnimationLight(const Kt2ModelAnimationData* data) : data_(data) {
  if (data_ == nullptr) return;
  uint32_t nodes = 0;
  for (int32_t k = 0; k < Kt2ModelAnimationData::kKindCount; ++k) nodes += data_->GetTrackCount(k);
  matrices_ = nodes != 0 ? new (std::nothrow) KtMatrix[nodes] : nullptr;
  node_count_ = matrices_ != nullptr ? nodes : 0;
  const uint32_t values = data_->GetEventCount();
  values_ = values != 0 ? new (std::nothrow) float[values]() : nullptr;
  value_count_ = values_ != nullptr ? values : 0;
  Reset();
}

Kt2ModelAnimationLight::~Kt2ModelAnimationLight() {
  delete[] matrices_;
  delete[] values_;
}

void Kt2ModelAnimationLight::Reset() {
  time_ = previous_time_ = 0.0f;
  status_ = kStatusNone;
  loops_ = 0;
  for (uint32_t i = 0; i < node_count_; ++i) MatrixIdentity(&matrices_[i]);
  for (uint32_t i = 0; i < value_count_; ++i) values_[i] = 0.0f;
}

void Kt2ModelAnimationLight::Update() {
  previous_time_ = time_;
  status_ = kStatusNone;
  if (data_ == nullptr || mode_ == kHold) return;
  time_ += speed_;
  const float whole = std::floor(time_ + 0.5f);
  if (std::fabs(time_ - whole) < kSnap) time_ = whole;
  const float d = data_->GetDuration();
  if (mode_ == kOnce) {
    if (time_ >= d - kSnap) {
      time_ = d;
      status_ = kStatusEnd;
    } else if (time_ <= kSnap) {
      time_ = 0.0f;
      status_ = kStatusEnd;
    }
  } else if (mode_ == kLoop) {
    if (time_ >= d - kSnap) {
      ++loops_;
      status_ = kStatusWrapped;
      time_ = 0.0f;
    } else if (time_ <= kSnap && speed_ < 0.0f) {
      ++loops_;
      status_ = kStatusWrapped;
      time_ = d;
    }
  } else if (mode_ == kLoopAfterEnd) {
    time_ = time_ < 0.0f ? 0.0f : (time_ > d ? d : time_);
    if (time_ == d && previous_time_ == d) {
      ++loops_;
      status_ = kStatusWrapped;
      time_ = 0.0f;
    } else if (time_ == 0.0f && previous_time_ == 0.0f) {
      ++loops_;
      status_ = kStatusWrapped;
      time_ = d;
    }
  }
}

void Kt2ModelAnimationLight::Calc() {
  if (data_ == nullptr) return;
  uint32_t at = 0;
  for (int32_t k = 0; k < Kt2ModelAnimationData::kKindCount && at < node_count_; ++k) {
    const AnimationTrack* tracks = data_->GetTracks(k);
    for (uint32_t i = 0; i < data_->GetTrackCount(k) && at < node_count_; ++i, ++at) {
      const AnimationTrack& track = tracks[i];
      AnimationPoseEntry pose;
      int32_t segment;
      float fraction;
      const AnimationTrack::Channel* c = track.channels;
      const uint32_t* n = track.key_counts;
      FindKeySegment(time_, c[0].times, int32_t(n[0]), nullptr, &segment, &fraction);
      SampleTranslationKey(&pose.translation, int32_t(n[0]),
                           n[0] != 0 ? static_cast<const float*>(c[0].values) + segment * 4 : nullptr, fraction);
      FindKeySegment(time_, c[1].times, int32_t(n[1]), nullptr, &segment, &fraction);
      SampleRotationKey(&pose.rotation, int32_t(n[1]),
                        n[1] != 0 ? static_cast<const uint64_t*>(c[1].values) + segment : nullptr, fraction);
      FindKeySegment(time_, c[2].times, int32_t(n[2]), nullptr, &segment, &fraction);
      SampleScaleKey(&pose.scale, int32_t(n[2]),
                     n[2] != 0 ? static_cast<const float*>(c[2].values) + segment * 4 : nullptr, fraction);
      PoseEntryToMatrix(&matrices_[at], &pose);
    }
  }
  const AnimationEvent* events = data_->GetEvents();
  for (uint32_t i = 0; i < value_count_; ++i) {
    const AnimationEvent& e = events[i];
    int32_t segment;
    float fraction;
    FindKeySegment(time_, e.times, int32_t(e.key_count), nullptr, &segment, &fraction);
    values_[i] = SampleFloatKey(int32_t(e.key_count), e.key_count != 0 ? e.values + segment : nullptr, fraction,
                                e.default_value);
  }
}

int32_t Kt2ModelAnimationLight::_KindOffset(int32_t kind) const {
  int32_t offset = 0;
  for (int32_t k = 0; k < kind; ++k) offset += int32_t(data_->GetTrackCount(k));
  return offset;
}

uint32_t Kt2ModelAnimationLight::FindNode(uint32_t key, int32_t* found) const {
  if (data_ != nullptr) {
    uint32_t at = 0;
    for (int32_t k = 0; k < Kt2ModelAnimationData::kKindCount; ++k) {
      for (uint32_t i = 0; i < data_->GetTrackCount(k); ++i, ++at) {
        if (data_->GetTracks(k)[i].key != key) continue;
        if (found != nullptr) *found = 1;
        return at;
      }
    }
  }
  if (found != nullptr) *found = 0;
  return 0xFFFF;
}

uint32_t Kt2ModelAnimationLight::GetKindNodeCount(int32_t kind) const {
  if (data_ == nullptr || kind < 0 || kind >= Kt2ModelAnimationData::kKindCount) return 0;
  return data_->GetTrackCount(kind);
}

uint32_t Kt2ModelAnimationLight::GetKindNodeHash(int32_t kind, uint32_t i) const {
  return i < GetKindNodeCount(kind) ? data_->GetTracks(kind)[i].name_hash : 0;
}

const char* Kt2ModelAnimationLight::GetKindNodeName(int32_t kind, uint32_t i) const {
  return i < GetKindNodeCount(kind) ? data_->GetTracks(kind)[i].name : nullptr;
}

const KtMatrix* Kt2ModelAnimationLight::GetKindNodeMatrix(int32_t kind, uint32_t i) const {
  if (i >= GetKindNodeCount(kind)) return nullptr;
  return GetNodeMatrix(uint32_t(_KindOffset(kind)) + i);
}

const char* Kt2ModelAnimationLight::GetValueName(uint32_t i) const {
  return i < value_count_ ? data_->GetEvents()[i].name : nullptr;
}

float Kt2ModelAnimationLight::GetValue(int32_t group, uint32_t i) const {
  uint32_t seen = 0;
  for (uint32_t k = 0; k < value_count_; ++k) {
    if (data_->GetEvents()[k].kind != group) continue;
    if (seen++ == i) return values_[k];
  }
  return 0.0f;
}
