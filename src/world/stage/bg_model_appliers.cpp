#include "world/stage/bg_model_appliers.h"

#include <cmath>
#include <cstring>

#include "graphics/draw_entries.h"
#include "kernel/degree_math.h"
#include "kernel/log.h"
#include "model_components/bloom_ndr_manager.h"
#include "model_components/shadow_server.h"
#include "world/stage/bg_stage_model.h"
#include "world/stage/stage_settings.h"

namespace {
constexpr int32_t kShadowDrawSwitch = 0;
constexpr int32_t kWaterDrawSwitch = 3;
// Words of the water record in stage units: height, width, depth; and the
// x of the glint's direction.
constexpr int32_t kWaterLengthWords[] = {1, 4, 5};
constexpr int32_t kWaterGlintX = 12;
}  // namespace

uint32_t PackStageColour(const float (&colour)[4]) {
  uint32_t packed = 0;
  for (int32_t c = 0; c < 4; ++c) {
    float v = colour[c];
    v = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;  // NaN fails the first test: 0
    packed |= uint32_t(v * 255.0f + 0.5f) << (8 * c);
  }
  return packed;
}

void BgModelShadow::Apply(const StageSettings* settings) {
  const StageShadow* shadow = settings != nullptr ? settings->GetShadows().FindById(0) : nullptr;
  enabled = shadow != nullptr ? 1 : 0;
  if (shadow != nullptr) {
    std::memcpy(colour, shadow->colour, sizeof(colour));
    yaw = shadow->yaw;
    pitch = shadow->pitch;
    range_near = shadow->range_near;
    range_far = shadow->range_far;
    std::memcpy(shadow_map0, shadow->shadow_map0, sizeof(shadow_map0));
    std::memcpy(shadow_map1, shadow->shadow_map1, sizeof(shadow_map1));
  }
  KtSetDrawSwitch(kShadowDrawSwitch, enabled);
  Update();
}

void BgModelShadow::Off() {
  enabled = 0;
  Update();
}

void BgModelShadow::Update() {
  Op::ShadowServer* server = Op::ShadowServer::GetInstance();
  if (server == nullptr) return;
  server->SetDrawEnabled(enabled);
  if (enabled == 0) return;
  Op::ShadowServerSettings settings;
  server->GetSettings(&settings);
  settings.shadow_color = PackStageColour(colour);
  server->SetSettings(settings);

  // A table's turn of any size, or no number at all, comes to a direction.
  float y = std::isfinite(yaw) ? std::fmod(yaw, 360.0f) : 0.0f;
  if (y < 0.0f) y += 360.0f;
  float p = std::isfinite(pitch) ? std::fmod(pitch, 178.0f) : 0.0f;
  if (p >= 89.0f) p -= 178.0f;
  if (p < -89.0f) p += 178.0f;
  const float d = 1.0f - std::fabs(SinDeg(p));
  server->SetLightDirection(KtVector{d * SinDeg(y), d * CosDeg(y), SinDeg(p), 0.0f});
  server->SetNearFar(range_near, range_far);

  const int32_t maps = server->IsSingleMapMode() != 0 ? 1 : server->GetCascadeCount();
  for (int32_t m = 0; m < maps && m < 2; ++m) {
    Op::ShadowMap* map = server->GetCascade(m);
    if (map == nullptr) continue;
    const float* v = m == 0 ? shadow_map0 : shadow_map1;
    Op::ShadowCascadeSettings params;
    map->GetSettings(&params);
    params.split_start = v[0];
    params.split_end = v[1];
    params.bounds_min = KtVector{v[2], v[3], v[4], 1.0f};
    params.bounds_max = KtVector{v[5], v[6], v[7], 1.0f};
    map->SetSettings(params);
  }
}

void BgModelTouchFilter::Apply(const StageSettings* settings) {
  const StageTouchFilterRecord* record = settings != nullptr ? settings->GetTouchFilter() : nullptr;
  enabled = record != nullptr ? record->enabled : 0;
}

bool StageWaterToSeaParams(const StageWaterRecord& record, MapSeaParams* out) {
  static_assert(sizeof(MapSeaParams) == sizeof(record.params), "the sea takes the record's words in order");
  float words[kStageWaterWords];
  for (int32_t i = 0; i < kStageWaterWords; ++i) {
    if (!std::isfinite(record.params[i])) return false;
    words[i] = record.params[i];
  }
  for (int32_t i : kWaterLengthWords) words[i] = StageToWorldLength(words[i]);
  words[kWaterGlintX] = -words[kWaterGlintX];
  std::memcpy(out, words, sizeof(words));
  return true;
}

void BgModelWater::Apply(const StageSettings* settings, BgStageModel* sea, uint64_t logic_frame) {
  const StageWaterRecord* record = settings != nullptr ? settings->GetWater() : nullptr;
  enabled = record != nullptr ? record->enabled : 0;
  water_plate = record != nullptr ? record->water_plate : 0;
  MapSeaParams params;
  if (enabled != 0 && !StageWaterToSeaParams(*record, &params)) {
    KtLog(KtLogLevel::kWarning, "stage: the water record holds a value that is not a number; no sea");
    enabled = 0;
  }
  if (sea != nullptr) sea->SetSea(enabled != 0 ? &params : nullptr, logic_frame);
  KtSetDrawSwitch(kWaterDrawSwitch, enabled);
}

void BgModelWater::Off(BgStageModel* sea) {
  enabled = 0;
  if (sea != nullptr) sea->SetSea(nullptr);
  KtSetDrawSwitch(kWaterDrawSwitch, 0);
}

void BgModelBloom::Apply(const StageSettings* settings, BloomNdrManager* bloom) {
  value = settings != nullptr ? settings->GetBloom() : 0;
  if (bloom != nullptr) bloom->SetModeNow(value);
}

void BgModelBloom::Off(BloomNdrManager* bloom) {
  value = 0;
  if (bloom != nullptr) bloom->SetModeNow(0);
}

void BgModelSandDust::Apply(const StageSettings* settings, BgModelFlashEffectSets* effects) {
  const StageSandRecord* sand = settings != nullptr ? settings->GetSand() : nullptr;
  value = sand != nullptr ? sand->present : 0;
  if (effects == nullptr) return;
  if (value != 0)
    effects->LoadSet(kSandDustSet);
  else
    effects->ReleaseSet(kSandDustSet);
}

void BgModelSandDust::Off(BgModelFlashEffectSets* effects) {
  value = 0;
  if (effects != nullptr) effects->ReleaseSet(kSandDustSet);
}
