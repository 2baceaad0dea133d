#include "model/kt2_model_animation.h"

#include <cmath>
#include <cstring>
#include <new>

#include "kernel/log.h"
#include "kernel/matrix_functions.h"
#include "kernel/string_hash.h"
#include "resource/model_data.h"

namespace {

constexpr float kSnap = 0.001f;
const KtMatrix kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

void NeutralPose(AnimationPoseEntry* entry) {
  entry->translation = KtVector{0, 0, 0, 1};
  entry->rotation = KtQuaternion{0, 0, 0, 1};
  entry->scale = KtVector{1, 1, 1, 0};
}

template <typename T>
T* Zeroed(size_t count) {
  return count != 0 ? new (std::nothrow) T[count]() : nullptr;
}

}  // namespace

float GainCurve(float a, float t) {
  // ln(1 - a) has no value from a = 1 on: the limit is a step.
  if (a >= 1.0f) return t < 0.5f ? 0.0f : 1.0f;
  const float e = std::log(1.0f - a) / -0.693147f;
  if (t < 0.5f) return 0.5f * std::pow(2.0f * t, e);
  return 1.0f - 0.5f * std::pow(2.0f - 2.0f * t, e);
}

Kt2ModelAnimation::Kt2ModelAnimation(int32_t track_count, int32_t node_capacity, int32_t value_capacity,
                                     int32_t extra_groups)
    : track_count_(track_count > 0 ? track_count : 1),
      node_capacity_(node_capacity > 0 && node_capacity < 0xFFFF ? node_capacity : 256),
      value_capacity_(value_capacity > 0 && value_capacity < 0xFFFF ? value_capacity : 64),
      group_count_(kBaseValueGroups + (extra_groups > 0 ? extra_groups : 0)),
      node_keys_(uint32_t(node_capacity_)),
      value_keys_(uint32_t(value_capacity_)),
      job_(kMaxActiveTracks, node_capacity_, value_capacity_) {
  tracks_ = new (std::nothrow) Track[size_t(track_count_)];
  if (tracks_ == nullptr) track_count_ = 0;  // no track exists then: every track lookup is refused
  for (auto& list : kind_nodes_) list = Zeroed<Entry>(size_t(node_capacity_));
  group_values_ = Zeroed<Entry*>(size_t(group_count_));
  group_counts_ = Zeroed<uint16_t>(size_t(group_count_));
  for (int32_t g = 0; g < group_count_ && group_values_ != nullptr; ++g) {
    group_values_[g] = Zeroed<Entry>(size_t(value_capacity_));
  }
  poses_ = Zeroed<AnimationPoseEntry>(size_t(node_capacity_));
  matrices_ = Zeroed<KtMatrix>(size_t(node_capacity_));
  values_ = Zeroed<float>(size_t(value_capacity_));
  node_bits_ = Zeroed<uint8_t>(size_t(node_capacity_ + 7) / 8);
  value_bits_ = Zeroed<uint8_t>(size_t(value_capacity_ + 7) / 8);
  snapshot_poses_ = Zeroed<AnimationPoseEntry>(size_t(node_capacity_));
  snapshot_values_ = Zeroed<float>(size_t(value_capacity_));
  snapshot_value_bits_ = Zeroed<uint8_t>(size_t(value_capacity_ + 7) / 8);
  node_fade_mask_ = Zeroed<uint8_t>(size_t(node_capacity_ + 7) / 8);
  value_fade_mask_ = Zeroed<uint8_t>(size_t(value_capacity_ + 7) / 8);
  bool complete = tracks_ != nullptr && group_values_ != nullptr && group_counts_ != nullptr && poses_ != nullptr &&
                  matrices_ != nullptr && values_ != nullptr && node_bits_ != nullptr && value_bits_ != nullptr &&
                  snapshot_poses_ != nullptr && snapshot_values_ != nullptr && snapshot_value_bits_ != nullptr &&
                  node_fade_mask_ != nullptr && value_fade_mask_ != nullptr;
  for (auto* list : kind_nodes_) complete = complete && list != nullptr;
  for (int32_t g = 0; g < group_count_ && group_values_ != nullptr; ++g) complete = complete && group_values_[g];
  if (!complete) {
    // Nothing is ever registered then: every node reads as the identity.
    KtLog(KtLogLevel::kError, "model: no memory for an animation of %d nodes", node_capacity_);
    node_capacity_ = value_capacity_ = 0;
  }
  for (int32_t t = 0; t < track_count_ && tracks_ != nullptr; ++t) {
    tracks_[t].node_map = Zeroed<uint16_t>(size_t(node_capacity_));
    tracks_[t].value_map = Zeroed<uint16_t>(size_t(value_capacity_));
  }
  Reset();
}

Kt2ModelAnimation::~Kt2ModelAnimation() {
  Wait();
  for (int32_t t = 0; t < track_count_ && tracks_ != nullptr; ++t) {
    _FreeTrack(&tracks_[t]);
    delete[] tracks_[t].node_map;
    delete[] tracks_[t].value_map;
  }
  delete[] tracks_;
  for (auto* list : kind_nodes_) delete[] list;
  for (int32_t g = 0; g < group_count_ && group_values_ != nullptr; ++g) delete[] group_values_[g];
  delete[] group_values_;
  delete[] group_counts_;
  delete[] poses_;
  delete[] matrices_;
  delete[] values_;
  delete[] node_bits_;
  delete[] value_bits_;
  delete[] snapshot_poses_;
  delete[] snapshot_values_;
  delete[] snapshot_value_bits_;
  delete[] node_fade_mask_;
  delete[] value_fade_mask_;
}

void Kt2ModelAnimation::_FreeTrack(Track* track) {
  delete[] track->hints;
  delete[] track->pose;
  delete[] track->values;
  delete[] track->rotation_cache;
  track->hints = nullptr;
  track->pose = nullptr;
  track->values = nullptr;
  track->rotation_cache = nullptr;
}

void Kt2ModelAnimation::Reset() {
  Wait();
  curve_ = 0.75f;
  fade_step_ = 1.0f / 60.0f;
  fade_remaining_ = 0.0f;
  node_count_ = value_count_ = 0;
  node_keys_.Clear();
  value_keys_.Clear();
  for (auto& count : kind_counts_) count = 0;
  for (int32_t g = 0; g < group_count_ && group_counts_ != nullptr; ++g) group_counts_[g] = 0;
  for (int32_t t = 0; t < track_count_ && tracks_ != nullptr; ++t) {
    Track& track = tracks_[t];
    _FreeTrack(&track);
    uint16_t* node_map = track.node_map;
    uint16_t* value_map = track.value_map;
    track = Track{};
    track.node_map = node_map;
    track.value_map = value_map;
    track.weight = t == 0 ? 1.0f : 0.0f;
    for (int32_t i = 0; i < node_capacity_ && node_map != nullptr; ++i) node_map[i] = kAnimationNoTrack;
    for (int32_t i = 0; i < value_capacity_ && value_map != nullptr; ++i) value_map[i] = kAnimationNoTrack;
  }
  for (int32_t i = 0; i < node_capacity_; ++i) {
    NeutralPose(&poses_[i]);
    matrices_[i] = kIdentity;
  }
  const size_t node_bytes = size_t(node_capacity_ + 7) / 8, value_bytes = size_t(value_capacity_ + 7) / 8;
  if (node_capacity_ != 0) {
    std::memset(node_bits_, 0, node_bytes);
    std::memset(snapshot_poses_, 0, sizeof(AnimationPoseEntry) * size_t(node_capacity_));
    std::memset(node_fade_mask_, 0xFF, node_bytes);
  }
  if (value_capacity_ != 0) {
    std::memset(values_, 0, sizeof(float) * size_t(value_capacity_));
    std::memset(value_bits_, 0, value_bytes);
    std::memset(snapshot_values_, 0, sizeof(float) * size_t(value_capacity_));
    std::memset(snapshot_value_bits_, 0, value_bytes);
    std::memset(value_fade_mask_, 0xFF, value_bytes);
  }
  job_.Clear();
}

uint32_t Kt2ModelAnimation::_RegisterNode(uint32_t name_hash, uint32_t key, int32_t kind) {
  uint16_t index = 0;
  if (node_keys_.Find(key, &index)) return index;
  if (node_count_ >= uint32_t(node_capacity_)) return kNoNode;
  if (node_keys_.Insert(key, uint16_t(node_count_), false) < 0) return kNoNode;
  kind_nodes_[kind][kind_counts_[kind]++] = Entry{uint16_t(node_count_), name_hash};
  return node_count_++;
}

uint32_t Kt2ModelAnimation::_RegisterValue(uint32_t name_hash, uint32_t key, int32_t group) {
  uint16_t index = 0;
  if (value_keys_.Find(key, &index)) return index;
  if (value_count_ >= uint32_t(value_capacity_) || group < 0 || group >= group_count_) return kNoNode;
  if (value_keys_.Insert(key, uint16_t(value_count_), false) < 0) return kNoNode;
  group_values_[group][group_counts_[group]++] = Entry{uint16_t(value_count_), name_hash};
  return value_count_++;
}

bool Kt2ModelAnimation::SetData(int32_t track_index, const Kt2ModelAnimationData* data, int32_t rewind) {
  Track* track = GetTrack(track_index);
  if (track == nullptr) return false;
  Wait();
  track->motion = data;
  if (rewind != 0) {
    track->time = 0.0f;
    track->previous_time = -10000.0f;
    track->status = kStatusNone;
  }
  _FreeTrack(track);
  for (int32_t i = 0; i < node_capacity_; ++i) track->node_map[i] = kAnimationNoTrack;
  for (int32_t i = 0; i < value_capacity_; ++i) track->value_map[i] = kAnimationNoTrack;
  if (data == nullptr) return true;
  const uint32_t tracks = data->GetTrackCount(), events = data->GetEventCount();
  track->hints = Zeroed<int32_t>(size_t(tracks) * 3 + events);
  track->pose = Zeroed<AnimationPoseEntry>(tracks);
  track->values = Zeroed<float>(events);
  track->rotation_cache = Zeroed<AnimationRotationCache>(tracks);
  if ((tracks + events != 0 && track->hints == nullptr) || (tracks != 0 && track->pose == nullptr) ||
      (events != 0 && track->values == nullptr) || (tracks != 0 && track->rotation_cache == nullptr)) {
    _FreeTrack(track);
    track->motion = nullptr;
    KtLog(KtLogLevel::kError, "model: no memory to play motion \"%s\"", data->GetName());
    return false;
  }
  const AnimationTrack* all = data->GetAllTracks();
  uint32_t refused = 0;
  for (int32_t kind = 0; kind < Kt2ModelAnimationData::kKindCount; ++kind) {
    const AnimationTrack* list = data->GetTracks(kind);
    for (uint32_t i = 0; i < data->GetTrackCount(kind); ++i) {
      // The node map holds 16-bit track numbers, 0xFFFF meaning none: a
      // motion's four kinds may hold more tracks than that between them.
      if (size_t(&list[i] - all) >= kAnimationNoTrack) {
        ++refused;
        continue;
      }
      const uint32_t node = _RegisterNode(list[i].name_hash, list[i].key, kind);
      if (node == kNoNode) {
        ++refused;
        continue;
      }
      track->node_map[node] = uint16_t(&list[i] - all);
    }
  }
  const AnimationEvent* list = data->GetEvents();
  for (uint32_t i = 0; i < events; ++i) {
    const uint32_t value = _RegisterValue(list[i].name_hash, list[i].key, list[i].kind);
    if (value == kNoNode) {
      ++refused;
      continue;
    }
    track->value_map[value] = uint16_t(i);
  }
  if (refused != 0) {
    KtLog(KtLogLevel::kWarning, "model: motion \"%s\": %u tracks past the animation's %d nodes and %d values left out",
          data->GetName(), refused, node_capacity_, value_capacity_);
  }
  return true;
}

void Kt2ModelAnimation::AdvanceTrack(int32_t index) {
  Track* track = GetTrack(index);
  if (track == nullptr || track->motion == nullptr) return;
  track->previous_time = track->time;
  track->status = kStatusNone;
  if (track->play_mode == kHold || !track->playing) return;
  float& time = track->time;
  const float speed = track->time_step;
  time += speed;
  const float whole = std::floor(time + 0.5f);
  if (std::fabs(time - whole) < kSnap) time = whole;
  const float d = track->motion->GetDuration();
  if (track->play_mode == kOnce) {
    if (time >= d - kSnap && speed > 0.0f) {
      time = d;
      track->status = kStatusEnd;
    } else if (time <= kSnap && speed < 0.0f) {
      time = 0.0f;
      track->status = kStatusEnd;
    }
  } else if (track->play_mode == kLoop) {
    if (time >= d - kSnap && speed > 0.0f) {
      ++track->loops;
      track->status = kStatusWrapped;
      time = 0.0f;
    } else if (time <= kSnap && speed < 0.0f) {
      ++track->loops;
      track->status = kStatusWrapped;
      time = d;
    }
  } else if (track->play_mode == kLoopAfterEnd) {
    time = time < 0.0f ? 0.0f : (time > d ? d : time);
    if (time == d && track->previous_time == d && speed > 0.0f) {
      ++track->loops;
      track->status = kStatusWrapped;
      time = 0.0f;
    } else if (time == 0.0f && track->previous_time == 0.0f && speed < 0.0f) {
      ++track->loops;
      track->status = kStatusWrapped;
      time = d;
    }
  }
}

void Kt2ModelAnimation::Update() {
  if (fade_remaining_ > 0.0f) {
    fade_remaining_ -= fade_step_;
    if (fade_remaining_ < 0.0f) fade_remaining_ = 0.0f;
  }
  for (int32_t t = 0; t < track_count_; ++t) AdvanceTrack(t);
}

void Kt2ModelAnimation::Start(int32_t layer, const Kt2ModelAnimationData* motion, int32_t play_mode) {
  Track* track = GetLayer(layer);
  if (track == nullptr || layer >= kLayerCount) return;
  SetData(layer, motion, 1);
  track->time = 0.0f;
  track->play_mode = play_mode;
  track->playing = true;
}

void Kt2ModelAnimation::Stop(int32_t layer) {
  if (Track* track = GetLayer(layer); track != nullptr && layer < kLayerCount) track->playing = false;
}

void Kt2ModelAnimation::StartCrossFade(float step) {
  Wait();
  fade_step_ = step;
  fade_remaining_ = 1.0f - step;
  if (node_capacity_ != 0) std::memcpy(snapshot_poses_, poses_, sizeof(AnimationPoseEntry) * node_count_);
  if (value_capacity_ != 0) std::memcpy(snapshot_values_, values_, sizeof(float) * value_count_);
}

void Kt2ModelAnimation::Calc() {
  Wait();
  job_.Clear();
  for (int32_t t = 0; t < track_count_ && job_.layer_count() < kMaxActiveTracks; ++t) {
    Track& track = tracks_[t];
    if (track.motion == nullptr || track.weight <= 0.001f) continue;
    const Kt2ModelAnimationData* data = track.motion;
    const int32_t count = int32_t(data->GetTrackCount());
    AnimationLayer layer{};
    layer.bone_tracks = data->GetAllTracks();
    layer.float_tracks = data->GetFloatTracks();
    layer.bone_track_count = count;
    layer.float_track_count = int32_t(data->GetEventCount());
    layer.time = track.time;
    layer.weight = track.weight;
    layer.bone_remap = track.node_map;
    layer.float_remap = track.value_map;
    layer.translation_hints = track.hints;
    layer.rotation_hints = track.hints != nullptr ? track.hints + count : nullptr;
    layer.scale_hints = track.hints != nullptr ? track.hints + 2 * count : nullptr;
    layer.float_hints = track.hints != nullptr ? track.hints + 3 * count : nullptr;
    layer.pose = track.pose;
    layer.floats = track.values;
    layer.rotation_cache = track.rotation_cache;
    job_.AddLayer(layer);
  }
  if (job_.layer_count() == 0) {
    for (uint32_t i = 0; i < node_count_; ++i) matrices_[i] = kIdentity;
    if (node_capacity_ != 0) std::memset(node_bits_, 0, size_t(node_capacity_ + 7) / 8);
    if (value_capacity_ != 0) std::memset(value_bits_, 0, size_t(value_capacity_ + 7) / 8);
    return;
  }
  job_.SetOutputs(int32_t(node_count_), int32_t(value_count_), poses_, matrices_, values_, node_bits_, value_bits_);
  const float w = fade_remaining_ > 0.0f ? GainCurve(curve_, fade_remaining_) : 0.0f;
  job_.SetPreviousPose(snapshot_poses_, snapshot_values_, snapshot_value_bits_, w, node_fade_mask_,
                       value_fade_mask_);
  job_.Start(0);
  pushed_ = true;
}

void Kt2ModelAnimation::Wait() {
  if (!pushed_) return;
  KtJobWait(&job_, 1);
  pushed_ = false;
}

uint32_t Kt2ModelAnimation::FindNode(uint32_t key, int32_t* found) const {
  uint16_t index = 0;
  const bool ok = node_keys_.Find(key, &index);
  if (found != nullptr) *found = ok ? 1 : 0;
  return ok ? index : kNoNode;
}

uint32_t Kt2ModelAnimation::FindNodeByName(const char* name, int32_t kind, int32_t* found) const {
  return FindNode(Kt2ModelAnimationData::MakeTrackKey(name, uint32_t(kind)), found);
}

const KtMatrix* Kt2ModelAnimation::GetNodeMatrix(uint32_t index) const {
  return index < node_count_ ? &matrices_[index] : &kIdentity;
}

bool Kt2ModelAnimation::IsNodeAnimated(uint32_t index) const {
  return index < node_count_ && ((node_bits_[index / 8] >> (index % 8)) & 1) != 0;
}

uint32_t Kt2ModelAnimation::GetKindNodeCount(int32_t kind) const {
  return kind >= 0 && kind < 4 ? kind_counts_[kind] : 0;
}

uint32_t Kt2ModelAnimation::GetKindNodeHash(int32_t kind, uint32_t i) const {
  return i < GetKindNodeCount(kind) ? kind_nodes_[kind][i].name_hash : 0;
}

const KtMatrix* Kt2ModelAnimation::GetKindNodeMatrix(int32_t kind, uint32_t i) const {
  return i < GetKindNodeCount(kind) ? GetNodeMatrix(kind_nodes_[kind][i].index) : &kIdentity;
}

bool Kt2ModelAnimation::IsKindNodeAnimated(int32_t kind, uint32_t i) const {
  return i < GetKindNodeCount(kind) && IsNodeAnimated(kind_nodes_[kind][i].index);
}

uint32_t Kt2ModelAnimation::GetValueCount(int32_t group) const {
  return group >= 0 && group < group_count_ ? group_counts_[group] : 0;
}

uint32_t Kt2ModelAnimation::_ValueIndex(int32_t group, uint32_t i) const {
  return i < GetValueCount(group) ? group_values_[group][i].index : kNoNode;
}

uint32_t Kt2ModelAnimation::GetValueHash(int32_t group, uint32_t i) const {
  return i < GetValueCount(group) ? group_values_[group][i].name_hash : 0;
}

float Kt2ModelAnimation::GetValue(int32_t group, uint32_t i) const {
  const uint32_t index = _ValueIndex(group, i);
  return index < value_count_ ? values_[index] : 0.0f;
}

bool Kt2ModelAnimation::IsValueAnimated(int32_t group, uint32_t i) const {
  const uint32_t index = _ValueIndex(group, i);
  return index < value_count_ && ((value_bits_[index / 8] >> (index % 8)) & 1) != 0;
}
