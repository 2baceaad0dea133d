#include "world/stage/bg_model_light_task.h"

#include <cmath>
#include <new>

#include "kernel/degree_math.h"
#include "kernel/log.h"
#include "model/kt2_light.h"
#include "model_components/light_manager.h"
#include "model_components/light_record.h"
#include "shell/render_command_queue.h"
#include "world/stage/stage_settings.h"

namespace {

KtVector Colour(const float (&c)[4]) { return KtVector{c[0], c[1], c[2], c[3]}; }

// The manager's light of a kind, when it is that kind's engine light.
Kt2LightAmbient* AsAmbient(Kt2Light* light) {
  return light != nullptr && light->GetKind() == kKt2LightAmbient ? static_cast<Kt2LightAmbient*>(light) : nullptr;
}
Kt2LightDirectional* AsDirectional(Kt2Light* light) {
  return light != nullptr && light->GetKind() == kKt2LightDirectional ? static_cast<Kt2LightDirectional*>(light)
                                                                      : nullptr;
}

void SetAmbient(Kt2Light* light, const KtVector& colour, float intensity) {
  if (Kt2LightAmbient* ambient = AsAmbient(light)) {
    ambient->SetColor(colour);
    ambient->SetIntensity(intensity);
  }
}

// The direction's w stays the light's own.
void SetDirectional(Kt2Light* light, const KtVector& colour, const KtVector& direction, float intensity) {
  if (Kt2LightDirectional* directional = AsDirectional(light)) {
    const float w = directional->GetDirection().w;
    directional->SetDirection(KtVector{direction.x, direction.y, direction.z, w});
    directional->SetColor(colour);
    directional->SetIntensity(intensity);
  }
}

Op::Light::LightRecord DefaultRecord(int32_t kind, const KtVector& direction, int32_t use_direction) {
  Op::Light::LightRecord record{};
  record.color = KtVector{1.0f, 1.0f, 1.0f, 1.0f};
  record.euler = KtVector{0.0f, 0.0f, 0.0f, 0.0f};
  record.position = KtVector{0.0f, 0.0f, 0.0f, 1.0f};
  record.position2 = KtVector{0.0f, 0.0f, 0.0f, 1.0f};
  record.attenuation = KtVector{1.0f, 0.0f, 0.001f, 0.1f};
  record.direction = direction;
  record.kind = kind;
  record.intensity = 1.0f;
  record.cone_angle = 0.3926991f;
  record.dispersion = 0.0f;
  record.penumbra = 0.0f;
  record.range = 0.0f;
  record.cut_off = 1.0f;
  record.range_freeze = 0;
  record.euler_order = 0;
  record.use_direction = use_direction;
  record.priority = 0;
  record.animation = -1;
  return record;
}

// A table's number that is not one drives nothing strange into the lights.
float Finite(float v, float otherwise) { return std::isfinite(v) ? v : otherwise; }

}  // namespace

Op::Light::LightRecord BgModelLightTask::DefaultAmbientRecord() {
  return DefaultRecord(Op::Light::kLightAmbient, KtVector{0.0f, 0.0f, 1.0f, 0.0f}, 0);
}

Op::Light::LightRecord BgModelLightTask::DefaultDirectionalRecord() {
  return DefaultRecord(Op::Light::kLightDirectional, KtVector{0.5f, -0.2f, -0.7f, 0.0f}, 1);
}

KtVector BgModelLightTask::ParallelDirection(float yaw, float pitch) {
  float a = Finite(yaw, 0.0f);
  a = std::fmod(a, 360.0f);
  if (a < 0.0f) a += 360.0f;
  const float p = Finite(pitch, 0.0f);
  const float d = 1.0f - std::fabs(SinDeg(p));
  return KtVector{d * SinDeg(a), SinDeg(p), d * CosDeg(a), 0.0f};
}

BgModelLightTask::BgModelLightTask(KtTask* parent, Op::Light::Manager* lights, RenderCommandQueue& queue)
    : KtTask(parent, "BgModelLightTask"), lights_(lights), queue_(queue) {}

BgModelLightTask::~BgModelLightTask() { _Clear(); }

void BgModelLightTask::_Clear() {
  for (int32_t i = 0; i < kSlotCount; ++i) {
    if (ambient_[i] != nullptr && lights_ != nullptr && ambient_[i]->light_handle != 0)
      lights_->RemoveById(ambient_[i]->light_handle);
    delete ambient_[i];
    ambient_[i] = nullptr;
    if (parallel_[i] != nullptr && lights_ != nullptr && parallel_[i]->light_handle != 0)
      lights_->RemoveById(parallel_[i]->light_handle);
    delete parallel_[i];
    parallel_[i] = nullptr;
  }
  ambient_count_ = 0;
  parallel_count_ = 0;
}

void BgModelLightTask::Rebuild(const StageSettings* settings) {
  _Clear();
  const int32_t ambients = settings != nullptr ? settings->GetAmbientLights().Count() : 0;
  const int32_t parallels = settings != nullptr ? settings->GetParallelLights().Count() : 0;
  if (ambients > kSlotCount)
    KtLog(KtLogLevel::kWarning, "stage lights: %d ambient lights in the stage settings; the first %d are kept",
          ambients, kSlotCount);
  if (parallels > kSlotCount)
    KtLog(KtLogLevel::kWarning, "stage lights: %d parallel lights in the stage settings; the first %d are kept",
          parallels, kSlotCount);
  ambient_count_ = ambients < kSlotCount ? ambients : kSlotCount;
  parallel_count_ = parallels < kSlotCount ? parallels : kSlotCount;

  for (int32_t i = 0; i < ambient_count_; ++i) {
    BgModelAmbientLight* light = new (std::nothrow) BgModelAmbientLight();
    if (light == nullptr) continue;
    light->index = i;
    if (const StageAmbientLight* record = settings->GetAmbientLights().GetByIndex(i)) {
      light->id = record->id;
      for (int32_t c = 0; c < 4; ++c) light->colour[c] = Finite(record->colour[c], 1.0f);
      light->intensity = Finite(record->intensity, 1.0f);
      if (lights_ != nullptr) {
        const Op::Light::LightRecord base = DefaultAmbientRecord();
        light->light_handle = lights_->AddRecordCopy(&base, 0, nullptr, light->id);
      }
    }
    ambient_[i] = light;
  }
  for (int32_t i = 0; i < parallel_count_; ++i) {
    BgModelParallelLight* light = new (std::nothrow) BgModelParallelLight();
    if (light == nullptr) continue;
    light->index = i;
    if (const StageParallelLight* record = settings->GetParallelLights().GetByIndex(i)) {
      light->id = record->id;
      for (int32_t c = 0; c < 4; ++c) light->colour[c] = Finite(record->colour[c], 1.0f);
      light->yaw = record->yaw;
      light->pitch = record->pitch;
      light->intensity = Finite(record->intensity, 1.0f);
      if (lights_ != nullptr) {
        const Op::Light::LightRecord base = DefaultDirectionalRecord();
        light->light_handle = lights_->AddRecordCopy(&base, 0, nullptr, light->id);
      }
    }
    parallel_[i] = light;
  }
}

Kt2Light* BgModelLightTask::_GetLight(int32_t handle) const {
  return lights_ != nullptr && handle != 0 ? lights_->FindLightById(handle) : nullptr;
}

void BgModelLightTask::PrePhase1() {
  for (BgModelAmbientLight* light : ambient_) {
    if (light != nullptr) _UpdateAmbient(*light);
  }
  for (BgModelParallelLight* light : parallel_) {
    if (light != nullptr) _UpdateParallel(*light);
  }
}

void BgModelLightTask::_UpdateAmbient(BgModelAmbientLight& light) {
  const KtVector colour = Colour(light.colour);
  SetAmbient(_GetLight(light.light_handle), colour, light.intensity);
  Kt2Light* first = lights_ != nullptr ? lights_->FindLight(Op::Light::kLightAmbient, 0) : nullptr;
  const int32_t on = light.enabled != 0 && stage_visible_ != 0 ? 1 : 0;
  if (on != light.applied) {
    light.applied = on;
    if (on == 0) SetAmbient(first, KtVector{1.0f, 1.0f, 1.0f, 1.0f}, 1.0f);
  }
  if (light.applied != 0) SetAmbient(first, colour, light.intensity);
}

void BgModelLightTask::_UpdateParallel(BgModelParallelLight& light) {
  const KtVector direction = ParallelDirection(light.yaw, light.pitch);
  const KtVector colour = Colour(light.colour);
  SetDirectional(_GetLight(light.light_handle), colour, direction, light.intensity);
  Kt2Light* first = lights_ != nullptr ? lights_->FindLight(Op::Light::kLightDirectional, 0) : nullptr;
  const int32_t on = light.enabled != 0 && stage_visible_ != 0 ? 1 : 0;
  if (on != light.applied) {
    light.applied = on;
    if (on == 0)
      SetDirectional(first, KtVector{1.0f, 1.0f, 1.0f, 1.0f}, KtVector{0.0f, -0.2f, -0.7f, 0.0f}, 1.0f);
  }
  if (light.applied != 0) SetDirectional(first, colour, direction, light.intensity);
}

int32_t BgModelLightTask::GetActiveKey(int32_t kind) const {
  if (kind == kKindAmbient) return active_ambient_key_;
  if (kind == kKindParallel) return active_parallel_key_;
  return -1;
}

void BgModelLightTask::EnableKey(int32_t kind, int32_t key) { _Post(kEnable, kind, key); }
void BgModelLightTask::DisableKey(int32_t kind, int32_t key) { _Post(kDisable, kind, key); }
void BgModelLightTask::SuspendActiveLights() { _Post(kSuspend, 0, 0); }
void BgModelLightTask::RestoreActiveLights() { _Post(kRestore, 0, 0); }

void BgModelLightTask::_Post(int32_t op, int32_t kind, int32_t key) {
  const KeyPost post{this, op, kind, key};
  // On the window thread the queue runs it at once.
  if (!queue_.Post(&BgModelLightTask::_RunKeyPost, &post, sizeof(post)))
    KtLog(KtLogLevel::kWarning, "stage lights: a key change could not be posted");
}

void BgModelLightTask::_RunKeyPost(void* payload) {
  const KeyPost* post = static_cast<const KeyPost*>(payload);
  post->task->_ApplyKey(post->op, post->kind, post->key);
}

void BgModelLightTask::_ApplyKey(int32_t op, int32_t kind, int32_t key) {
  if (op == kSuspend || op == kRestore) {
    const int32_t enabled = op == kRestore ? 1 : 0;
    for (BgModelAmbientLight* light : ambient_) {
      if (light != nullptr && light->id == active_ambient_key_) light->enabled = enabled;
    }
    for (BgModelParallelLight* light : parallel_) {
      if (light != nullptr && light->id == active_parallel_key_) light->enabled = enabled;
    }
    return;
  }
  const int32_t enabled = op == kEnable ? 1 : 0;
  const int32_t active = op == kEnable ? key : -1;
  if (kind == kKindAmbient && ambient_count_ > 0) {
    active_ambient_key_ = active;
    for (BgModelAmbientLight* light : ambient_) {
      if (light != nullptr && light->id == key) light->enabled = enabled;
    }
  } else if (kind == kKindParallel && parallel_count_ > 0) {
    active_parallel_key_ = active;
    for (BgModelParallelLight* light : parallel_) {
      if (light != nullptr && light->id == key) light->enabled = enabled;
    }
  }
}
