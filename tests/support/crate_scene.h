#pragma once
// The light render tests' scene: a crate (1 x 1 x 1, standing on the floor at
// the origin) seen from (3, 3.5, -5) towards (0, 0.3, 0), 50 degrees of view,
// the sun falling down, to the right and towards the camera. Its camera, the
// crate as a shadow caster draws it, the scene's depth and colour ray-cast on
// the CPU (as the opaque pass would leave them), and a two-cascade shadow
// server fitted to the view.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "kernel/matrix_functions.h"
#include "model/kt2_light.h"
#include "model/kt2_light_resource.h"
#include "model/light_shader_blocks.h"
#include "model_components/shadow_server.h"
#include "resource/shader_parameter_manager.h"
#include "support/shadow_view.h"

namespace q7test {

struct CrateScene {
  static constexpr int32_t kSize = 96;    // the pictures' side
  static constexpr int32_t kMap = 2048;   // the shadow maps' side
  static constexpr float kNear = 0.5f, kFar = 40.0f, kFov = 50.0f;
  static constexpr KtVector kEye{3.0f, 3.5f, -5.0f, 1.0f}, kTarget{0.0f, 0.3f, 0.0f, 1.0f};

  static Kt2LightCamera Camera() {
    KtMatrix view, projection;
    const KtVector up{0, 1, 0, 0};
    MatrixLookAt(&view, &kEye, &kTarget, &up);
    MatrixPerspectiveFov(&projection, kFov, 1.0f, 1.0f, kNear, kFar);
    return MakeLightCamera(view, projection, kEye);
  }

  // The crate's 12 triangles (36 positions), as a caster draws them; its
  // foot's centre at (x, 0, z).
  static std::vector<float> Triangles(float x = 0.0f, float z = 0.0f) {
    const float c[8][3] = {{x - 0.5f, 0, z - 0.5f}, {x + 0.5f, 0, z - 0.5f}, {x + 0.5f, 1, z - 0.5f},
                           {x - 0.5f, 1, z - 0.5f}, {x - 0.5f, 0, z + 0.5f}, {x + 0.5f, 0, z + 0.5f},
                           {x + 0.5f, 1, z + 0.5f}, {x - 0.5f, 1, z + 0.5f}};
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
    std::vector<float> out;
    for (const auto& f : faces) {
      for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]}) out.insert(out.end(), c[k], c[k] + 3);
    }
    return out;
  }

  // The colours of the ray-cast scene (RGBA8).
  struct Colours {
    uint8_t floor[4];
    uint8_t crate[4];
    uint8_t background[4];  // where nothing is
  };

  // The scene's depth (floor and crate) as the camera sees it, size x size,
  // 1 where nothing is; each surface's colour in `colour`.
  static std::vector<float> Depth(const Kt2LightCamera& camera, int32_t size, const Colours& colours,
                                  std::vector<uint8_t>* colour) {
    colour->resize(size_t(size) * size * 4);
    for (size_t i = 0; i < colour->size(); i += 4) std::memcpy(&(*colour)[i], colours.background, 4);
    KtMatrix inverse_vp;
    MatrixInverse(&inverse_vp, &camera.view_projection, true);
    std::vector<float> depth(size_t(size) * size, 1.0f);
    for (int32_t y = 0; y < size; ++y) {
      for (int32_t x = 0; x < size; ++x) {
        const float nx = (x + 0.5f) / size * 2 - 1, ny = 1 - (y + 0.5f) / size * 2;
        const KtVector a = Kt2LightTransform(KtVector{nx, ny, 0, 1}, inverse_vp);
        const KtVector b = Kt2LightTransform(KtVector{nx, ny, 1, 1}, inverse_vp);
        const float o[3] = {a.x / a.w, a.y / a.w, a.z / a.w};
        const float d[3] = {b.x / b.w - o[0], b.y / b.w - o[1], b.z / b.w - o[2]};
        float t = d[1] < 0 ? -o[1] / d[1] : 1e30f;  // the floor
        // The crate: slabs.
        const float lo[3] = {-0.5f, 0, -0.5f}, hi[3] = {0.5f, 1, 0.5f};
        float t0 = 0, t1 = 1e30f;
        for (int k = 0; k < 3; ++k) {
          float ta = (lo[k] - o[k]) / d[k], tb = (hi[k] - o[k]) / d[k];
          if (ta > tb) std::swap(ta, tb);
          t0 = std::max(t0, ta);
          t1 = std::min(t1, tb);
        }
        const bool crate = t0 <= t1 && t0 < t;
        if (crate) t = t0;
        if (t >= 1e29f) continue;
        std::memcpy(&(*colour)[(size_t(y) * size + x) * 4], crate ? colours.crate : colours.floor, 4);
        const KtVector clip = Kt2LightTransform(KtVector{o[0] + d[0] * t, o[1] + d[1] * t, o[2] + d[2] * t, 1},
                                                camera.view_projection);
        depth[size_t(y) * size + x] = clip.z / clip.w;
      }
    }
    return depth;
  }

  // Two cascades (the near 0.3 of the view, and all of it) over the world the
  // casters stand in, the sun's direction, fitted to the view.
  static bool FitShadows(Op::ShadowServer& server) {
    server.GetCascade(0)->SetSplit(0.0f, 0.3f);
    server.GetCascade(1)->SetSplit(0.0f, 1.0f);
    // The body's points are followed along the light up to the world's bounds.
    for (int32_t i = 0; i < 2; ++i)
      server.GetCascade(i)->SetBounds(KtVector{-12.0f, -1.0f, -12.0f, 1.0f}, KtVector{12.0f, 6.0f, 12.0f, 1.0f});
    server.SetLightDirection(KtVector{0.55f, -1.0f, -0.35f, 0.0f});
    return FitShadowServerToView(server, kEye, kTarget, kFov);
  }
};

// The light pass's screen quad with the state set so far, at `key` in `node`.
inline void AddLightScreenQuad(KtEnv& env, KtPassNode* node, float key = 0.0f) {
  env.SetVertexDeclaration(GetVertexDeclarationP3());
  const Kt2LightMesh* quad = GetLightScreenGeometry(0);
  env.SetVertexStream(0, quad->vertices.data(), 12, quad->GetVertexCount());
  env.SetPrimitive(0, quad->primitive, 0, quad->GetVertexCount());
  env.AddDrawCommand(node, key, 0);
}

// A caster that records the crate (its foot's centre at (x, 0, z)) on the
// calling thread's environment with the shadow depth vertex shader and no
// pixel shader, through the env's camera; it counts its recorded draws.
class CrateCaster : public Op::ShadowCaster {
 public:
  explicit CrateCaster(float x = 0.0f, float z = 0.0f) : triangles_(CrateScene::Triangles(x, z)) {}
  int32_t HasCasters(int32_t, int32_t) override { return 1; }
  void DrawShadowDepth(const KtFrustum&, int32_t, int32_t) override {
    KtEnv* env = KtEnv::GetCurrent();
    if (env == nullptr) return;
    env->UpdateViewProjection();
    env->PushState();
    env->SetVertexShader(GetLightVertexShader(kKt2LightVsShadowDepth));
    env->SetPixelShader(nullptr);
    env->SetDefaultDrawCallback();
    env->SetVertexDeclaration(GetVertexDeclarationP3());
    env->SetVertexStream(0, triangles_.data(), 12, uint32_t(triangles_.size() / 3));
    env->SetPrimitive(0, 4, 0, uint32_t(triangles_.size() / 3));
    if (KtRenderState* state = env->current_state())
      state->SetConstantMatrix(KtShaderParameterManager::GetInstance()->GetIndex("_kt_world_view_projection_matrix"),
                               env->camera()->matrices[kKtCameraViewProjection]);
    if (env->AddDrawCommand(nullptr, 0.0f, 0) != nullptr) ++draws;
    env->PopState();
  }
  int64_t draws = 0;

 private:
  std::vector<float> triangles_;
};

}  // namespace q7test
