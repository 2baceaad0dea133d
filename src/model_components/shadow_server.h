#pragma once
// Directional-light shadows: the shadow server owns a few cascades (two in the
// game), the light direction and the settings; per view it fits every cascade
// to its slice of the camera's depth range (a perspective warp along the view
// inside the light's view, or a plain orthographic fit when the view looks
// along the light), and it lists the models that cast shadows for the depth
// passes. The maps themselves are drawn by whoever implements ShadowDepthPass.
#include <cstdint>

#include "graphics/frustum.h"
#include "kernel/engine_math.h"

class KtCamera;

struct KtEnv;

namespace Op {

// One cascade's settings, as the stage settings and the render manager hand
// them over (48 bytes).
struct ShadowCascadeSettings {
  int32_t fit_mode = 0;  // 0 perspective fit, anything else orthographic
  float split_start = 0.0f;  // fractions of the server's near-far range
  float split_end = 1.0f;
  float fade_fraction = 0.95f;
  KtVector bounds_min{1e33f, 1e33f, 1e33f, 1.0f};
  KtVector bounds_max{-1e33f, -1e33f, -1e33f, 1.0f};
};
static_assert(sizeof(ShadowCascadeSettings) == 48, "the stage settings' record");

struct ShadowServerSettings {
  float near_z = 0.0f;
  float far_z = 0.0f;
  uint32_t color = 0;
  uint32_t shadow_color = 0;  // "shadowColor" of receivers when no cascade exists
  KtVector extra{0.0f, 0.0f, 0.0f, 0.0f};
};

// A model (or character) that draws itself into a shadow map.
class ShadowCaster {
 public:
  virtual ~ShadowCaster() = default;
  // Non-zero when something of it casts shadows for that parameter.
  virtual int32_t HasCasters(int32_t /*parameter*/, int32_t /*argument*/) { return 0; }
  // Draws the casting nodes culled by `planes` (cull view index `cull_view`).
  virtual void DrawShadowDepth(const KtFrustum& /*planes*/, int32_t /*cull_view*/, int32_t /*parameter*/) {}
};

class ShadowMap;

// The drawing side of the depth passes: one call per cascade before its casters.
class ShadowDepthPass {
 public:
  virtual ~ShadowDepthPass() = default;
  virtual void BeginCascade(const ShadowMap& /*cascade*/) {}
  virtual void EndCascade(const ShadowMap& /*cascade*/) {}
};

class ShadowMap {
 public:
  static constexpr uint32_t kFlagClipToBounds = 1u << 2;
  static constexpr uint32_t kFlagBoundsFollowCamera = 1u << 3;
  static constexpr int32_t kPointPoolSize = 100;
  static constexpr int32_t kViewCount = 3;

  ShadowMap(float near_z, float far_z, float field_of_view, int32_t index);

  int32_t GetIndex() const { return index_; }
  // A receiver's matrix: "shadow_matrix0/1" (by `index`, or by the cascade's
  // own index when it is -1) := world x parent (the world alone without a
  // parent); the env's state leaves a constant that already holds it alone.
  void SetShadowMatrix(KtEnv& env, const KtMatrix& world, const KtMatrix* parent, int32_t index) const;
  uint32_t GetFlags() const { return flags_; }
  void SetFlag(uint32_t flag) { flags_ |= flag; }

  // The depth target's size: the parameter vector's x and y are its reciprocals.
  void SetTargetSize(int32_t width, int32_t height);
  int32_t GetTargetWidth() const { return width_; }
  int32_t GetTargetHeight() const { return height_; }

  void SetSettings(const ShadowCascadeSettings& settings);
  void GetSettings(ShadowCascadeSettings* out) const;
  void SaveSettings();
  void RestoreSettings();
  void SetSplit(float start, float end);
  void SetNearFar(float near_z, float far_z);
  void SetFadeFraction(float fraction);
  void SetFieldOfView(float degrees);
  float GetFieldOfView() const { return fov_current_; }
  // Both the current and the stored box.
  void SetBounds(const KtVector& minimum, const KtVector& maximum);
  // How many of the pool's points a body may take (8 to 100; 100 at first).
  void SetPointLimit(int32_t limit) { point_limit_ = limit < 8 ? 8 : (limit > kPointPoolSize ? kPointPoolSize : limit); }

  float GetSplitNear() const { return split_near_; }
  float GetSplitFar() const { return split_far_; }
  // (1/width, 1/height, fade start, 1/(fade end - fade start)): "shadowParam0/1".
  const KtVector& GetParameters() const { return parameters_; }
  const KtMatrix& GetLightView() const { return light_view_; }
  const KtMatrix& GetLightProjection() const { return light_projection_; }
  const KtMatrix& GetLightViewProjection() const { return light_view_projection_; }
  // The caster culling volume of a view (0-2); view 0's for any other index.
  const KtFrustum& GetPlanes(int32_t view_index) const;
  const KtFrustum& GetSplitFrustum() const { return split_frustum_; }

  // The last fit: its body's points, whether the body fell back to a box
  // (the pool would have overrun, or nothing was left), whether the
  // orthographic fit was taken.
  int32_t GetBodyCount() const { return body_count_; }
  const KtVector* GetBody() const { return pool_; }
  bool BodyFellBack() const { return body_fell_back_; }
  bool LastFitOrthographic() const { return last_fit_orthographic_; }

  // One cascade's part of an update: the slice of the view (view x a
  // perspective with field of view and scales), the body, the fit and the
  // plane set of `view_index`. `light` must be a unit vector.
  void Fit(int32_t view_index, const KtMatrix& view_matrix, const KtVector& eye, const KtVector& target,
           float field_of_view, float x_scale, float y_scale, const KtVector& light);

 private:
  void ComputeSplits();
  void BuildBody(const KtVector& light);
  void FitOrthographic(const KtVector& eye, const KtVector& view_direction, const KtVector& light);
  void FitPerspective(const KtVector& eye, const KtVector& view_direction, const KtVector& light, float cosine);

  int32_t index_;
  uint32_t flags_ = 3;
  int32_t width_ = 0;
  int32_t height_ = 0;
  KtVector parameters_{8388608.0f, 8388608.0f, 0.0f, 0.0f};
  float fade_fraction_ = 0.95f;
  int32_t fit_mode_ = 0;
  float near_z_;
  float far_z_;
  KtFrustum split_frustum_{};
  KtFrustum planes_[kViewCount]{};
  float split_near_ = 0.0f;
  float split_far_ = 0.0f;
  float split_start_ = 0.0f;
  float split_end_ = 1.0f;
  KtMatrix light_view_projection_;
  KtMatrix light_view_;
  KtMatrix light_projection_;
  KtVector bounds_min_{1e33f, 1e33f, 1e33f, 1.0f};
  KtVector bounds_max_{-1e33f, -1e33f, -1e33f, 1.0f};
  KtVector stored_min_{1e33f, 1e33f, 1e33f, 1.0f};
  KtVector stored_max_{-1e33f, -1e33f, -1e33f, 1.0f};
  float fov_initial_;
  float fov_current_;
  float half_tangent_ = 0.0f;
  float inverse_half_tangent_ = 0.0f;
  KtVector pool_[kPointPoolSize];
  int32_t body_count_ = 0;
  int32_t point_limit_ = kPointPoolSize;
  bool body_fell_back_ = false;
  bool last_fit_orthographic_ = false;
  ShadowCascadeSettings saved_{};
};

// The view a shadow update fits to.
struct ShadowView {
  KtCamera* camera = nullptr;  // refreshed when dirty; its view matrix is used
  KtVector eye{0.0f, 0.0f, 0.0f, 1.0f};
  KtVector target{0.0f, 0.0f, 1.0f, 1.0f};
  float field_of_view = 60.0f;  // degrees
  float x_scale = 1.0f;  // the screen block's two scale values
  float y_scale = 1.0f;
};

class ShadowServer {
 public:
  static constexpr int32_t kMaxCasters = 512;

  // The game's one server: Create does nothing when it exists.
  static ShadowServer* Create(float near_z, float far_z, float field_of_view, int32_t cascade_count);
  static ShadowServer* GetInstance();  // null before Create
  static void Destroy();

  ShadowServer(float near_z, float far_z, float field_of_view, int32_t cascade_count);
  ~ShadowServer();
  ShadowServer(const ShadowServer&) = delete;
  ShadowServer& operator=(const ShadowServer&) = delete;

  int32_t GetCascadeCount() const { return cascade_count_; }
  ShadowMap* GetCascade(int32_t index) const;

  void SetSettings(const ShadowServerSettings& settings);
  void GetSettings(ShadowServerSettings* out) const;
  // The server's and every cascade's settings, aside and back.
  void SaveSettings();
  void RestoreSettings();
  void SetNearFar(float near_z, float far_z);

  // Stored as given; an update with a zero direction fits nothing.
  void SetLightDirection(const KtVector& direction) { light_direction_ = direction; }
  const KtVector& GetLightDirection() const { return light_direction_; }
  const KtMatrix& GetLightView() const { return light_view_; }
  const KtMatrix& GetInverseLightView() const { return inverse_light_view_; }

  // Only cascade 0 is fitted and drawn in single-map mode.
  void SetSingleMapMode(int32_t on) { single_map_ = on; }
  int32_t IsSingleMapMode() const { return single_map_; }
  void SetDrawEnabled(int32_t on) { draw_enabled_ = on; }

  // Listed when fewer than 512 are and the caster has something to cast.
  void AddCaster(ShadowCaster* caster, int32_t parameter);
  void AddCharacter(ShadowCaster* character, int32_t parameter, int32_t argument);
  void ClearCasters() { caster_count_ = 0; }
  void ClearCharacters() { character_count_ = 0; }
  int32_t GetCasterCount() const { return caster_count_; }
  int32_t GetCharacterCount() const { return character_count_; }

  // Fits every cascade to the view. False, and nothing fitted, without a
  // camera or with a zero light direction.
  bool Update(int32_t view_index, const ShadowView* view);
  // Every cascade through `pass`, each listed caster into it.
  void DrawDepth(int32_t view_index, ShadowDepthPass& pass);
  void DrawDepthCharacter(int32_t view_index, ShadowDepthPass& pass);

 private:
  struct Entry {
    ShadowCaster* caster;
    int32_t parameter;
  };
  int32_t ActiveCascades() const;
  void Draw(int32_t view_index, ShadowDepthPass& pass, const Entry* entries, int32_t count);

  ShadowMap** cascades_ = nullptr;
  int32_t cascade_count_ = 0;
  float near_z_;
  float far_z_;
  KtVector light_direction_{0.0f, 0.0f, 0.0f, 0.0f};
  KtVector extra_{0.0f, 0.0f, 0.0f, 0.0f};
  KtMatrix light_view_;
  KtMatrix inverse_light_view_;
  int32_t draw_enabled_ = 1;
  Entry casters_[kMaxCasters];
  int32_t caster_count_ = 0;
  Entry characters_[kMaxCasters];
  int32_t character_count_ = 0;
  uint32_t color_ = 0;
  uint32_t shadow_color_ = 0;
  int32_t single_map_ = 0;
  ShadowServerSettings saved_{};
};

}  // namespace Op
