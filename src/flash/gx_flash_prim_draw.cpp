#include "flash/gx_flash_prim_draw.h"

#include <algorithm>
#include <cstring>
#include <vector>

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
constexpr int32_t kQuadList = 7;  // four vertices a quad, drawn through the default quad indices

// A batch stays within the largest upload buffer of draw execution (64 KB).
constexpr uint32_t kBatchBytes = 65536;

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

// What the blend state of a quad sets; blend_enable -1 leaves it as it is.
struct BlendSetting {
  int32_t write_mask;
  int32_t blend_enable;
  int32_t factors[4];
  int32_t ops[2];
};

// The table of blend states by flags. A plain mask consumes the alpha-clear flag.
BlendSetting PrimBlend(uint32_t flags, int32_t clip_mask_mode) {
  const Blend blend = BlendOf(flags);
  if (flags & kGameFlashDrawIsMask) {
    // Masks write their coverage into destination alpha only.
    if (blend == Blend::kSubtract) return {kWriteAlpha, 1, {kSrcAlpha, kZero, kSrcAlpha, kInvSrcAlpha}, {kSubtract, kSubtract}};
    if (blend == Blend::kAdditive) return {kWriteAlpha, 1, {kOne, kZero, kSrcAlpha, kOne}, {kAdd, kAdd}};
    // Right after an alpha clear the mask replaces alpha, else multiplies into it.
    const int32_t e = g_alpha_clear_pending ? kOne : kDestAlpha;
    g_alpha_clear_pending = false;
    return {kWriteAlpha, 1, {e, kZero, e, kZero}, {kAdd, kAdd}};
  }
  if ((flags & kGameFlashDrawUnderMask) && !clip_mask_mode) {
    // Under a mask: the colour blends by destination alpha.
    if (blend == Blend::kSubtract)
      return {kWriteRgb, -1, {kDestAlpha, kZero, kDestAlpha, kInvDestAlpha}, {kSubtract, kSubtract}};
    if (blend == Blend::kAdditive) return {kWriteRgb, -1, {kDestAlpha, kOne, kOne, kZero}, {kAdd, kAdd}};
    return {kWriteRgb, -1, {kDestAlpha, kInvDestAlpha, kDestAlpha, kInvDestAlpha}, {kAdd, kAdd}};
  }
  const int32_t write = (flags & kGameFlashDrawWriteAlpha) ? kWriteAll : kWriteRgb;
  if (blend == Blend::kSubtract) return {write, -1, {kSrcAlpha, kZero, kSrcAlpha, kInvSrcAlpha}, {kSubtract, kSubtract}};
  if (blend == Blend::kAdditive) return {write, -1, {kSrcAlpha, kOne, kOne, kZero}, {kAdd, kAdd}};
  return {write, -1, {kSrcAlpha, kInvSrcAlpha, kSrcAlpha, kInvSrcAlpha}, {kAdd, kAdd}};
}

void ApplyBlend(KtEnv* env, const BlendSetting& b) {
  env->SetColorWriteMask(0, b.write_mask);
  if (b.blend_enable >= 0) env->SetBlendEnable(0, b.blend_enable);
  env->SetBlendFactor(b.factors[0], b.factors[1], b.factors[2], b.factors[3]);
  env->SetBlendOp(b.ops[0], b.ops[1]);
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

// Everything a flat or textured quad sets besides its vertices. Two quads
// with equal states (compared bytewise: built zeroed) draw the same way, so
// they can share one draw command.
struct QuadState {
  KtPassNode* node;
  const void* vertex_shader;
  const void* pixel_shader;
  const void* declaration;
  const Kt2Texture* textures[2];
  float sort_key;
  uint32_t stride;
  BlendSetting blend;
  int32_t textured;
  int32_t at_mask;
  int32_t address, filter;
  int32_t alpha_test;
  float alpha;
  float color_add[4];
  float mask_ex0[2], mask_ex3[2], mask_position[4][2];
  int32_t in_3d, no_camera_transform, view;
  float world[16];
};

// The 3D quads' world-view-projection and projection (flag 0x200000).
void Setup3D(KtEnv* env, const QuadState& s) {
  GameFlashDrawServices& services = GameGetFlashDrawServices();
  KtMatrix world;
  std::memcpy(world.m, s.world, sizeof(world.m));
  KtMatrix wvp = world;
  const float near_z = services.GetViewNear(s.view), far_z = services.GetViewFar(s.view);
  if (s.no_camera_transform) {
    env->UpdateProjection();
    if (const KtCameraBlock* camera = env->camera()) {
      MatrixMultiply(&wvp, &world, &camera->matrices[kKtCameraProjection]);
      env->SetProjection(60.0f, near_z, far_z, camera->aspect_x, camera->aspect_y);
    }
  } else {
    env->UpdateViewProjection();
    if (const KtCameraBlock* camera = env->camera()) {
      MatrixMultiply(&wvp, &world, &camera->matrices[kKtCameraViewProjection]);
      env->SetProjection(services.GetViewFov(s.view), near_z, far_z, camera->aspect_x, camera->aspect_y);
    }
  }
  if (KtRenderState* state = env->current_state())
    state->SetConstantMatrix(GetConstants().world_view_projection, wvp);
}

// Sets the state of `s` on the env (between its push and pop).
void ApplyQuadState(KtEnv* env, const QuadState& s) {
  const Constants& k = GetConstants();
  ApplyBlend(env, s.blend);
  env->SetDefaultDrawCallback();
  if (s.textured) {
    env->SetTexture(0, s.textures[0]);
    env->SetTextureAddress(0, s.address);
    env->SetTextureFilter(0, s.filter);
  }
  env->SetShaderFloat4(k.color, s.color_add[0], s.color_add[1], s.color_add[2], s.color_add[3]);
  env->SetConstantFloat(k.position_z, 0.0f);
  if (s.alpha_test) env->SetConstantFloat(k.alpha, s.alpha);
  if (s.at_mask) {
    env->SetTexture(1, s.textures[1]);
    env->SetTextureAddress(1, s.address);
    env->SetTextureFilter(1, s.filter);
    if (KtRenderState* state = env->current_state()) {
      state->SetConstantFloat2(k.mask_ex0, s.mask_ex0[0], s.mask_ex0[1]);
      state->SetConstantFloat2(k.mask_ex3, s.mask_ex3[0], s.mask_ex3[1]);
      for (int32_t i = 0; i < 4; ++i)
        state->SetConstantFloat2(k.mask_position[i], s.mask_position[i][0], s.mask_position[i][1]);
    }
  }
  env->SetVertexShader(s.vertex_shader);
  env->SetPixelShader(s.pixel_shader);
  if (s.in_3d) Setup3D(env, s);
}

// The state common to both quad kinds.
void PrepareCommon(QuadState* s, KtPassNode* node, float sort_key, const GameFlashDrawRecord& record,
                   const GxFlashPrimDrawContext& context, bool textured) {
  std::memset(s, 0, sizeof(*s));
  s->node = node;
  s->sort_key = sort_key;
  s->blend = PrimBlend(record.flags, context.clip_mask_mode);
  s->textured = textured ? 1 : 0;
  std::memcpy(s->color_add, record.color_add, sizeof(s->color_add));
  s->in_3d = (record.flags & kGameFlashDraw3D) != 0 ? 1 : 0;
  s->stride = ((s->in_3d ? 4 : 3) + (textured ? 2 : 0)) * 4;
  if (s->in_3d) {
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(s->world, context.world_matrix != nullptr ? context.world_matrix : kIdentity, sizeof(s->world));
    s->no_camera_transform = context.no_camera_transform;
    s->view = context.view;
  }
}

void PrepareFlat(QuadState* s, KtPassNode* node, float sort_key, const GameFlashDrawRecord& record,
                 const GxFlashPrimDrawContext& context) {
  PrepareCommon(s, node, sort_key, record, context, false);
  s->vertex_shader = GetBuiltinVertexShader(s->in_3d ? 16 : 6);
  s->pixel_shader = GetFlashPixelShader(kFlashPsColor);
  s->declaration = s->in_3d ? GetVertexDeclarationP3C() : GetVertexDeclarationP2C();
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

void PrepareTextured(QuadState* s, KtPassNode* node, float sort_key, const GameFlashDrawRecord& record,
                     const GxFlashPrimDrawContext& context) {
  const uint32_t flags = record.flags;
  PrepareCommon(s, node, sort_key, record, context, true);
  const bool in_3d = s->in_3d != 0;
  s->textures[0] = record.texture;
  s->address = (context.directive_flags & 3) != 0 ? 0 : 2;
  s->filter = (flags & kGameFlashDrawPointSample) ? 0 : 1;
  const bool gray = (flags & kGameFlashDrawGrayScale) != 0;
  const bool under_mask = UnderMask(flags);
  if (under_mask) {
    s->alpha_test = 1;
    s->alpha = float(record.mask_threshold) / 255.0f;
  }
  s->vertex_shader = GetBuiltinVertexShader(in_3d ? 13 : 3);
  int32_t pixel = gray ? kFlashPsGrayScale : kFlashPsTexture;
  if (flags & (kGameFlashDrawTextureSource | kGameFlashDrawFromSource)) {
    pixel = gray ? kFlashPsGrayScaleAlphaReplace : kFlashPsAlphaReplace;
  } else if (under_mask) {
    const GxFlashClipMaskState* mask = context.clip_mask;
    if (context.clip_mask_mode && mask != nullptr && mask->texture != nullptr && !in_3d) {
      // The mask-texture technique: the mask's alpha over its rectangle.
      pixel = kFlashPsAtMask;
      s->vertex_shader = GetFlashVertexShader(kFlashVsAtMask);
      s->at_mask = 1;
      s->textures[1] = mask->texture;
      std::memcpy(s->mask_ex0, mask->clip_corners[0], sizeof(s->mask_ex0));
      std::memcpy(s->mask_ex3, mask->clip_corners[3], sizeof(s->mask_ex3));
      std::memcpy(s->mask_position, mask->display_corners, sizeof(s->mask_position));
    } else {
      pixel = gray ? kFlashPsGrayScaleAlphaTest : kFlashPsAlphaTest;
    }
  }
  if ((flags & kGameFlashDrawIsMask) && context.clip_mask_mode) StoreClipMask(record, context);
  s->pixel_shader = GetFlashPixelShader(pixel);
  s->declaration = in_3d ? GetVertexDeclarationP3CT() : GetVertexDeclarationP2CT();
}

// Writes the four vertices of the record in strip order (corners 0-3):
// position (clip x, y in 2D; x, y, 0 in 3D), packed colour, and the texture
// coordinates when textured. `screen`: the calling thread's screen block.
void WriteVertices(const GameFlashDrawRecord& record, const QuadState& s, const KtScreenBlock& screen, float* v) {
  const uint32_t floats = s.stride / 4;
  const uint32_t color = PackColor(record.color_multiply);
  const float u[4] = {record.tex_rect[0], record.tex_rect[2], record.tex_rect[0], record.tex_rect[2]};
  const float w[4] = {record.tex_rect[1], record.tex_rect[1], record.tex_rect[3], record.tex_rect[3]};
  for (int32_t i = 0; i < 4; ++i) {
    float* p = v + i * floats;
    if (s.in_3d) {
      p[0] = record.corners[i][0];
      p[1] = record.corners[i][1];
      p[2] = 0.0f;
      p += 3;
    } else {
      ScreenToClip(screen, record.corners[i][0], record.corners[i][1], &p[0], &p[1]);
      p += 2;
    }
    std::memcpy(p, &color, 4);
    if (s.textured) {
      p[1] = u[i];
      p[2] = w[i];
    }
  }
}

// The quads waiting for their draw command on this thread.
struct PendingQuads {
  int32_t scopes = 0;
  KtEnv* env = nullptr;
  uint32_t count = 0;
  QuadState state;
  std::vector<float> vertices;  // four vertices a quad, strip order
};

thread_local PendingQuads t_pending;

// One command for the pending quads: a strip for one quad, else a quad list
// whose vertices go round each quad (1, 3, 2, 0), which splits it along the
// same diagonal as the strip.
void Submit(PendingQuads* q) {
  KtEnv* env = q->env;
  const QuadState& s = q->state;
  const uint32_t vertex_count = q->count * 4;
  auto* v = static_cast<float*>(env->packet() != nullptr ? env->packet()->Alloc(uint64_t{vertex_count} * s.stride)
                                                          : nullptr);
  if (v == nullptr) return;
  if (q->count == 1) {
    std::memcpy(v, q->vertices.data(), 4 * s.stride);
  } else {
    static constexpr int32_t kRound[4] = {1, 3, 2, 0};
    const uint32_t floats = s.stride / 4;
    const float* from = q->vertices.data();
    float* to = v;
    for (uint32_t i = 0; i < q->count; ++i, from += 4 * floats) {
      for (int32_t c : kRound) {
        std::memcpy(to, from + c * floats, s.stride);
        to += floats;
      }
    }
  }
  env->PushState();
  ApplyQuadState(env, s);
  env->SetVertexDeclaration(s.declaration);
  env->SetVertexStream(0, v, s.stride, vertex_count);
  env->SetPrimitive(0, q->count == 1 ? kTriangleStrip : kQuadList, 0, vertex_count);
  env->AddDrawCommand(s.node, s.sort_key, 0);
  env->PopState();
}

void Flush(PendingQuads* q) {
  if (q->count == 0) return;
  Submit(q);
  q->count = 0;
  q->vertices.clear();
}

// Adds the quad to the pending ones (after recording them when its state
// differs), or draws it at once when no batch is open.
void Queue(KtEnv* env, const QuadState& state, const GameFlashDrawRecord& record) {
  PendingQuads* q = &t_pending;
  if (q->count > 0 && (q->env != env || std::memcmp(&q->state, &state, sizeof(state)) != 0 ||
                       (q->count + 1) * 4 * state.stride > kBatchBytes))
    Flush(q);
  if (q->count == 0) {
    q->env = env;
    std::memcpy(&q->state, &state, sizeof(state));
  }
  const size_t at = q->vertices.size();
  q->vertices.resize(at + state.stride);  // four vertices of stride / 4 floats
  WriteVertices(record, state, KtGetCurrentScreenBlock(), q->vertices.data() + at);
  ++q->count;
  if (q->scopes == 0) Flush(q);
}

}  // namespace

bool GxFlashAlphaClearPending() { return g_alpha_clear_pending; }
void GxFlashSetAlphaClearPending(bool pending) { g_alpha_clear_pending = pending; }

GxFlashQuadBatchScope::GxFlashQuadBatchScope() { ++t_pending.scopes; }

GxFlashQuadBatchScope::~GxFlashQuadBatchScope() {
  if (--t_pending.scopes == 0) Flush(&t_pending);
}

void GxFlashFlushQuads() { Flush(&t_pending); }

void GxFlashDrawMaskClear(KtEnv* env, KtPassNode* node, float sort_key, const GameFlashDrawRecord& record) {
  Flush(&t_pending);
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
    const KtScreenBlock screen = KtGetCurrentScreenBlock();
    for (int32_t i = 0; i < 4; ++i)
      ScreenToClip(screen, record.corners[i][0], record.corners[i][1], &v[2 * i], &v[2 * i + 1]);
    env->SetVertexDeclaration(GetVertexDeclarationP2());
    env->SetVertexStream(0, v, 8, 4);
    env->SetPrimitive(0, kTriangleStrip, 0, 4);
    env->AddDrawCommand(node, sort_key, 0);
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
  QuadState state;
  if (record.texture != nullptr) {
    PrepareTextured(&state, node, sort_key, record, context);
  } else {
    PrepareFlat(&state, node, sort_key, record, context);
  }
  Queue(env, state, record);
}
