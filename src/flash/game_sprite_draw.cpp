// Sprite drawing: one draw command per sprite (or per mask group of triangle
// sprites) with its vertices in frame memory.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "flash/flash_shader_set.h"
#include "flash/game_flash_draw_services.h"
#include "flash/game_sprite.h"
#include "flash/game_sprite_manager.h"
#include "graphics/builtin_vertex_declarations.h"
#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "graphics/render_state.h"
#include "graphics/screen_units.h"
#include "kernel/dynamic_packet.h"
#include "kernel/matrix_functions.h"
#include "resource/builtin_shader.h"
#include "resource/shader_parameter_manager.h"
#include "text/game_font_sprite_shader.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr int32_t kTriangleList = 4, kTriangleStrip = 5;
constexpr int32_t kZero = 0, kOne = 1, kSrcAlpha = 4, kInvSrcAlpha = 5;
constexpr int32_t kAdd = 0, kSubtract = 1;
constexpr int32_t kCompareLessEqual = 3, kCompareAlways = 7, kStencilCompare = 2;

struct Constants {
  int32_t color, position_z, alpha, wvp, blend, weight0, weight1, power, offset;
};

const Constants& GetConstants() {
  static const Constants constants = [] {
    KtShaderParameterManager* r = KtShaderParameterManager::GetInstance();
    return Constants{r->GetIndex("_kt_color"),   r->GetIndex("_kt_position_z"),
                     r->GetIndex("_kt_alpha"),   r->GetIndex("_kt_world_view_projection_matrix"),
                     r->GetIndex("_kt_blend"),   r->GetIndex("_kt_weight0"),
                     r->GetIndex("_kt_weight1"), r->GetIndex("_kt_power"),
                     r->GetIndex("_kt_offset")};
  }();
  return constants;
}

uint32_t PackColor(const float c[4]) {
  uint32_t packed = 0;
  for (int32_t i = 0; i < 4; ++i) packed |= uint32_t(std::clamp(c[i] * 255.0f, 0.0f, 255.0f)) << (8 * i);
  return packed;
}

// The per-draw shape: corners in sprite pixels (after pivot and transform),
// one (u, v) per corner, colours per corner.
struct Shape {
  int32_t count = 4;
  float corners[4][2] = {};
  float uv[4][2] = {};
  const float (*colors)[4] = nullptr;
};

KtMatrix Identity() { return KtMatrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }

KtMatrix Scaling(float x, float y, float z) {
  KtMatrix m = Identity();
  m.m[0][0] = x;
  m.m[1][1] = y;
  m.m[2][2] = z;
  return m;
}

KtMatrix Translation(const KtVector& v) {
  KtMatrix m = Identity();
  m.m[3][0] = v.x;
  m.m[3][1] = v.y;
  m.m[3][2] = v.z;
  return m;
}

KtMatrix Rotation(float x_degrees, float y_degrees, float z_degrees) {
  const KtVector angles{x_degrees * kPi / 180.0f, y_degrees * kPi / 180.0f, z_degrees * kPi / 180.0f, 0.0f};
  KtQuaternion q;
  EulerToQuaternion(&q, &angles, kKtEulerZXY);
  KtMatrix m;
  QuaternionToMatrix(&m, &q);
  return m;
}

KtMatrix Multiply(const KtMatrix& a, const KtMatrix& b) {
  KtMatrix out;
  MatrixMultiply(&out, &a, &b);
  return out;
}

void ApplyBlend(KtEnv* env, uint32_t flags) {
  env->SetBlendEnable(0, 1);
  env->SetColorWriteMask(0, (flags & kGameSpriteWriteAlpha) ? 15 : 7);
  if (flags & kGameSpriteAdditive) {
    env->SetBlendFactor(kSrcAlpha, kOne, kOne, kZero);
    env->SetBlendOp(kAdd, kAdd);
  } else if (flags & kGameSpriteSubtractive) {
    env->SetBlendFactor(kSrcAlpha, kZero, kSrcAlpha, kInvSrcAlpha);
    env->SetBlendOp(kSubtract, kSubtract);
  } else {
    env->SetBlendFactor(kSrcAlpha, kInvSrcAlpha, kSrcAlpha, kInvSrcAlpha);
    env->SetBlendOp(kAdd, kAdd);
  }
}

int32_t TexturedPixelShader(KtEnv* env, const GameSprite& sprite, uint32_t flags, bool* font) {
  const Constants& k = GetConstants();
  const bool source = (flags & kGameSpriteTextureSource) != 0;
  *font = false;
  if (flags & kGameSpriteFontShader) {
    *font = true;
    env->SetConstantFloat(k.alpha, sprite.alpha);
    return -1;
  }
  if (flags & kGameSpriteShaderVariant) return source ? kFlashPsGrayScaleAlphaReplace : kFlashPsGrayScale;
  if (flags & kGameSpriteScreenFilter) {
    int32_t shader = source ? kFlashPsBinaryAaAlphaReplace : kFlashPsBinaryAa;
    if (sprite.filter_blend > 0.0f && sprite.filter_texture != nullptr) {
      shader = source ? kFlashPsBinaryAaAlphaReplaceMul : kFlashPsBinaryAaMul;
      env->SetConstantFloat(k.blend, sprite.filter_blend);
      env->SetTexture(1, sprite.filter_texture);
      env->SetTextureAddress(1, 2);
      env->SetTextureFilter(1, 0);
    }
    env->SetConstantFloat(k.weight0, sprite.filter_weight0);
    env->SetConstantFloat(k.weight1, sprite.filter_weight1);
    env->SetConstantFloat(k.power, sprite.filter_power);
    env->SetShaderFloat4(k.offset, 1.0f / 1920.0f, 1.0f / 1080.0f, 0.0f, 0.0f);
    return shader;
  }
  return source ? kFlashPsAlphaReplace : kFlashPsTexture;
}

// Writes and binds the vertices of `shape` (2D: clip space; 3D: x, y, 0) and records the command.
void Submit(KtEnv* env, KtPassNode* node, float sort_key, const Shape& shape, bool textured, bool in_3d) {
  const uint32_t floats = (in_3d ? 4 : 3) + (textured ? 2 : 0);
  const uint32_t stride = floats * 4;
  auto* v = static_cast<float*>(env->packet() != nullptr ? env->packet()->Alloc(stride * uint32_t(shape.count))
                                                         : nullptr);
  if (v == nullptr) return;
  for (int32_t i = 0; i < shape.count; ++i) {
    float* p = v + i * floats;
    if (in_3d) {
      p[0] = shape.corners[i][0];
      p[1] = shape.corners[i][1];
      p[2] = 0.0f;
      p += 3;
    } else {
      ScreenToClip(shape.corners[i][0], shape.corners[i][1], &p[0], &p[1]);
      p += 2;
    }
    const uint32_t color = PackColor(shape.colors[i]);
    std::memcpy(p, &color, 4);
    if (textured) {
      p[1] = shape.uv[i][0];
      p[2] = shape.uv[i][1];
    }
  }
  const void* declaration = in_3d ? (textured ? GetVertexDeclarationP3CT() : GetVertexDeclarationP3C())
                                  : (textured ? GetVertexDeclarationP2CT() : GetVertexDeclarationP2C());
  env->SetVertexDeclaration(declaration);
  env->SetVertexStream(0, v, stride, uint32_t(shape.count));
  env->SetPrimitive(0, kTriangleStrip, 0, uint32_t(shape.count));
  env->AddDrawCommand(node, sort_key, 0);
}

void SetStencil(KtEnv* env) {
  GameFlashDrawServices& services = GameGetFlashDrawServices();
  const int32_t view = services.GetCurrentViewIndex();
  env->SetStencilEnable(services.GetViewStencilSwitch(view), 0);
  env->SetStencilFunc(kStencilCompare, services.GetViewStencilReference(view));
}

}  // namespace

void GameSprite::Draw(KtEnv* env, KtPassNode* node, float sort_key) {
  if (env == nullptr || in_3d || !CanDraw()) return;
  env->PushState();
  env->ResetFixedState();
  SetStencil(env);
  env->SetVirtualScreen(1920.0f, 1080.0f);
  env->SetColorWriteMask(0, 7);
  env->SetAlphaBlend();
  env->SetDepthTest(1, kCompareAlways);
  env->SetDepthWrite(0);
  _DrawShape(env, node, sort_key, false);
  env->PopState();
  if (release_after_draw) drawn_once = 1;
}

void GameSprite::Draw3D(KtEnv* env, KtPassNode* node, float sort_key) {
  if (env == nullptr || !in_3d || !CanDraw()) return;
  env->PushState();
  env->ResetFixedState();
  SetStencil(env);
  env->SetAlphaBlend();
  env->SetDepthTest(depth_test, kCompareLessEqual);
  env->SetDepthWrite(0);
  _BuildWorldMatrix(env);
  _DrawShape(env, node, sort_key, true);
  env->PopState();
  if (release_after_draw) drawn_once = 1;
}

void GameSprite::_BuildWorldMatrix(KtEnv* env) {
  KtMatrix parent = Identity();
  if (!view_space) {
    const float turned = std::fmod(parent_rotation.y + 180.0f, 360.0f);
    parent = Multiply(Multiply(Scaling(parent_scale.x, parent_scale.y, parent_scale.z),
                               Rotation(parent_rotation.x, turned < 0.0f ? turned + 360.0f : turned, parent_rotation.z)),
                      Translation(parent_position));
  }
  KtMatrix local = Rotation(rotation.x, rotation.y, rotation.z);
  if (billboard) {
    local = Identity();
    const KtCameraBlock* camera = env->camera();
    KtMatrix inverse;
    if (camera != nullptr && MatrixInverse(&inverse, &camera->matrices[kKtCameraView], true)) {
      const KtVector direction{inverse.m[2][0], inverse.m[2][1], inverse.m[2][2], 0.0f};
      KtVector angles;
      DirectionToAngles(&angles, &direction);
      MatrixRotateX(&local, &local, std::sin(angles.x), std::cos(angles.x));
      MatrixRotateY(&local, &local, std::sin(angles.y), std::cos(angles.y));
    }
  }
  world_matrix = Multiply(
      Multiply(Multiply(Scaling(scale.x * 0.01f, -(scale.y * 0.01f), scale.z * 0.01f), local), Translation(position)),
      parent);
}

void GameSprite::_DrawShape(KtEnv* env, KtPassNode* node, float sort_key, bool in_3d_path) {
  const GameSpriteDrawRecord& r = record;
  const uint32_t flags = r.flags;
  Shape shape;
  shape.colors = r.colors;
  if (triangle_mode) {
    shape.count = 3;
    for (int32_t i = 0; i < 3; ++i) {
      std::memcpy(shape.corners[i], r.vertices[i], sizeof(shape.corners[i]));
      std::memcpy(shape.uv[i], r.uv[i], sizeof(shape.uv[i]));
    }
  } else if (quad_mode) {
    std::memcpy(shape.corners, r.vertices, sizeof(shape.corners));
    std::memcpy(shape.uv, r.uv, sizeof(shape.uv));
  } else {
    const float w = size[0], h = size[1];
    const float corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    std::memcpy(shape.corners, corners, sizeof(corners));
    float u0 = r.uv[0][0], v0 = r.uv[0][1], u1 = r.uv[1][0], v1 = r.uv[1][1];
    if (flags & kGameSpriteFlipU) std::swap(u0, u1);
    if (flags & kGameSpriteFlipV) std::swap(v0, v1);
    const float uv4[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
    std::memcpy(shape.uv, uv4, sizeof(uv4));
  }
  const float* m = r.transform;
  for (int32_t i = 0; i < shape.count; ++i) {
    const float x = shape.corners[i][0] - r.pivot[0], y = shape.corners[i][1] - r.pivot[1];
    shape.corners[i][0] = x * m[0] + y * m[2] + m[4];
    shape.corners[i][1] = x * m[1] + y * m[3] + m[5];
  }

  ApplyBlend(env, flags);
  const bool textured = r.texture != nullptr;
  const Constants& k = GetConstants();
  if (in_3d_path) {
    env->SetVertexShader(GetBuiltinVertexShader(textured ? 13 : 16));
    GameFlashDrawServices& services = GameGetFlashDrawServices();
    const int32_t view = layer;
    KtMatrix wvp = world_matrix;
    if (view_space) {
      env->SetProjection(60.0f, services.GetViewNear(view), services.GetViewFar(view), 1.0f, 1.0f);
      env->UpdateProjection();
      if (const KtCameraBlock* camera = env->camera())
        wvp = Multiply(world_matrix, camera->matrices[kKtCameraProjection]);
    } else {
      env->SetProjection(services.GetViewFov(view), services.GetViewNear(view), services.GetViewFar(view), 1.0f,
                         1.0f);
      env->UpdateViewProjection();
      if (const KtCameraBlock* camera = env->camera())
        wvp = Multiply(world_matrix, camera->matrices[kKtCameraViewProjection]);
    }
    if (KtRenderState* state = env->current_state()) state->SetConstantMatrix(k.wvp, wvp);
  } else if (textured) {
    env->SetVertexShader((flags & kGameSpriteScreenFilter) ? static_cast<const void*>(GetFlashVertexShader(kFlashVsBinaryAa))
                                                            : static_cast<const void*>(GetBuiltinVertexShader(3)));
  } else {
    env->SetVertexShader(GetBuiltinVertexShader(6));
  }
  if (textured) {
    bool font = false;
    const int32_t pixel = TexturedPixelShader(env, *this, flags, &font);
    env->SetPixelShader(font ? static_cast<const void*>(GetFontSpritePixelShader())
                             : static_cast<const void*>(GetFlashPixelShader(pixel)));
    env->SetTexture(0, r.texture);
    env->SetTextureAddress(0, texture_wrap == 0 ? 2 : 0);
    env->SetTextureFilter(0, (flags & kGameSpritePointFilter) ? 0 : 1);
  } else {
    env->SetPixelShader(GetFlashPixelShader(kFlashPsColor));
  }
  env->SetShaderFloat4(k.color, add_color[0], add_color[1], add_color[2], add_color[3]);
  env->SetConstantFloat(k.position_z, 0.0f);
  env->SetDefaultDrawCallback();
  if (pre_draw != nullptr) pre_draw(env);

  if (triangle_mode && mask_group >= 0 && mask_group < GameSpriteManager::kMaskGroupCount) {
    if (GameSpriteManager* manager = GameSpriteManager::GetInstance())
      manager->DrawTriangleBatch(env, mask_group, node, sort_key);
    return;
  }
  Submit(env, node, sort_key, shape, textured, in_3d_path);
}

int32_t GameSpriteManager::DrawTriangleBatch(KtEnv* env, int32_t group, KtPassNode* node, float sort_key) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  if (env == nullptr || group < 0 || group >= kMaskGroupCount || group_drawn_[group]) return 0;
  group_drawn_[group] = 1;
  const int32_t count = CountGroupTriangles(group);
  if (count == 0) return 0;
  constexpr uint32_t kStride = 20;
  auto* bytes = static_cast<uint8_t*>(env->packet() != nullptr ? env->packet()->Alloc(uint32_t(count) * 3 * kStride)
                                                                : nullptr);
  if (bytes == nullptr) return 0;
  int32_t written = 0;
  for (int32_t slot = 0; slot < kSlotCount && written < count; ++slot) {
    const GameSprite* sprite = _Sprite(slot);
    if (sprite == nullptr || !_IsGroupTriangle(*sprite, group)) continue;
    for (int32_t i = 0; i < 3; ++i) {
      float* p = reinterpret_cast<float*>(bytes + (size_t(written) * 3 + size_t(i)) * kStride);
      float x, y;
      sprite->TransformedVertex(i, &x, &y);
      ScreenToClip(x, y, &p[0], &p[1]);
      const uint32_t color = PackColor(sprite->record.colors[i]);
      std::memcpy(&p[2], &color, 4);
      p[3] = sprite->record.uv[i][0];
      p[4] = sprite->record.uv[i][1];
    }
    ++written;
  }
  env->SetVertexDeclaration(GetVertexDeclarationP2CT());
  env->SetVertexStream(0, bytes, kStride, uint32_t(count) * 3);
  env->SetPrimitive(0, kTriangleList, 0, uint32_t(count) * 3);
  env->AddDrawCommand(node, sort_key, 0);
  return 1;
}
