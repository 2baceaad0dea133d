#include "flash/gx_flash_prim_draw.h"

#include <algorithm>
#include <cstring>

#include "flash/flash_shader_set.h"
#include "flash/game_flash_draw_params.h"
#include "flash/game_flash_draw_record.h"
#include "flash/game_flash_draw_services.h"
#include "graphics/builtin_vertex_declarations.h"
#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "graphics/screen_units.h"
#include "kernel/dynamic_packet.h"
#include "kernel/matrix_functions.h"
#include "resource/builtin_shader.h"
#include "resource/shader_parameter_manager.h"

namespace {

constexpr int32_t kTriangleStrip = 5;

// Blend factor and operation codes of KtEnv::SetBlendFactor / SetBlendOp.
constexpr int32_t kZero = 0, kOne = 1, kSrcAlpha = 4, kInvSrcAlpha = 5, kDestAlpha = 8, kInvDestAlpha = 9;
constexpr int32_t kAdd = 0, kSubtract = 1;
constexpr int32_t kWriteRgb = 7, kWriteAlpha = 8, kWriteAll = 15;

bool g_alpha_clear_pending = false;

struct Constants {
  int32_t color, position_z, alpha, world_view_projection;
  int32_t mask_ex0, mask_ex3, mask_position[4];
};

const Constants& GetConstants() {
  static const Constants constants = [] {
    KtShaderParameterManager* r = KtShaderParameterManager::GetInstance();
    return Constants{r->GetIndex("_kt_color"),
                     r->GetIndex("_kt_position_z"),
                     r->GetIndex("_kt_alpha"),
                     r->GetIndex("_kt_world_view_projection_matrix"),
                     r->GetIndex("mask_position_ex0"),
                     r->GetIndex("mask_position_ex3"),
                     {r->GetIndex("mask_position0"), r->GetIndex("mask_position1"), r->GetIndex("mask_position2"),
                      r->GetIndex("mask_position3")}};
  }();
  return constants;
}

enum class Blend { kPlain, kSubtract, kAdditive };

Blend BlendOf(uint32_t flags) {
  if (flags & kGameFlashDrawBlendAdd) return Blend::kAdditive;
  if (flags & kGameFlashDrawBlendSubtract) return Blend::kSubtract;
  if (flags & kGameFlashDrawBlendAdd2) return Blend::kAdditive;
  return Blend::kPlain;
}

uint32_t PackColor(const float multiply[4]) {
  uint32_t packed = 0;
  for (int32_t c = 0; c < 4; ++c) {
    const float v = std::clamp(multiply[c] * 255.0f, 0.0f, 255.0f);
    packed |= uint32_t(v) << (8 * c);
  }
  return packed;
}

bool UnderMask(uint32_t flags) {
  return (flags & kGameFlashDrawUnderMask) != 0 && (flags & kGameFlashDrawIsMask) == 0;
}

// The 3D quads' world-view-projection and projection (flag 0x200000).
void Setup3D(KtEnv* env, const GxFlashPrimDrawContext& context) {
  GameFlashDrawServices& services = GameGetFlashDrawServices();
  KtMatrix world = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  if (context.world_matrix != nullptr) std::memcpy(world.m, context.world_matrix, sizeof(world.m));
  KtMatrix wvp = world;
  const float near_z = services.GetViewNear(context.view), far_z = services.GetViewFar(context.view);
  if (context.no_camera_transform) {
    env->UpdateProjection();
    if (const KtCameraBlock* camera = env->camera()) {
      MatrixMultiply(&wvp, &world, &camera->matrices[kKtCameraProjection]);
      env->SetProjection(60.0f, near_z, far_z, camera->aspect_x, camera->aspect_y);
    }
  } else {
    env->UpdateViewProjection();
    if (const KtCameraBlock* camera = env->camera()) {
      MatrixMultiply(&wvp, &world, &camera->matrices[kKtCameraViewProjection]);
      env->SetProjection(services.GetViewFov(context.view), near_z, far_z, camera->aspect_x, camera->aspect_y);
    }
  }
  if (KtRenderState* state = env->current_state())
    state->SetConstantMatrix(GetConstants().world_view_projection, wvp);
}

// Writes the four vertices of the record: position (clip x, y in 2D; x, y, 0
// in 3D), packed colour, and the texture coordinates when `textured`.
// Returns the stride, or 0 without frame memory.
uint32_t WriteVertices(KtEnv* env, const GameFlashDrawRecord& record, bool textured, const float** out) {
  const bool in_3d = (record.flags & kGameFlashDraw3D) != 0;
  const uint32_t floats = (in_3d ? 4 : 3) + (textured ? 2 : 0);
  auto* v = static_cast<float*>(env->packet() != nullptr ? env->packet()->Alloc(4 * floats * 4) : nullptr);
  if (v == nullptr) return 0;
  const uint32_t color = PackColor(record.color_multiply);
  const float u[4] = {record.tex_rect[0], record.tex_rect[2], record.tex_rect[0], record.tex_rect[2]};
  const float w[4] = {record.tex_rect[1], record.tex_rect[1], record.tex_rect[3], record.tex_rect[3]};
  for (int32_t i = 0; i < 4; ++i) {
    float* p = v + i * floats;
    if (in_3d) {
      p[0] = record.corners[i][0];
      p[1] = record.corners[i][1];
      p[2] = 0.0f;
      p += 3;
    } else {
      ScreenToClip(record.corners[i][0], record.corners[i][1], &p[0], &p[1]);
      p += 2;
    }
    std::memcpy(p, &color, 4);
    if (textured) {
      p[1] = u[i];
      p[2] = w[i];
    }
  }
  *out = v;
  return floats * 4;
}

void Submit(KtEnv* env, KtPassNode* node, float sort_key, const void* declaration, const float* vertices,
            uint32_t stride) {
  env->SetVertexDeclaration(declaration);
  env->SetVertexStream(0, vertices, stride, 4);
  env->SetPrimitive(0, kTriangleStrip, 0, 4);
  env->AddDrawCommand(node, sort_key, 0);
}

void SetCommonConstants(KtEnv* env, const GameFlashDrawRecord& record) {
  const Constants& k = GetConstants();
  env->SetShaderFloat4(k.color, record.color_add[0], record.color_add[1], record.color_add[2], record.color_add[3]);
  env->SetConstantFloat(k.position_z, 0.0f);
}

// A textured mask in the mask-texture technique hands its texture and
// corners to the objects drawn under it.
void StoreClipMask(const GameFlashDrawRecord& record, const GxFlashPrimDrawContext& context) {
  GxFlashClipMaskState* mask = context.clip_mask;
  if (mask == nullptr) return;
  mask->texture = record.texture;
  for (int32_t i = 0; i < 4; ++i) {
    mask->display_corners[i][0] = VirtualToRealX(record.corners[i][0]);
    mask->display_corners[i][1] = VirtualToRealY(record.corners[i][1]);
    ScreenToClip(record.corners[i][0], record.corners[i][1], &mask->clip_corners[i][0], &mask->clip_corners[i][1]);
  }
}

}  // namespace

bool GxFlashAlphaClearPending() { return g_alpha_clear_pending; }
void GxFlashSetAlphaClearPending(bool pending) { g_alpha_clear_pending = pending; }

void GxFlashApplyPrimBlendState(KtEnv* env, uint32_t flags, int32_t clip_mask_mode) {
  const Blend blend = BlendOf(flags);
  if (flags & kGameFlashDrawIsMask) {
    // Masks write their coverage into destination alpha only.
    env->SetColorWriteMask(0, kWriteAlpha);
    env->SetBlendEnable(0, 1);
    if (blend == Blend::kSubtract) {
      env->SetBlendFactor(kSrcAlpha, kZero, kSrcAlpha, kInvSrcAlpha);
      env->SetBlendOp(kSubtract, kSubtract);
    } else if (blend == Blend::kAdditive) {
      env->SetBlendFactor(kOne, kZero, kSrcAlpha, kOne);
      env->SetBlendOp(kAdd, kAdd);
    } else {
      // Right after an alpha clear the mask replaces alpha, else multiplies into it.
      const int32_t e = g_alpha_clear_pending ? kOne : kDestAlpha;
      g_alpha_clear_pending = false;
      env->SetBlendFactor(e, kZero, e, kZero);
      env->SetBlendOp(kAdd, kAdd);
    }
    return;
  }
  if ((flags & kGameFlashDrawUnderMask) && !clip_mask_mode) {
    // Under a mask: the colour blends by destination alpha.
    env->SetColorWriteMask(0, kWriteRgb);
    if (blend == Blend::kSubtract) {
      env->SetBlendFactor(kDestAlpha, kZero, kDestAlpha, kInvDestAlpha);
      env->SetBlendOp(kSubtract, kSubtract);
    } else if (blend == Blend::kAdditive) {
      env->SetBlendFactor(kDestAlpha, kOne, kOne, kZero);
      env->SetBlendOp(kAdd, kAdd);
    } else {
      env->SetBlendFactor(kDestAlpha, kInvDestAlpha, kDestAlpha, kInvDestAlpha);
      env->SetBlendOp(kAdd, kAdd);
    }
    return;
  }
  env->SetColorWriteMask(0, (flags & kGameFlashDrawWriteAlpha) ? kWriteAll : kWriteRgb);
  if (blend == Blend::kSubtract) {
    env->SetBlendFactor(kSrcAlpha, kZero, kSrcAlpha, kInvSrcAlpha);
    env->SetBlendOp(kSubtract, kSubtract);
  } else if (blend == Blend::kAdditive) {
    env->SetBlendFactor(kSrcAlpha, kOne, kOne, kZero);
    env->SetBlendOp(kAdd, kAdd);
  } else {
    env->SetBlendFactor(kSrcAlpha, kInvSrcAlpha, kSrcAlpha, kInvSrcAlpha);
    env->SetBlendOp(kAdd, kAdd);
  }
}

void GxFlashDrawFlatQuad(KtEnv* env, KtPassNode* node, float sort_key, const GameFlashDrawRecord& record,
                         const GxFlashPrimDrawContext& context) {
  GxFlashApplyPrimBlendState(env, record.flags, context.clip_mask_mode);
  env->SetDefaultDrawCallback();
  const bool in_3d = (record.flags & kGameFlashDraw3D) != 0;
  env->SetVertexShader(GetBuiltinVertexShader(in_3d ? 16 : 6));
  env->SetPixelShader(GetFlashPixelShader(kFlashPsColor));
  SetCommonConstants(env, record);
  if (in_3d) Setup3D(env, context);
  const float* vertices = nullptr;
  const uint32_t stride = WriteVertices(env, record, false, &vertices);
  if (stride == 0) return;
  Submit(env, node, sort_key, in_3d ? GetVertexDeclarationP3C() : GetVertexDeclarationP2C(), vertices, stride);
}

void GxFlashDrawTexturedQuad(KtEnv* env, KtPassNode* node, float sort_key, const GameFlashDrawRecord& record,
                             const GxFlashPrimDrawContext& context) {
  const uint32_t flags = record.flags;
  GxFlashApplyPrimBlendState(env, flags, context.clip_mask_mode);
  env->SetDefaultDrawCallback();
  const bool in_3d = (flags & kGameFlashDraw3D) != 0;
  const int32_t address = (context.directive_flags & 3) != 0 ? 0 : 2;
  const int32_t filter = (flags & kGameFlashDrawPointSample) ? 0 : 1;
  env->SetTexture(0, record.texture);
  env->SetTextureAddress(0, address);
  env->SetTextureFilter(0, filter);
  SetCommonConstants(env, record);
  const bool gray = (flags & kGameFlashDrawGrayScale) != 0;
  const bool under_mask = UnderMask(flags);
  const Constants& k = GetConstants();
  if (under_mask) env->SetConstantFloat(k.alpha, float(record.mask_threshold) / 255.0f);

  const void* vertex_shader = GetBuiltinVertexShader(in_3d ? 13 : 3);
  int32_t pixel = gray ? kFlashPsGrayScale : kFlashPsTexture;
  if (flags & (kGameFlashDrawTextureSource | kGameFlashDrawFromSource)) {
    pixel = gray ? kFlashPsGrayScaleAlphaReplace : kFlashPsAlphaReplace;
  } else if (under_mask) {
    const GxFlashClipMaskState* mask = context.clip_mask;
    if (context.clip_mask_mode && mask != nullptr && mask->texture != nullptr && !in_3d) {
      // The mask-texture technique: the mask's alpha over its rectangle.
      pixel = kFlashPsAtMask;
      vertex_shader = GetFlashVertexShader(kFlashVsAtMask);
      env->SetTexture(1, mask->texture);
      env->SetTextureAddress(1, address);
      env->SetTextureFilter(1, filter);
      if (KtRenderState* state = env->current_state()) {
        state->SetConstantFloat2(k.mask_ex0, mask->clip_corners[0][0], mask->clip_corners[0][1]);
        state->SetConstantFloat2(k.mask_ex3, mask->clip_corners[3][0], mask->clip_corners[3][1]);
        for (int32_t i = 0; i < 4; ++i)
          state->SetConstantFloat2(k.mask_position[i], mask->display_corners[i][0], mask->display_corners[i][1]);
      }
    } else {
      pixel = gray ? kFlashPsGrayScaleAlphaTest : kFlashPsAlphaTest;
    }
  }
  if ((flags & kGameFlashDrawIsMask) && context.clip_mask_mode) StoreClipMask(record, context);
  env->SetVertexShader(vertex_shader);
  env->SetPixelShader(GetFlashPixelShader(pixel));
  if (in_3d) Setup3D(env, context);
  const float* vertices = nullptr;
  const uint32_t stride = WriteVertices(env, record, true, &vertices);
  if (stride == 0) return;
  Submit(env, node, sort_key, in_3d ? GetVertexDeclarationP3CT() : GetVertexDeclarationP2CT(), vertices, stride);
}

void GxFlashDrawMaskClear(KtEnv* env, KtPassNode* node, float sort_key, const GameFlashDrawRecord& record) {
  env->SetColorWriteMask(0, kWriteAlpha);
  env->SetBlendEnable(0, 1);
  env->SetBlendFactor(kZero, kZero, kZero, kZero);
  env->SetBlendOp(kAdd, kAdd);
  env->SetDefaultDrawCallback();
  env->SetVertexShader(GetBuiltinVertexShader(4));
  env->SetPixelShader(GetBuiltinPixelShader(0));
  env->SetShaderFloat4(GetConstants().color, 0.0f, 0.0f, 0.0f, 0.0f);
  auto* v = static_cast<float*>(env->packet() != nullptr ? env->packet()->Alloc(4 * 8) : nullptr);
  if (v != nullptr) {
    for (int32_t i = 0; i < 4; ++i) ScreenToClip(record.corners[i][0], record.corners[i][1], &v[2 * i], &v[2 * i + 1]);
    Submit(env, node, sort_key, GetVertexDeclarationP2(), v, 8);
  }
  g_alpha_clear_pending = true;
}

void GxFlashDrawRecordQuad(KtEnv* env, KtPassNode* node, float sort_key, const GameFlashDrawRecord& record,
                           const GxFlashPrimDrawContext& context) {
  if (env == nullptr) return;
  if (record.flags & kGameFlashDrawAlphaClear) {
    env->PushState();
    GxFlashDrawMaskClear(env, node, sort_key, record);
    env->PopState();
    return;
  }
  // Exactly zero: nothing would show. A tiny positive alpha still draws.
  if (record.color_multiply[3] + record.color_add[3] == 0.0f) return;
  env->PushState();
  if (record.texture != nullptr) {
    GxFlashDrawTexturedQuad(env, node, sort_key, record, context);
  } else {
    GxFlashDrawFlatQuad(env, node, sort_key, record, context);
  }
  env->PopState();
}
