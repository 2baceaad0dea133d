#pragma once
// The shadow maps' GPU side: one depth target per cascade ("SHADOW_MAP00",
// "SHADOW_MAP01", ...), their clear, the depth pass that draws the shadow
// server's casters into each (through the cascade's light view and
// projection, front faces culled), and their binding for the receivers:
// cascade i in texture slot 7 + i, bordered with white (depth 1: lit outside
// the map), filtered, read through a comparison sampler. Window thread.
#include <cstdint>

#include "model_components/shadow_server.h"
#include "resource/render_target_textures.h"

struct KtEnv;
struct KtPassNode;
struct KtRenderTarget;

namespace Op {

class ShadowMapTargets {
 public:
  static constexpr int32_t kMaxCascades = 4;
  static constexpr int32_t kFirstTextureSlot = 7;
  // The sampler comparison code the receivers read the maps with: less or equal.
  static constexpr int32_t kCompareLessEqual = 4;

  ShadowMapTargets() = default;
  ~ShadowMapTargets() { Release(); }
  ShadowMapTargets(const ShadowMapTargets&) = delete;
  ShadowMapTargets& operator=(const ShadowMapTargets&) = delete;

  // A depth target of width x height per cascade of `server` (at most four),
  // and each cascade's size told (its "shadowParam" x and y). False, and
  // nothing kept, when the device cannot make one.
  bool Create(ShadowServer& server, int32_t width, int32_t height);
  void Release();
  int32_t GetCount() const { return count_; }
  KtRenderTarget* GetTarget(int32_t index) const;
  // The texture item over a map, for binding it elsewhere; null outside.
  Kt2Texture* GetTexture(int32_t index);

  // Records, into a node "SHADOW_MAP CLEAR" made under `parent`, each map's
  // depth cleared to the maximum.
  void ClearMaps(KtEnv& env, KtPassNode* parent);
  // Each cascade in slot 7 + index (the only one also as cascade 1), with
  // "shadowParam0/1" and "shadow_matrix0/1" (its light view x projection).
  void BindMaps(KtEnv& env, const ShadowServer& server, int32_t compare = kCompareLessEqual);

 private:
  KtRenderTarget* targets_[kMaxCascades] = {};
  int32_t count_ = 0;
  KtRenderTargetTextures<kMaxCascades> textures_{KtRenderTargetTextureCache::WhenFull::kRefuse};
};

// The depth pass of one view: each cascade in a node "SHADOW_MAP DRAW" made
// under `parent` (after the clear's), with its target, viewport, light camera
// and depth state around the casters the server hands it. The casters draw
// through the env's camera (view = the light view, projection = the light
// projection).
class ShadowDepthPassGpu : public ShadowDepthPass {
 public:
  ShadowDepthPassGpu(KtEnv& env, ShadowMapTargets& targets, KtPassNode* parent)
      : env_(env), targets_(targets), node_(parent) {}
  void BeginCascade(const ShadowMap& cascade) override;
  void EndCascade(const ShadowMap& cascade) override;

 private:
  KtEnv& env_;
  ShadowMapTargets& targets_;
  KtPassNode* node_;
};

}  // namespace Op
