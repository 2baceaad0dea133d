#pragma once
// A stage's sea: a flat water plane at the parameters' height, drawn with a
// reflection of the scene above it, a refraction of the scene behind it and
// two scrolling normal maps. MapSea owns the sea's render targets (or uses
// ones it is given) and records its passes into nodes it makes under the
// view's SEA node each frame; MapSeaShading holds the shaders, parameters and
// animation.
//
// Per frame, on the window thread, pass 3 of each drawn view: SetupNodes,
// DrawRefraction and BeginReflection before the scene's tasks draw (their
// commands then go into "Map::Sea::Reflect" through the mirrored camera),
// EndReflection and DrawSurface after them. The node order makes the frame
// run the reflection clear, the reflection, the refraction copy and the
// surface, whatever the recording order. Update advances the animation once
// per frame whether or not the sea is drawn.
//
// Targets that could not be made (no memory, no texture on the device) leave
// the sea undrawable: every pass then records nothing and one log line says
// so, rather than drawing into a missing target.
#include <cstdint>

#include "model_components/map_sea_shading.h"
#include "resource/render_target_textures.h"

class Kt2RenderBuffer;
struct KtEnv;
struct KtMatrix;
struct KtPassNode;
struct KtRenderTarget;

class MapSea {
 public:
  enum Node : int32_t {
    kNodeReflectClear,
    kNodeReflect,
    kNodeRefractClear,
    kNodeRefract,
    kNodeFinalClear,
    kNodeFinal,
    kNodeCount,
  };
  static constexpr const char* kRootNodeName = "Map::Sea::Root";
  static const char* const kNodeNames[kNodeCount];
  static constexpr int32_t kTargetSize = 256;

  // Given targets are used as they are (never deleted here); null ones are
  // made (the game passes four nulls).
  MapSea(KtRenderTarget* reflection_color, KtRenderTarget* reflection_depth, KtRenderTarget* refraction_color,
         KtRenderTarget* refraction_depth);
  ~MapSea();
  MapSea(const MapSea&) = delete;
  MapSea& operator=(const MapSea&) = delete;

  // Nothing when already set up. A missing reflection depth shares the
  // refraction depth target.
  void SetTargets(KtRenderTarget* reflection_color, KtRenderTarget* reflection_depth,
                  KtRenderTarget* refraction_color, KtRenderTarget* refraction_depth);
  // Deletes the targets (and buffers) this object made, through the deferred
  // release; forgets the nodes; releases the shading.
  void ReleaseTargets();

  void SetParams(const MapSeaParams& params) { shading_->SetParams(params); }
  // Normal map 0 or 1 (texture 0 of the file is used).
  void SetNormalMap(int32_t index, Kt2ResourceFile* file) { shading_->SetNormalMap(index, file); }

  // Pass 3, before the scene draws. `source_color` is the current colour
  // target (the scene drawn so far), copied into the refraction target.
  void SetupNodes(KtEnv* env);
  void DrawRefraction(KtEnv* env, KtRenderTarget* source_color);
  // Pushes the reflection state (targets, node, mirrored camera) that stays
  // open until EndReflection.
  void BeginReflection(KtEnv* env);
  // Pass 3, after the scene draws. `depth_target` is the current depth
  // target; `world` null is the identity; `refraction_color` null is this
  // sea's. Nothing while visible is 0.
  void EndReflection(KtEnv* env);
  void DrawSurface(KtEnv* env, KtRenderTarget* depth_target, const KtMatrix* world, KtRenderTarget* refraction_color);
  // Once per frame: the shading's animation.
  void Update() { shading_->Advance(); }

  // Whether the passes record anything: set up, shaders made, and every
  // target made with its texture.
  bool IsDrawable() const;

  KtRenderTarget* GetReflectionColor() const { return reflection_color_; }
  KtRenderTarget* GetReflectionDepth() const { return reflection_depth_; }
  KtRenderTarget* GetRefractionColor() const { return refraction_color_; }
  KtRenderTarget* GetRefractionDepth() const { return refraction_depth_; }
  MapSeaShading* GetShading() const { return shading_; }
  MapSeaParams& GetParams() { return shading_->params(); }
  float GetHeight() const { return shading_->params().height; }
  int32_t GetVisible() const { return visible_; }
  void SetVisible(int32_t visible) { visible_ = visible; }
  // This frame's node (null before SetupNodes or when the sea is skipped).
  KtPassNode* GetNode(Node node) const { return nodes_[node]; }
  Kt2ResourceFile* GetNormalMap(int32_t index) const { return shading_->GetNormalMap(index); }
  bool IsSetUp() const { return set_up_ != 0; }
  // Which of reflection colour, reflection depth, refraction colour,
  // refraction depth this object made.
  bool OwnsTarget(int32_t which) const;

  // The mirror of `view` about the plane y = height (row vectors: R x V).
  static void MirrorView(KtMatrix* out, const KtMatrix& view, float height);

 private:
  // A buffer and from it a target of the kind, 256 x 256; null on failure.
  static KtRenderTarget* _MakeTarget(int32_t kind, const char* name, uint32_t flags, Kt2RenderBuffer** buffer);
  // What the first target the sea cannot draw with is, or null when all four serve.
  const char* _UnusableTarget() const;

  KtRenderTarget* reflection_color_ = nullptr;
  KtRenderTarget* reflection_depth_ = nullptr;
  KtRenderTarget* refraction_color_ = nullptr;
  KtRenderTarget* refraction_depth_ = nullptr;
  Kt2RenderBuffer* refraction_color_buffer_ = nullptr;
  Kt2RenderBuffer* refraction_depth_buffer_ = nullptr;
  Kt2RenderBuffer* reflection_color_buffer_ = nullptr;
  Kt2RenderBuffer* reflection_depth_buffer_ = nullptr;
  MapSeaShading* shading_ = nullptr;
  KtPassNode* nodes_[kNodeCount] = {};
  int32_t visible_ = 0;
  int32_t set_up_ = 0;
  bool reflection_open_ = false;  // BeginReflection pushed a state that EndReflection pops
  bool skip_logged_ = false;
  KtRenderTargetTextures<8> textures_;  // the sea's four targets, sources and a given refraction
};
