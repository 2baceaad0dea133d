#include "model/kt2_light.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "kernel/matrix_functions.h"

namespace {

// The live lights. Lights are made by the stage loaders' threads and by the
// window thread, so the list is changed only under its lock.
std::mutex g_live_lock;
Kt2Light* g_live_head = nullptr;
Kt2Light* g_live_tail = nullptr;
int32_t g_live_count = 0;

constexpr float kMaxConeAngle = 1.5707954f;

float ClampConeAngle(float angle) { return std::clamp(angle, 0.0f, kMaxConeAngle); }

KtVector Normalized(const KtVector& v) {
  KtVector out;
  Vec3Normalize(&out, &v);
  return out;
}

KtVector Through(const KtVector& v, const KtMatrix* world) { return world != nullptr ? Kt2LightTransform(v, *world) : v; }

int32_t SmoothVariant(const Kt2LightParameterAttenuationRange& block) {
  return block.GetAttenuationSmoothLevel() > 0.0f ? 1 : 0;
}

// A cone's bounds, the spot's and the spot projector's alike: max(R, tan(a) R B)
// about the point the range reaches along the axis.
template <class Cone>
float ConeBoundRadius(const Cone& light) {
  const float range = light.GetAttenuationRange();
  const float bound = light.GetResource() != nullptr ? light.GetResource()->GetBoundScale() : 1.0f;
  return std::max(range, std::tan(ClampConeAngle(light.GetAngle())) * range * bound);
}

template <class Cone>
Kt2LightSphere ConeBoundSphere(const Cone& light, const KtMatrix* world) {
  const KtVector position = Through(light.GetPosition(), world);
  const KtVector direction = Normalized(Through(light.GetDirection(), world));
  const float range = light.GetAttenuationRange();
  return Kt2LightSphere{KtVector{position.x + direction.x * range, position.y + direction.y * range,
                                 position.z + direction.z * range, position.w},
                        ConeBoundRadius(light)};
}

}  // namespace

KtVector Kt2LightTransform(const KtVector& v, const KtMatrix& m) {
  KtVector out;
  out.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0];
  out.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1];
  out.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2];
  out.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3];
  return out;
}

Kt2Light::Kt2Light(const char* name, int32_t kind, Kt2LightResource* resource)
    : name_(name), kind_(kind), resource_(resource != nullptr ? resource : GetLightResource(kind)) {
  std::lock_guard<std::mutex> lock(g_live_lock);
  previous_ = g_live_tail;
  (g_live_tail != nullptr ? g_live_tail->next_ : g_live_head) = this;
  g_live_tail = this;
  ++g_live_count;
}

Kt2Light::~Kt2Light() {
  std::lock_guard<std::mutex> lock(g_live_lock);
  (previous_ != nullptr ? previous_->next_ : g_live_head) = next_;
  (next_ != nullptr ? next_->previous_ : g_live_tail) = previous_;
  --g_live_count;
}

int32_t Kt2Light::GetLiveCount() {
  std::lock_guard<std::mutex> lock(g_live_lock);
  return g_live_count;
}

Kt2LightCamera MakeLightCamera(const KtMatrix& view, const KtMatrix& projection, const KtVector& eye) {
  Kt2LightCamera camera;
  camera.view = view;
  for (int32_t r = 0; r < 4; ++r) {
    for (int32_t c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int32_t k = 0; k < 4; ++k) sum += view.m[r][k] * projection.m[k][c];
      camera.view_projection.m[r][c] = sum;
    }
  }
  FrustumFromViewProjection(&camera.frustum, camera.view_projection);
  camera.eye = eye;
  camera.projection = projection;
  if (!MatrixInverse(&camera.projection_inverse, &projection, true)) MatrixIdentity(&camera.projection_inverse);
  if (!MatrixInverse(&camera.view_inverse, &view, true)) MatrixIdentity(&camera.view_inverse);
  return camera;
}

int32_t IsLightSphereCulled(const Kt2LightCamera& camera, const KtVector& centre, float radius) {
  if (FrustumTestSphere(camera.frustum, centre, radius) == kKtFrustumOutside) return 1;
  // The radius as the view sees it: a point one radius along x, both through the view.
  const KtVector c = Kt2LightTransform(KtVector{centre.x, centre.y, centre.z, 1.0f}, camera.view);
  const KtVector e = Kt2LightTransform(KtVector{centre.x + radius, centre.y, centre.z, 1.0f}, camera.view);
  const float dx = e.x - c.x, dy = e.y - c.y, dz = e.z - c.z;
  const float d2 = dx * dx + dy * dy + dz * dz;
  return d2 > 0.0f && std::sqrt(d2) > 0.5f ? 0 : 1;
}

Kt2LightDrawQuery Kt2Light::Classify(const Kt2LightCamera& camera, const KtMatrix* world) const {
  Kt2LightDrawQuery query = ClassifyVariant();
  const Kt2LightSphere sphere = GetBoundSphere(world);
  if (!(sphere.radius > 0.0f)) return query;  // ambient, directional, no range: full screen
  if (IsLightSphereCulled(camera, sphere.centre, sphere.radius) != 0) return Kt2LightDrawQuery{1, 0, 0};
  const KtVector p = Kt2LightTransform(KtVector{sphere.centre.x, sphere.centre.y, sphere.centre.z, 1.0f},
                                       camera.view_projection);
  query.mode = sphere.radius < p.z / (p.w + 1.1920929e-7f) ? 1 : 0;
  const float dx = camera.eye.x - sphere.centre.x, dy = camera.eye.y - sphere.centre.y,
              dz = camera.eye.z - sphere.centre.z;
  if (dx * dx + dy * dy + dz * dz <= sphere.radius * sphere.radius) query.mode = 0;
  return query;
}

Kt2LightSphere Kt2Light::GetBoundSphere(const KtMatrix*) const { return Kt2LightSphere{}; }

Kt2LightDrawQuery Kt2Light::ClassifyVariant() const { return Kt2LightDrawQuery{}; }

Kt2LightAmbient::Kt2LightAmbient(const char* name, Kt2LightResource* resource)
    : Kt2Light(name, kKt2LightAmbient, resource) {}

Kt2LightAmbient::Kt2LightAmbient(const char* name, Kt2LightResource* resource, const KtVector& color, float intensity)
    : Kt2Light(name, kKt2LightAmbient, resource), Kt2LightParameterColor(color), Kt2LightParameterIntensity(intensity) {}

Kt2LightDirectional::Kt2LightDirectional(const char* name, Kt2LightResource* resource)
    : Kt2Light(name, kKt2LightDirectional, resource) {}

Kt2LightDirectional::Kt2LightDirectional(const char* name, Kt2LightResource* resource, const KtVector& color,
                                         const KtVector& direction, float intensity)
    : Kt2Light(name, kKt2LightDirectional, resource),
      Kt2LightParameterColor(color),
      Kt2LightParameterDirection(direction),
      Kt2LightParameterIntensity(intensity) {}

Kt2LightPoint::Kt2LightPoint(const char* name, Kt2LightResource* resource) : Kt2Light(name, kKt2LightPoint, resource) {}

Kt2LightPoint::Kt2LightPoint(const char* name, Kt2LightResource* resource, const KtVector& color,
                             const KtVector& position, const KtVector& attenuation, float intensity, float cut_off,
                             float range)
    : Kt2Light(name, kKt2LightPoint, resource),
      Kt2LightParameterColor(color),
      Kt2LightParameterPosition(position),
      Kt2LightParameterAttenuationRange(attenuation, cut_off, range),
      Kt2LightParameterIntensity(intensity) {}

Kt2LightSphere Kt2LightPoint::GetBoundSphere(const KtMatrix* world) const {
  const float bound = GetResource() != nullptr ? GetResource()->GetBoundScale() : 1.0f;
  return Kt2LightSphere{Through(GetPosition(), world), GetAttenuationRange() * bound};
}

Kt2LightDrawQuery Kt2LightPoint::ClassifyVariant() const {
  if (!(GetAttenuationRange() > 0.0f)) return Kt2LightDrawQuery{};
  return Kt2LightDrawQuery{0, 0, SmoothVariant(*this)};
}

Kt2LightSpot::Kt2LightSpot(const char* name, Kt2LightResource* resource) : Kt2Light(name, kKt2LightSpot, resource) {}

Kt2LightSpot::Kt2LightSpot(const char* name, Kt2LightResource* resource, const KtVector& color,
                           const KtVector& position, const KtVector& direction, const KtVector& attenuation,
                           float angle, float dispersion, float intensity, float cut_off, float range)
    : Kt2Light(name, kKt2LightSpot, resource),
      Kt2LightParameterColor(color),
      Kt2LightParameterPosition(position),
      Kt2LightParameterDirection(direction),
      Kt2LightParameterAttenuationRange(attenuation, cut_off, range),
      Kt2LightParameterAngle(angle),
      Kt2LightParameterDispersion(dispersion),
      Kt2LightParameterIntensity(intensity) {}

float Kt2LightSpot::GetBoundRadius() const { return ConeBoundRadius(*this); }

Kt2LightSphere Kt2LightSpot::GetBoundSphere(const KtMatrix* world) const { return ConeBoundSphere(*this, world); }

Kt2LightDrawQuery Kt2LightSpot::ClassifyVariant() const {
  if (!(GetAttenuationRange() > 0.0f)) return Kt2LightDrawQuery{};
  return Kt2LightDrawQuery{0, 0, SmoothVariant(*this)};
}

Kt2LightCylinder::Kt2LightCylinder(const char* name, Kt2LightResource* resource)
    : Kt2Light(name, kKt2LightCylinder, resource) {}

Kt2LightCylinder::Kt2LightCylinder(const char* name, Kt2LightResource* resource, const KtVector& color,
                                   const KtVector& start, const KtVector& end, const KtVector& attenuation,
                                   float angle, float dispersion, float intensity, float cut_off, float range)
    : Kt2Light(name, kKt2LightCylinder, resource),
      Kt2LightParameterColor(color),
      Kt2LightParameterPosition2(start, end),
      Kt2LightParameterAttenuationRange(attenuation, cut_off, range),
      Kt2LightParameterAngle(angle),
      Kt2LightParameterDispersion(dispersion),
      Kt2LightParameterIntensity(intensity) {}

float Kt2LightCylinder::GetBoundRadius() const {
  const KtVector& a = GetPositionStart();
  const KtVector& b = GetPositionEnd();
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const float bound = GetResource() != nullptr ? GetResource()->GetBoundScale() : 1.0f;
  return std::sqrt(dx * dx + dy * dy + dz * dz) * 0.5f + GetAttenuationRange() * bound;
}

Kt2LightSphere Kt2LightCylinder::GetBoundSphere(const KtMatrix* world) const {
  const KtVector& a = GetPositionStart();
  const KtVector& b = GetPositionEnd();
  const KtVector middle{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, a.w};
  return Kt2LightSphere{Through(middle, world), GetBoundRadius()};
}

Kt2LightDrawQuery Kt2LightCylinder::ClassifyVariant() const {
  if (!(GetAttenuationRange() > 0.0f)) return Kt2LightDrawQuery{};
  int32_t variant = SmoothVariant(*this);
  if (GetAngle() < 90.0f || GetDispersion() > 0.0f) variant += 2;
  return Kt2LightDrawQuery{0, 0, variant};
}

Kt2LightSpotProjector::Kt2LightSpotProjector(const char* name, Kt2LightResource* resource, const void* image)
    : Kt2Light(name, kKt2LightSpotProjector, resource), image_(image) {}

Kt2LightSpotProjector::Kt2LightSpotProjector(const char* name, Kt2LightResource* resource, const void* image,
                                             const KtVector& color, const KtVector& position,
                                             const KtVector& direction, const KtVector& attenuation, float angle,
                                             float dispersion, float orientation, float intensity, float cut_off,
                                             float range)
    : Kt2Light(name, kKt2LightSpotProjector, resource),
      Kt2LightParameterColor(color),
      Kt2LightParameterPosition(position),
      Kt2LightParameterDirection(direction),
      Kt2LightParameterAttenuationRange(attenuation, cut_off, range),
      Kt2LightParameterAngle(angle),
      Kt2LightParameterOrientation(orientation),
      Kt2LightParameterDispersion(dispersion),
      Kt2LightParameterIntensity(intensity),
      image_(image) {}

float Kt2LightSpotProjector::GetBoundRadius() const { return ConeBoundRadius(*this); }

Kt2LightSphere Kt2LightSpotProjector::GetBoundSphere(const KtMatrix* world) const { return ConeBoundSphere(*this, world); }

Kt2LightDrawQuery Kt2LightSpotProjector::ClassifyVariant() const {
  if (!(GetAttenuationRange() > 0.0f)) return Kt2LightDrawQuery{};
  return Kt2LightDrawQuery{0, 0, SmoothVariant(*this)};
}

Kt2LightDirectionalRadial::Kt2LightDirectionalRadial(const char* name, Kt2LightResource* resource)
    : Kt2Light(name, kKt2LightDirectionalRadial, resource) {}

Kt2LightDirectionalRadial::Kt2LightDirectionalRadial(const char* name, Kt2LightResource* resource,
                                                     const KtVector& color, const KtVector& start,
                                                     const KtVector& end, const KtVector& attenuation,
                                                     float dispersion, float intensity, float cut_off, float range)
    : Kt2Light(name, kKt2LightDirectionalRadial, resource),
      Kt2LightParameterColor(color),
      Kt2LightParameterPosition2(start, end),
      Kt2LightParameterAttenuationRange(attenuation, cut_off, range),
      Kt2LightParameterDispersion(dispersion),
      Kt2LightParameterIntensity(intensity) {}

Kt2LightSphere Kt2LightDirectionalRadial::GetBoundSphere(const KtMatrix* world) const {
  const KtVector& a = GetPositionStart();
  const KtVector& b = GetPositionEnd();
  const KtVector middle{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, b.w};
  const float f = GetAttenuationRange() * (GetResource() != nullptr ? GetResource()->GetBoundScale() : 1.0f);
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const float sum = f * f + 0.5f * (dx * dx + dy * dy + dz * dz);
  // Without a range the light takes the full-screen pass, whatever its segment.
  if (!(GetAttenuationRange() > 0.0f)) return Kt2LightSphere{Through(middle, world), 0.0f};
  return Kt2LightSphere{Through(middle, world), sum > 0.0f ? std::sqrt(sum) : 0.0f};
}

Kt2LightDrawQuery Kt2LightDirectionalRadial::ClassifyVariant() const {
  if (!(GetAttenuationRange() > 0.0f)) return Kt2LightDrawQuery{};
  return Kt2LightDrawQuery{0, 0, SmoothVariant(*this)};
}
