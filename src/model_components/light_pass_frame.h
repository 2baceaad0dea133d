#pragma once
// Op::LightPassFrame: the engine lights of one view laid over a frame whose
// models drew their colour and depth (the opaque pass). Three steps, recorded
// into a node "LIGHT" under the caller's node (so after every command the
// opaque pass recorded there):
//   1. the geometry buffer from the scene's depth: the normal of each pixel
//      from its neighbours' depths, with a fixed gloss and specular strength,
//      and the depth copied aside (the depth target keeps the volume lights'
//      stencil while the light shaders read the copy); only where a surface
//      lies (the scene's depth its read-only depth target meanwhile);
//   2. the lights, each its full-screen draw (only where a surface lies)
//      or its volume's stencil draws (the ambient ones summed into the
//      diffuse target's clear colour),
//      adding half their diffuse and half their specular light into two
//      targets; a full-screen light whose reach is bounded (the smooth
//      fall-off, nothing beyond its range) is drawn through its volume when
//      the volume lies wholly before the eye (its shader then runs only where
//      a surface lies inside it), else cut to its sphere's rectangle on the
//      screen: the same pixels lit at a fraction of the cost;
//   3. the scene's colour multiplied by the diffuse light and the specular
//      light added, both scaled by the sun's shadow where the shadow maps say
//      something lies nearer the sun ("shadowColor" there, white elsewhere;
//      how much of the sun reaches each surface read from the maps once a
//      pixel into the depth copy's target before the two draws, where a
//      surface lies); without
//      maps by shaders that read none.
// Window thread. The targets follow the scene target's size.
#include <cstdint>
#include <vector>

#include "model/kt2_light.h"
#include "resource/render_target_textures.h"

struct KtEnv;
struct KtPassNode;
struct KtRenderTarget;

namespace Op {

class ShadowMapTargets;
class ShadowServer;

class LightPassFrame {
 public:
  // What the last Record drew.
  struct Counts {
    int32_t full_screen = 0;
    int32_t volume = 0;
    int32_t culled = 0;
    int32_t scissored = 0;  // full-screen draws cut to their rectangle
    int32_t ambient_cleared = 0;  // ambient lights given by the clear (Record)
    int32_t through_volume = 0;  // full-screen lights drawn through their volumes (counted in volume too)
  };

  LightPassFrame() = default;
  ~LightPassFrame() { Release(); }
  LightPassFrame(const LightPassFrame&) = delete;
  LightPassFrame& operator=(const LightPassFrame&) = delete;

  // The scene: its colour (lit in place) and its depth (tested, its stencil
  // used by the volume lights, read through a texture for the buffer).
  struct Scene {
    KtRenderTarget* color = nullptr;
    KtRenderTarget* depth = nullptr;
  };
  // The shadow: the server's cascades in their maps, and the colour a shadowed
  // surface's light is scaled by. Without a server or maps nothing is shadowed.
  struct Shadow {
    const ShadowServer* server = nullptr;
    ShadowMapTargets* maps = nullptr;
    float color[3] = {1.0f, 1.0f, 1.0f};
  };

  // Records the three steps; false (nothing recorded) when the scene lacks a
  // target, a shader is missing or the pass's own targets cannot be made.
  bool Record(KtEnv& env, KtPassNode* parent, const Kt2LightCamera& camera, const Kt2Light* const* lights,
              int32_t count, const Scene& scene, const Shadow& shadow);
  void Release();
  const Counts& GetCounts() const { return counts_; }
  // The bytes of the pass's own targets (0 before the first Record). Views
  // that draw one after another into targets of one size share them: each
  // view's three steps run before the next view's begin.
  uint64_t GetTargetBytes() const;

  // Step 2 alone, into the env's targets and node as they are (blend, depth
  // and the geometry buffer's textures the caller's): each light's draw for
  // a picture of `width` x `height` pixels, the counts updated.
  void DrawLights(KtEnv& env, const Kt2LightCamera& camera, const Kt2Light* const* lights, int32_t count,
                  float width, float height);

  // Cutting bounded full-screen lights to their rectangle (on by default).
  void SetScissorLights(bool on) { scissor_lights_ = on; }
  // A bounded full-screen light whose volume lies wholly in front of the eye
  // (beyond the near plane) drawn through its volume's stencil instead (on
  // by default): only the pixels whose surface lies inside the volume run
  // its shader, not its whole rectangle, and nothing beyond its range lights.
  void SetVolumeBoundedLights(bool on) { volume_bounded_ = on; }
  // Whether a bounded light's volume lies in front of the eye's near plane
  // with room to spare, so its faces are neither clipped nor around the eye.
  static bool IsVolumeInFront(const Kt2LightCamera& camera, const Kt2LightSphere& sphere);

  // The pixel rectangle (left, top, right, bottom) of a camera's picture of
  // `width` x `height` pixels that holds the sphere's projection; false when
  // no rectangle smaller than the picture can be given (the sphere reaches
  // behind the eye's plane or covers the picture).
  static bool SphereScreenRect(const Kt2LightCamera& camera, const KtVector& centre, float radius, float width,
                               float height, float rect[4]);

 private:
  bool _MakeTargets(int32_t width, int32_t height);

  KtRenderTarget* normal_ = nullptr;
  KtRenderTarget* depth_copy_ = nullptr;
  KtRenderTarget* diffuse_ = nullptr;
  KtRenderTarget* specular_ = nullptr;
  KtRenderTargetTextures<5> textures_{KtRenderTargetTextureCache::WhenFull::kGiveUpOldest};
  Counts counts_;
  bool scissor_lights_ = true;
  bool volume_bounded_ = true;
  std::vector<const Kt2Light*> lights_;  // Record's lights other than the ambient ones
};

}  // namespace Op
