#include "model_components/light_shader_constants.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "graphics/env.h"
#include "resource/shader_parameter_manager.h"

namespace Op {
namespace Light {

namespace {

// Registry indexes of the constant names, looked up once.
struct Indexes {
  int32_t ambient;
  int32_t directional_color[2], directional_direction[2], directional_intensity[2];
  int32_t point_color[4], point_position[4], point_attenuation[4], point_range[4];

  Indexes() {
    KtShaderParameterManager* names = KtShaderParameterManager::GetInstance();
    ambient = names->GetIndex("ambientLightColor");
    directional_color[0] = names->GetIndex("directionalLightColor");
    directional_color[1] = names->GetIndex("directionalLight1Color");
    directional_direction[0] = names->GetIndex("directionalLightDirection");
    directional_direction[1] = names->GetIndex("directionalLight1Direction");
    directional_intensity[0] = names->GetIndex("directionalLightIntensity");
    directional_intensity[1] = names->GetIndex("directionalLight1Intensity");
    static const char* const kPoint[4][4] = {
        {"pointLight0Color", "pointLight0Position", "pointLight0Attenuation", "pointLight0Range"},
        {"pointLight1Color", "pointLight1Position", "pointLight1Attenuation", "pointLight1Range"},
        {"pointLight2Color", "pointLight2Position", "pointLight2Attenuation", "pointLight2Range"},
        {"pointLight3Color", "pointLight3Position", "pointLight3Attenuation", "pointLight3Range"},
    };
    for (int32_t i = 0; i < 4; ++i) {
      point_color[i] = names->GetIndex(kPoint[i][0]);
      point_position[i] = names->GetIndex(kPoint[i][1]);
      point_attenuation[i] = names->GetIndex(kPoint[i][2]);
      point_range[i] = names->GetIndex(kPoint[i][3]);
    }
  }
};

const Indexes& GetIndexes() {
  static const Indexes indexes;
  return indexes;
}

void Float4(KtEnv* env, int32_t index, const KtVector& v) { env->SetShaderFloat4(index, v.x, v.y, v.z, v.w); }

}  // namespace

void SetAmbientLightConstant(KtEnv* env, const KtVector& color) {
  if (env != nullptr) Float4(env, GetIndexes().ambient, color);
}

void SetDirectionalLightConstants(KtEnv* env, int32_t slot, const DirectionalConstants& c) {
  if (env == nullptr || slot < 0 || slot > 1) return;
  const Indexes& i = GetIndexes();
  Float4(env, i.directional_color[slot], c.color);
  Float4(env, i.directional_direction[slot], c.direction);
  env->SetConstantFloat(i.directional_intensity[slot], c.intensity);
}

void SetPointLightConstants(KtEnv* env, int32_t slot, const PointConstants& c) {
  if (env == nullptr || slot < 0 || slot > 3) return;
  const Indexes& i = GetIndexes();
  Float4(env, i.point_color[slot], c.color);
  Float4(env, i.point_position[slot], c.position);
  Float4(env, i.point_attenuation[slot], c.attenuation);
  env->SetConstantFloat(i.point_range[slot], c.range);
}

namespace {

// The records a thread's last SetPointLightSlots left in its env's table and
// the values they hold. They stay those records while the env's state serial,
// its state and that state's table are the same, so values equal (as floats,
// the render state's own test) to the remembered ones would all be refused as
// unchanged.
struct PointSlotsMemo {
  const KtEnv* env = nullptr;
  uint64_t serial = 0;
  const KtRenderState* state = nullptr;
  const KtConstantRecord* const* table = nullptr;
  int32_t count = 0;
  const KtConstantRecord* records[4][4] = {};
  KtVector vectors[4][3] = {};  // colour, position, attenuation
  float range[4] = {};
};
thread_local PointSlotsMemo t_point_slots;

// Equal as floats, lane by lane: NaN never, 0 and -0 always.
bool SameVector(const KtVector& a, const KtVector& b) {
#if defined(__SSE2__)
  return _mm_movemask_ps(_mm_cmpeq_ps(_mm_load_ps(&a.x), _mm_load_ps(&b.x))) == 0xF;
#else
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
#endif
}

bool MemoHolds(const PointSlotsMemo& memo, const KtEnv* env, const KtRenderState* state, const PointConstants* slots,
               int32_t count) {
  if (memo.env != env || memo.serial != env->state_serial() || memo.state != state ||
      memo.table != state->constants || memo.count != count)
    return false;
  const Indexes& ix = GetIndexes();
  const KtConstantRecord* const* table = state->constants;
  for (int32_t s = 0; s < count; ++s) {
    if (table[ix.point_color[s]] != memo.records[s][0] || table[ix.point_position[s]] != memo.records[s][1] ||
        table[ix.point_attenuation[s]] != memo.records[s][2] || table[ix.point_range[s]] != memo.records[s][3])
      return false;
    const PointConstants& c = slots[s];
    if (!SameVector(c.color, memo.vectors[s][0]) || !SameVector(c.position, memo.vectors[s][1]) ||
        !SameVector(c.attenuation, memo.vectors[s][2]) || !(c.range == memo.range[s]))
      return false;
  }
  return true;
}

// What the table holds now, when every entry is a record of the shape the
// setters compare against (a write refused for want of memory leaves another).
void Remember(PointSlotsMemo* memo, const KtEnv* env, const KtRenderState* state, int32_t count) {
  memo->env = nullptr;
  const KtConstantRecord* const* table = state->constants;
  if (table == nullptr) return;
  const Indexes& ix = GetIndexes();
  for (int32_t s = 0; s < count; ++s) {
    const int32_t indexes[4] = {ix.point_color[s], ix.point_position[s], ix.point_attenuation[s], ix.point_range[s]};
    for (int32_t k = 0; k < 4; ++k) {
      if (indexes[k] <= 0 || indexes[k] >= kKtConstantTableSize) return;
      const KtConstantRecord* record = table[indexes[k]];
      const bool float4 = k < 3;
      if (record == nullptr || record->values == nullptr || record->type != (float4 ? 3u : 9u) ||
          record->columns != (float4 ? 4 : 1) || record->rows != 1)
        return;
      memo->records[s][k] = record;
      const float* v = record->values;
      if (float4) {
        memo->vectors[s][k] = KtVector{v[0], v[1], v[2], v[3]};
      } else {
        memo->range[s] = v[0];
      }
    }
  }
  memo->serial = env->state_serial();
  memo->state = state;
  memo->table = table;
  memo->count = count;
  memo->env = env;
}

}  // namespace

void SetPointLightSlots(KtEnv* env, const PointConstants* slots, int32_t count) {
  if (env == nullptr || slots == nullptr || count <= 0) return;
  if (count > 4) count = 4;
  const KtRenderState* state = env->current_state();
  if (state == nullptr || state->constants == nullptr) return;
  PointSlotsMemo& memo = t_point_slots;
  if (MemoHolds(memo, env, state, slots, count)) return;
  for (int32_t s = 0; s < count; ++s) SetPointLightConstants(env, s, slots[s]);
  Remember(&memo, env, state, count);
}

void ClearPointLight(KtEnv* env, int32_t slot) { SetPointLightConstants(env, slot, PointConstants{}); }

void SetViewLightConstants(KtEnv* env, const LightConstants& constants) {
  SetAmbientLightConstant(env, constants.ambient);
  SetDirectionalLightConstants(env, 0, constants.directional[0]);
  SetDirectionalLightConstants(env, 1, constants.directional[1]);
}

}  // namespace Light
}  // namespace Op
