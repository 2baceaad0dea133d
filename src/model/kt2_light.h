#pragma once
// Kt2Light: the base of the engine's light kinds (0 ambient, 1 directional,
// 2 point, 3 spot, 4 cylinder, 5 directional radial, 6 spot projector). A
// light holds its parameter blocks, its kind, the shared resource of its kind
// and two flags. Lights are deferred: each draws a full-screen quad or a
// closed volume over the geometry buffer; which one is the light's
// classification (range not above 0: always the full-screen pass).
#include <cstdint>

#include "graphics/frustum.h"
#include "kernel/engine_math.h"
#include "model/kt2_light_parameter.h"
#include "model/kt2_light_resource.h"

struct KtEnv;
class Kt2PixelShader;
class Kt2VertexShader;

enum : int32_t {
  kKt2LightAmbient = 0,
  kKt2LightDirectional = 1,
  kKt2LightPoint = 2,
  kKt2LightSpot = 3,
  kKt2LightCylinder = 4,
  kKt2LightDirectionalRadial = 5,
  kKt2LightSpotProjector = 6,
};

struct Kt2LightDrawQuery {
  int32_t culled = 0;
  int32_t mode = 0;     // 0 full screen, 1 volume with stencil
  int32_t variant = 0;  // pixel-shader variant of the resource
};

// A light's bounding sphere in world space: centre (w 1) and radius.
struct Kt2LightSphere {
  KtVector centre{0.0f, 0.0f, 0.0f, 1.0f};
  float radius = 0.0f;
};

// The camera a light is classified against and draws with: view,
// projection, view x projection, the inverses the light shaders take back to
// view and world space, the world-space frustum of the product and the eye.
struct Kt2LightCamera {
  KtMatrix view;
  KtMatrix view_projection;
  KtFrustum frustum;
  KtVector eye;
  KtMatrix projection;
  KtMatrix projection_inverse;
  KtMatrix view_inverse;
};
// From a view, a projection and the eye (world space).
Kt2LightCamera MakeLightCamera(const KtMatrix& view, const KtMatrix& projection, const KtVector& eye);
// The view's region the env's state draws in: the reference of its stencil
// test (on, equal to a non-zero reference), else 0. A volume light drawn in
// a region marks and restores the stencil around that reference.
int32_t Kt2LightRegionReference(KtEnv& env);
// 1 when the sphere is outside the frustum or, seen through the view, not
// above 0.5 in radius (too small to light a pixel worth the draw).
int32_t IsLightSphereCulled(const Kt2LightCamera& camera, const KtVector& centre, float radius);

class Kt2Light {
 public:
  // A null resource takes the kind's shared one (GetLightResource).
  Kt2Light(const char* name, int32_t kind, Kt2LightResource* resource);
  virtual ~Kt2Light();
  Kt2Light(const Kt2Light&) = delete;
  Kt2Light& operator=(const Kt2Light&) = delete;

  // 1.0: every colour constant of every kind is multiplied by it.
  virtual float GetIntensityScale() const { return 1.0f; }
  // The sphere the light's classification culls with (world matrix applied
  // when given); radius 0 for kinds without a reach.
  virtual Kt2LightSphere GetBoundSphere(const KtMatrix* world) const;
  // Culled and mode come from the view (the light pass); this gives the
  // variant, and mode 0 for a light whose range is not above 0.
  virtual Kt2LightDrawQuery ClassifyVariant() const;
  // The light's query for a camera: kinds without a range, and lights whose
  // range is not above 0, take the full-screen pass; others are culled by
  // their bounding sphere and take the volume pass only when their sphere is
  // small against its projected depth. A sphere that holds the eye always
  // takes the full-screen pass: seen from inside, the volume's stencil draws
  // would light nothing and leave their marks for the next light.
  Kt2LightDrawQuery Classify(const Kt2LightCamera& camera, const KtMatrix* world) const;

  // Records the light into `env` (kt2_light_draw.cpp): when enabled, the
  // classification's pass unless culled. The env's pass node, targets and
  // blend are the caller's: the light pass adds its two outputs into two
  // colour targets over a depth-stencil target that holds the scene's depth.
  void Draw(KtEnv& env, const Kt2LightCamera& camera, const KtMatrix* world) const;
  // The light pass: mode 0 one full-screen draw; mode 1 the volume's two
  // stencil draws (mark behind the back faces, light the marked pixels in
  // front of the front faces and clear every mark the front faces cover);
  // any other mode records nothing.
  void DrawLight(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                 const KtMatrix* world) const;
  // The volume view: the light's frame or wire mesh in its colour.
  void DrawVolume(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                  const KtMatrix* world) const;
  // The constants of the light pass and of the volume view (none here).
  virtual void SetLightConstants(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                                 const KtMatrix* world) const;
  virtual void SetVolumeConstants(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                                  const KtMatrix* world) const;
  // The light's own pixel shader `own` (the resource's numbering), null when the shaders cannot be had.
  Kt2PixelShader* GetOwnPixelShader(int32_t own) const;

  const char* GetName() const { return name_; }
  int32_t GetKind() const { return kind_; }
  Kt2LightResource* GetResource() const { return resource_; }
  int32_t GetEnable() const { return enable_; }
  void SetEnable(int32_t enable) { enable_ = enable; }
  int32_t GetDrawVolume() const { return draw_volume_; }
  void SetDrawVolume(int32_t value) { draw_volume_ = value; }

  // The live lights of the process (a list made and changed under a lock:
  // lights are made on the loading threads as well as the window thread).
  static int32_t GetLiveCount();

 private:
  Kt2Light* previous_ = nullptr;
  Kt2Light* next_ = nullptr;
  const char* name_;
  int32_t kind_;
  Kt2LightResource* resource_;
  int32_t enable_ = 1;
  int32_t draw_volume_ = 0;
};

class Kt2LightAmbient : public Kt2Light, public Kt2LightParameterColor, public Kt2LightParameterIntensity {
 public:
  Kt2LightAmbient(const char* name, Kt2LightResource* resource);
  Kt2LightAmbient(const char* name, Kt2LightResource* resource, const KtVector& color, float intensity);
  void SetLightConstants(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                         const KtMatrix* world) const override;
  void SetVolumeConstants(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                          const KtMatrix* world) const override;
};

class Kt2LightDirectional : public Kt2Light,
                            public Kt2LightParameterColor,
                            public Kt2LightParameterDirection,
                            public Kt2LightParameterIntensity {
 public:
  Kt2LightDirectional(const char* name, Kt2LightResource* resource);
  Kt2LightDirectional(const char* name, Kt2LightResource* resource, const KtVector& color, const KtVector& direction,
                      float intensity);
  void SetLightConstants(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                         const KtMatrix* world) const override;
  void SetVolumeConstants(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                          const KtMatrix* world) const override;
};

class Kt2LightPoint : public Kt2Light,
                      public Kt2LightParameterColor,
                      public Kt2LightParameterPosition,
                      public Kt2LightParameterAttenuationRange,
                      public Kt2LightParameterIntensity {
 public:
  Kt2LightPoint(const char* name, Kt2LightResource* resource);
  Kt2LightPoint(const char* name, Kt2LightResource* resource, const KtVector& color, const KtVector& position,
                const KtVector& attenuation, float intensity, float cut_off, float range);
  Kt2LightSphere GetBoundSphere(const KtMatrix* world) const override;
  Kt2LightDrawQuery ClassifyVariant() const override;
  void SetLightConstants(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                         const KtMatrix* world) const override;
  void SetVolumeConstants(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                          const KtMatrix* world) const override;
  // The unit mesh scaled and placed in world space (before the world matrix).
  KtMatrix BuildVolumeMatrix() const;
};

class Kt2LightSpot : public Kt2Light,
                     public Kt2LightParameterColor,
                     public Kt2LightParameterPosition,
                     public Kt2LightParameterDirection,
                     public Kt2LightParameterAttenuationRange,
                     public Kt2LightParameterAngle,
                     public Kt2LightParameterDispersion,
                     public Kt2LightParameterIntensity {
 public:
  Kt2LightSpot(const char* name, Kt2LightResource* resource);
  Kt2LightSpot(const char* name, Kt2LightResource* resource, const KtVector& color, const KtVector& position,
               const KtVector& direction, const KtVector& attenuation, float angle, float dispersion, float intensity,
               float cut_off, float range);
  // max(R, tan(a) R B), a the angle clamped to 0 .. just under 90 degrees.
  float GetBoundRadius() const;
  Kt2LightSphere GetBoundSphere(const KtMatrix* world) const override;
  Kt2LightDrawQuery ClassifyVariant() const override;
  void SetLightConstants(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                         const KtMatrix* world) const override;
  void SetVolumeConstants(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                          const KtMatrix* world) const override;
  // The unit mesh scaled and placed in world space (before the world matrix).
  KtMatrix BuildVolumeMatrix() const;
};

class Kt2LightCylinder : public Kt2Light,
                         public Kt2LightParameterColor,
                         public Kt2LightParameterPosition2,
                         public Kt2LightParameterAttenuationRange,
                         public Kt2LightParameterAngle,
                         public Kt2LightParameterDispersion,
                         public Kt2LightParameterIntensity {
 public:
  Kt2LightCylinder(const char* name, Kt2LightResource* resource);
  Kt2LightCylinder(const char* name, Kt2LightResource* resource, const KtVector& color, const KtVector& start,
                   const KtVector& end, const KtVector& attenuation, float angle, float dispersion, float intensity,
                   float cut_off, float range);
  // |end - start| / 2 + R B.
  float GetBoundRadius() const;
  Kt2LightSphere GetBoundSphere(const KtMatrix* world) const override;
  // Variants 2 and 3 (the edge shaders) when the angle is below 90 or the
  // dispersion above 0. The angle is radians and is compared with 90 as the
  // light data has always been drawn that way: any real cone takes the edge
  // shader.
  Kt2LightDrawQuery ClassifyVariant() const override;
  void SetLightConstants(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                         const KtMatrix* world) const override;
  void SetVolumeConstants(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                          const KtMatrix* world) const override;
  // The unit mesh scaled and placed in world space (before the world matrix).
  KtMatrix BuildVolumeMatrix() const;
};

// A spot light that also projects an image (a texture item, not owned; null
// binds none) through a projector matrix made from its position, direction,
// cone angle and a roll about its axis (degrees).
class Kt2LightSpotProjector : public Kt2Light,
                              public Kt2LightParameterColor,
                              public Kt2LightParameterPosition,
                              public Kt2LightParameterDirection,
                              public Kt2LightParameterAttenuationRange,
                              public Kt2LightParameterAngle,
                              public Kt2LightParameterOrientation,
                              public Kt2LightParameterDispersion,
                              public Kt2LightParameterIntensity {
 public:
  Kt2LightSpotProjector(const char* name, Kt2LightResource* resource, const void* image);
  Kt2LightSpotProjector(const char* name, Kt2LightResource* resource, const void* image, const KtVector& color,
                        const KtVector& position, const KtVector& direction, const KtVector& attenuation, float angle,
                        float dispersion, float orientation, float intensity, float cut_off, float range);
  const void* GetImage() const { return image_; }
  void SetImage(const void* image) { image_ = image; }
  float GetBoundRadius() const;
  Kt2LightSphere GetBoundSphere(const KtMatrix* world) const override;
  Kt2LightDrawQuery ClassifyVariant() const override;
  void SetLightConstants(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                         const KtMatrix* world) const override;
  void SetVolumeConstants(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                          const KtMatrix* world) const override;
  KtMatrix BuildVolumeMatrix() const;
  // World space to the image: (u w, v w, w, w) with u, v the image's coordinates.
  KtMatrix BuildProjectorMatrix(const KtMatrix* world) const;

 private:
  const void* image_ = nullptr;
};

// A directional light confined to a cylinder: it travels from the start
// along the axis to the end, is cut off softly at the range around the axis
// (from 1 - dispersion of it) and weakens with the distance from the start plane.
class Kt2LightDirectionalRadial : public Kt2Light,
                                  public Kt2LightParameterColor,
                                  public Kt2LightParameterPosition2,
                                  public Kt2LightParameterAttenuationRange,
                                  public Kt2LightParameterDispersion,
                                  public Kt2LightParameterIntensity {
 public:
  Kt2LightDirectionalRadial(const char* name, Kt2LightResource* resource);
  Kt2LightDirectionalRadial(const char* name, Kt2LightResource* resource, const KtVector& color,
                            const KtVector& start, const KtVector& end, const KtVector& attenuation, float dispersion,
                            float intensity, float cut_off, float range);
  Kt2LightSphere GetBoundSphere(const KtMatrix* world) const override;
  Kt2LightDrawQuery ClassifyVariant() const override;
  void SetLightConstants(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                         const KtMatrix* world) const override;
  void SetVolumeConstants(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                          const KtMatrix* world) const override;
  KtMatrix BuildVolumeMatrix() const;
};

// Row-vector product of a point or direction (all four components) with a matrix.
KtVector Kt2LightTransform(const KtVector& v, const KtMatrix& m);

// The light shaders of light_shader_blocks.h as shader items, made at the
// first use (under the resource build lock) and freed by the "Light"
// module's SoftFinal; null when an item cannot be made.
Kt2PixelShader* GetLightPixelShader(int32_t index);
Kt2VertexShader* GetLightVertexShader(int32_t index);
void DestroyLightShaders();
