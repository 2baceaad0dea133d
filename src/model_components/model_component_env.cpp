#include "model_components/model_component_env.h"

#include "graphics/env.h"
#include "graphics/render_state.h"
#include "resource/shader_parameter_manager.h"

namespace Op {

int32_t ConstantId(const char* name) {
  KtShaderParameterManager* registry = KtShaderParameterManager::GetInstance();
  return registry != nullptr ? registry->GetIndex(name) : 0;
}

void SetConstantFloat4(KtEnv* env, int32_t id, const float value[4]) {
  if (env != nullptr && id > 0) env->SetShaderFloat4(id, value[0], value[1], value[2], value[3]);
}

void SetConstantFloat(KtEnv* env, int32_t id, float value) {
  if (env != nullptr && id > 0) env->SetConstantFloat(id, value);
}

void SetConstantMatrix(KtEnv* env, int32_t id, const KtMatrix& value) {
  if (env != nullptr && id > 0 && env->current_state() != nullptr) env->current_state()->SetConstantMatrix(id, value);
}

void SetConstantFloat4(KtEnv* env, const char* name, const float value[4]) {
  SetConstantFloat4(env, ConstantId(name), value);
}

void SetConstantFloat(KtEnv* env, const char* name, float value) { SetConstantFloat(env, ConstantId(name), value); }

void SetConstantMatrix(KtEnv* env, const char* name, const KtMatrix& value) {
  SetConstantMatrix(env, ConstantId(name), value);
}

void SetConstantColor(KtEnv* env, const char* name, uint32_t rgba) {
  const float v[4] = {float(rgba & 0xFF) / 255.0f, float((rgba >> 8) & 0xFF) / 255.0f,
                      float((rgba >> 16) & 0xFF) / 255.0f, float(rgba >> 24) / 255.0f};
  SetConstantFloat4(env, name, v);
}

namespace {

// Byte 14: fail (low nibble) and depth-fail (high); byte 15: pass (low), compare (high).
void SetFixedByte(KtEnv* env, int32_t index, uint8_t value, uint8_t mask) {
  KtRenderState* state = env != nullptr ? env->current_state() : nullptr;
  if (state == nullptr) return;
  const KtRenderPipeline* pipeline = state->pipeline;
  if (pipeline != nullptr && pipeline->fixed != nullptr && (pipeline->fixed->bytes[index] & mask) == (value & mask)) return;
  KtFixedState* fixed = state->GetWritableFixedState();
  if (fixed != nullptr) fixed->bytes[index] = uint8_t((fixed->bytes[index] & ~mask) | (value & mask));
}

}  // namespace

void SetStencilOp(KtEnv* env, int32_t fail, int32_t depth_fail, int32_t pass) {
  SetFixedByte(env, 14, uint8_t((fail & 0xF) | ((depth_fail & 0xF) << 4)), 0xFF);
  SetFixedByte(env, 15, uint8_t(pass & 0xF), 0x0F);
}

void SetStencilReadMask(KtEnv* env, uint8_t mask) { SetFixedByte(env, 19, mask, 0xFF); }
void SetStencilWriteMask(KtEnv* env, uint8_t mask) { SetFixedByte(env, 18, mask, 0xFF); }

KtPassNode* CreateChildNode(KtEnv* env, const char* name) {
  KtRenderState* state = env != nullptr ? env->current_state() : nullptr;
  if (state == nullptr) return nullptr;
  KtPassNode* node = env->CreateNode(state->pass_node, name);
  if (node != nullptr) env->SetPassNode(node);
  return node;
}

}  // namespace Op
