#include "trial_minigames/dig_game_image_task.h"

#include <cmath>

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/env.h"
#include "graphics/screen_units.h"
#include "kernel/dynamic_packet.h"
#include "resource/builtin_shader.h"
#include "resource/resource_file.h"
#include "resource/shader_parameter_manager.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int32_t kTriangleStrip = 5, kCompareAlways = 7, kVsTexturedConstant = 5, kPsTexturedColour = 3;
constexpr int32_t kZero = 0, kOne = 1, kSrcAlpha = 4, kInvSrcAlpha = 5;

int32_t ColorIndex() {
  static const int32_t index = KtShaderParameterManager::GetInstance() != nullptr
                                   ? KtShaderParameterManager::GetInstance()->GetIndex("_kt_color")
                                   : -1;
  return index;
}

// One textured quad (corners TL, TR, BL, BR relative to the screen centre).
bool DrawQuad(KtEnv* env, KtPassNode* node, const float* corners, float dx, float dy, Kt2Texture* texture,
              const float (&colour)[4], float key) {
  if (texture == nullptr) return false;
  auto* v = static_cast<float*>(env->packet()->Alloc(4 * 4 * sizeof(float)));
  if (v == nullptr) return false;
  static const float kUv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int32_t i = 0; i < 4; ++i) {
    ScreenToClip(corners[i * 2] + dx + 960.0f, corners[i * 2 + 1] + dy + 540.0f, &v[i * 4], &v[i * 4 + 1]);
    v[i * 4 + 2] = kUv[i][0];
    v[i * 4 + 3] = kUv[i][1];
  }
  env->SetTexture(0, texture);
  env->SetTextureAddress(0, 2);
  env->SetTextureFilter(0, 1);
  env->SetShaderFloat4(ColorIndex(), colour[0], colour[1], colour[2], colour[3]);
  env->SetVertexStream(0, v, 4 * sizeof(float), 4);
  env->SetPrimitive(0, kTriangleStrip, 0, 4);
  return env->AddDrawCommand(node, key, 0) != nullptr;
}

}  // namespace

void DigImageCorners(int32_t cols, int32_t rows, const DigImagePlacement& placement, uint32_t w, uint32_t h,
                     int32_t size, float out[8]) {
  float cx = 0.0f, cy = 0.0f;
  DigImageCentre(cols, rows, placement.column, placement.row, &cx, &cy);
  const uint32_t longer = w > h ? w : h;
  const float s = longer > 0 ? float(size) / float(longer) : 0.0f;
  const float half_w = float(w) * s * float(kDigImageCellPixels) * 0.5f;
  const float half_h = float(h) * s * float(kDigImageCellPixels) * 0.5f;
  const float angle = float(placement.rotation - 4) * kPi / 4.0f;
  const float c = std::cos(angle), sn = std::sin(angle);
  const float local[4][2] = {{-half_w, -half_h}, {half_w, -half_h}, {-half_w, half_h}, {half_w, half_h}};
  for (int32_t i = 0; i < 4; ++i) {
    out[i * 2] = cx + c * local[i][0] - sn * local[i][1];
    out[i * 2 + 1] = cy + sn * local[i][0] + c * local[i][1];
  }
}

void DigImageShakeOffset(float t, float* dx, float* dy) {
  *dx = *dy = 0.0f;
  if (t == 0.0f) return;
  const float amplitude = 20.0f * (1.0f - t);
  float angle = std::fmod(t * 2.0f * kPi * 6.0f + kPi, 2.0f * kPi);
  if (angle < 0.0f) angle += 2.0f * kPi;
  angle -= kPi;
  *dx = amplitude * std::cos(angle);
  *dy = amplitude * std::sin(angle);
}

void DigGameImageTask::SetPicture(int32_t i, Kt2ResourceFile* file, const float corners[8]) {
  if (i < 0 || i >= kDigImageMax) return;
  files_[i] = file;
  for (int32_t k = 0; k < 8; ++k) corners_[i][k] = corners[k];
}

void DigGameImageTask::PrePhase3() {
  last_draws_ = 0;
  const DigDrawPlace place = host_ != nullptr ? host_->Get2DLayer() : DigDrawPlace{};
  if (place.env == nullptr || place.node == nullptr || place.env->packet() == nullptr) return;
  KtEnv* env = place.env;
  env->PushState();
  env->ResetFixedState();
  env->SetVirtualScreen(1920.0f, 1080.0f);
  if (place.color != nullptr) env->SetRenderTarget(0, place.color);
  if (place.depth != nullptr) env->SetRenderTarget(kKtRenderTargetDepth, place.depth);
  env->SetAlphaBlend();
  env->SetDepthTest(1, kCompareAlways);
  env->SetDepthWrite(0);
  env->SetCullMode(0);
  env->SetVertexShader(GetBuiltinVertexShader(kVsTexturedConstant));
  env->SetPixelShader(GetBuiltinPixelShader(kPsTexturedColour));
  env->SetVertexDeclaration(GetVertexDeclarationP2T());
  env->SetDefaultDrawCallback();
  for (int32_t i = 0; i < kDigImageMax; ++i) {
    const int32_t display = record_.display[i];
    if (display == kDigImageHidden || files_[i] == nullptr) continue;
    float dx = 0.0f, dy = 0.0f;
    DigImageShakeOffset(record_.shake_time[i], &dx, &dy);
    const float fade = record_.fade[i];
    Kt2Texture* picture = files_[i]->GetTexture(0);
    Kt2Texture* second = files_[i]->GetTexture(1);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    switch (display) {
      case kDigImagePulse: {
        last_draws_ += DrawQuad(env, place.node, corners_[i], dx, dy, picture, white, kPictureKey);
        const float glow[4] = {0.5f + fade, 0.5f + fade, 0.5f + fade, 1.0f};
        last_draws_ += DrawQuad(env, place.node, corners_[i], dx, dy, second, glow, kPulseKey);
        break;
      }
      case kDigImageDark: {
        const float dark[4] = {1.0f - fade, 1.0f - fade, 1.0f - fade, 1.0f};
        last_draws_ += DrawQuad(env, place.node, corners_[i], dx, dy, picture, dark, kPictureKey);
        break;
      }
      case kDigImageFlash: {
        // The texel plus the flash's level: the picture, then the same picture
        // added over itself at that level.
        last_draws_ += DrawQuad(env, place.node, corners_[i], dx, dy, picture, white, kPictureKey);
        if (fade > 0.0f) {
          env->SetBlendFactor(kSrcAlpha, kOne, kZero, kOne);
          const float add[4] = {fade, fade, fade, 1.0f};
          last_draws_ += DrawQuad(env, place.node, corners_[i], dx, dy, picture, add, kPictureKey);
          env->SetBlendFactor(kSrcAlpha, kInvSrcAlpha, kSrcAlpha, kInvSrcAlpha);
        }
        break;
      }
      case kDigImageDugOut:
        last_draws_ += DrawQuad(env, place.node, corners_[i], dx, dy, second != nullptr ? second : picture, white,
                                kPictureKey);
        break;
      default:
        last_draws_ += DrawQuad(env, place.node, corners_[i], dx, dy, picture, white, kPictureKey);
        break;
    }
  }
  env->PopState();
}
