#include "model_components/shadow_server.h"

#include <algorithm>
#include <cmath>

#include "kernel/camera.h"
#include "kernel/matrix_functions.h"
#include "graphics/env.h"
#include "resource/shader_parameter_manager.h"

namespace Op {
namespace {

constexpr float kNoReciprocal = 8388608.0f;
constexpr float kMergeDistanceSquared = 0.032f;
constexpr float kRayEpsilon = 1.1920929e-7f;
// A fit over a body without width, height or depth would divide by zero.
constexpr float kLeastExtent = 1e-6f;
// Up to 4 corners plus one point per clipping plane.
constexpr int32_t kMaxFacePoints = 12;

constexpr int32_t kFaces[6][4] = {{0, 1, 2, 3}, {1, 5, 6, 2}, {0, 4, 5, 1},
                                  {3, 7, 4, 0}, {2, 6, 7, 3}, {5, 4, 7, 6}};

KtVector Sub(const KtVector& a, const KtVector& b) { return KtVector{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
KtVector Cross(const KtVector& a, const KtVector& b) {
  return KtVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
float Dot(const KtVector& a, const KtVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
KtVector MulAdd(const KtVector& p, const KtVector& d, float t) {
  return KtVector{p.x + d.x * t, p.y + d.y * t, p.z + d.z * t, 1.0f};
}

struct Bounds {
  float lo[3] = {1e33f, 1e33f, 1e33f};
  float hi[3] = {-1e33f, -1e33f, -1e33f};
  void Add(const KtVector& p) {
    const float v[3] = {p.x, p.y, p.z};
    for (int32_t i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], v[i]);
      hi[i] = std::max(hi[i], v[i]);
    }
  }
  float Extent(int32_t i) const { return std::max(hi[i] - lo[i], kLeastExtent); }
};

// Maps the bounds to x and y in [-1, 1] and depth in [0, 1].
KtMatrix UnitBoxFit(const Bounds& b) {
  const float dx = b.Extent(0);
  const float dy = b.Extent(1);
  const float dz = b.Extent(2);
  return KtMatrix{{{2.0f / dx, 0.0f, 0.0f, 0.0f},
                   {0.0f, 2.0f / dy, 0.0f, 0.0f},
                   {0.0f, 0.0f, 1.0f / dz, 0.0f},
                   {-(b.hi[0] + b.lo[0]) / dx, -(b.hi[1] + b.lo[1]) / dy, -b.lo[2] / dz, 1.0f}}};
}

KtVector TransformPoint(const KtVector& p, const KtMatrix& m) {
  const KtVector in{p.x, p.y, p.z, 1.0f};
  KtVector out;
  Vec4Transform(&out, &in, &m);
  return out;
}

// Keeps the part of a convex polygon behind the plane (dot(n, p) - d <= 0).
int32_t ClipPolygon(const KtVector* in, int32_t count, const KtVector& plane, KtVector* out) {
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    const KtVector& a = in[i];
    const KtVector& b = in[(i + 1) % count];
    const float da = Dot(plane, a) - plane.w;
    const float db = Dot(plane, b) - plane.w;
    if (da <= 0.0f && kept < kMaxFacePoints) out[kept++] = a;
    if ((da < 0.0f && db > 0.0f) || (da > 0.0f && db < 0.0f)) {
      const float t = da / (da - db);
      if (kept < kMaxFacePoints) out[kept++] = MulAdd(a, Sub(b, a), t);
    }
  }
  return kept;
}

ShadowServer* g_instance = nullptr;

}  // namespace

ShadowMap::ShadowMap(float near_z, float far_z, float field_of_view, int32_t index)
    : index_(index), near_z_(near_z), far_z_(far_z), fov_initial_(field_of_view), fov_current_(field_of_view) {
  MatrixIdentity(&light_view_projection_);
  MatrixIdentity(&light_view_);
  MatrixIdentity(&light_projection_);
  SetFieldOfView(field_of_view);
  for (KtVector& p : pool_) p = KtVector{0.0f, 0.0f, 0.0f, 1.0f};
}

void ShadowMap::SetTargetSize(int32_t width, int32_t height) {
  width_ = width;
  height_ = height;
  parameters_.x = width > 0 ? 1.0f / float(width) : kNoReciprocal;
  parameters_.y = height > 0 ? 1.0f / float(height) : kNoReciprocal;
}

void ShadowMap::SetSettings(const ShadowCascadeSettings& s) {
  fit_mode_ = s.fit_mode;
  split_start_ = s.split_start;
  split_end_ = s.split_end;
  fade_fraction_ = s.fade_fraction;
  SetBounds(s.bounds_min, s.bounds_max);
  ComputeSplits();
}

void ShadowMap::GetSettings(ShadowCascadeSettings* out) const {
  out->fit_mode = fit_mode_;
  out->split_start = split_start_;
  out->split_end = split_end_;
  out->fade_fraction = fade_fraction_;
  out->bounds_min = stored_min_;
  out->bounds_max = stored_max_;
}

void ShadowMap::SaveSettings() { GetSettings(&saved_); }
void ShadowMap::RestoreSettings() { SetSettings(saved_); }

void ShadowMap::SetSplit(float start, float end) {
  split_start_ = start;
  split_end_ = end;
  ComputeSplits();
}

void ShadowMap::SetNearFar(float near_z, float far_z) {
  near_z_ = near_z;
  far_z_ = far_z;
  ComputeSplits();
}

void ShadowMap::SetFadeFraction(float fraction) {
  fade_fraction_ = fraction;
  ComputeSplits();
}

void ShadowMap::SetFieldOfView(float degrees) {
  fov_current_ = degrees;
  half_tangent_ = std::tan(degrees * 3.1415927f / 180.0f * 0.5f);
  inverse_half_tangent_ = half_tangent_ != 0.0f ? 1.0f / half_tangent_ : kNoReciprocal;
  ComputeSplits();
}

void ShadowMap::SetBounds(const KtVector& minimum, const KtVector& maximum) {
  bounds_min_ = stored_min_ = minimum;
  bounds_max_ = stored_max_ = maximum;
}

const KtFrustum& ShadowMap::GetPlanes(int32_t view_index) const {
  return planes_[view_index >= 0 && view_index < kViewCount ? view_index : 0];
}

void ShadowMap::ComputeSplits() {
  split_near_ = near_z_ + (far_z_ - near_z_) * split_start_;
  split_far_ = near_z_ + (far_z_ - near_z_) * split_end_;
  float effective_far = split_far_;
  if (fov_current_ != fov_initial_) {
    // A narrower view sees farther for the same texel size.
    const float initial_tangent = std::tan(fov_initial_ * 3.1415927f / 180.0f * 0.5f);
    if (initial_tangent != 0.0f) {
      effective_far = 2.0f * split_far_ - split_far_ * half_tangent_ / initial_tangent;
      effective_far = std::clamp(effective_far, std::min(near_z_, far_z_), std::max(near_z_, far_z_));
    }
  }
  const float fade_start = split_near_ + (effective_far - split_near_) * fade_fraction_;
  parameters_.z = fade_start;
  parameters_.w = effective_far != fade_start ? 1.0f / (effective_far - fade_start) : kNoReciprocal;
}

void ShadowMap::BuildBody(const KtVector& light) {
  body_count_ = 0;
  body_fell_back_ = false;
  const KtVector box_planes[6] = {
      {0.0f, -1.0f, 0.0f, std::fabs(bounds_min_.y)}, {0.0f, 1.0f, 0.0f, std::fabs(bounds_max_.y)},
      {-1.0f, 0.0f, 0.0f, std::fabs(bounds_min_.x)}, {1.0f, 0.0f, 0.0f, std::fabs(bounds_max_.x)},
      {0.0f, 0.0f, -1.0f, std::fabs(bounds_min_.z)}, {0.0f, 0.0f, 1.0f, std::fabs(bounds_max_.z)},
  };
  const KtVector* corners = split_frustum_.corners;
  bool overrun = false;
  for (const auto& face : kFaces) {
    KtVector polygon[kMaxFacePoints];
    KtVector clipped[kMaxFacePoints];
    int32_t count = 4;
    for (int32_t k = 0; k < 4; ++k) polygon[k] = corners[face[k]];
    if (flags_ & kFlagClipToBounds) {
      for (const KtVector& plane : box_planes) {
        count = ClipPolygon(polygon, count, plane, clipped);
        std::copy(clipped, clipped + count, polygon);
      }
    }
    for (int32_t k = 0; k < count; ++k) {
      bool near_kept = false;
      for (int32_t j = 0; j < body_count_ && !near_kept; ++j) {
        const KtVector d = Sub(polygon[k], pool_[j]);
        near_kept = Dot(d, d) < kMergeDistanceSquared;
      }
      if (near_kept) continue;
      if (body_count_ >= point_limit_) {
        overrun = true;
        break;
      }
      pool_[body_count_++] = KtVector{polygon[k].x, polygon[k].y, polygon[k].z, 1.0f};
    }
  }
  // Each point followed towards the light to where it leaves the bounds box.
  const KtVector to_light{-light.x, -light.y, -light.z, 0.0f};
  const int32_t kept = body_count_;
  for (int32_t i = 0; i < kept && !overrun; ++i) {
    const KtVector p = pool_[i];
    float nearest = -1.0f;
    for (const KtVector& plane : box_planes) {
      const float facing = Dot(plane, to_light);
      const float side = Dot(plane, p) - plane.w;
      if (facing > kRayEpsilon && side < 0.0f) {
        const float t = -side / facing;
        if (nearest < 0.0f || t < nearest) nearest = t;
      }
    }
    if (nearest < 0.0f) continue;
    if (body_count_ >= point_limit_) {
      overrun = true;
      break;
    }
    pool_[body_count_++] = MulAdd(p, to_light, nearest);
  }
  if (body_count_ > 0 && !overrun) return;
  // A body the pool cannot hold, or none at all: the bounds box, or the slice
  // itself while the box is still empty.
  body_fell_back_ = true;
  const bool box_empty =
      bounds_min_.x > bounds_max_.x || bounds_min_.y > bounds_max_.y || bounds_min_.z > bounds_max_.z;
  for (int32_t k = 0; k < 8; ++k) {
    if (box_empty) {
      pool_[k] = corners[k];
    } else {
      pool_[k] = KtVector{(k & 1) ? bounds_max_.x : bounds_min_.x, (k & 2) ? bounds_max_.y : bounds_min_.y,
                          (k & 4) ? bounds_max_.z : bounds_min_.z, 1.0f};
    }
  }
  body_count_ = 8;
}

void ShadowMap::FitOrthographic(const KtVector& eye, const KtVector& view_direction, const KtVector& light) {
  last_fit_orthographic_ = true;
  // The view direction is the up vector; one parallel to the light has no
  // side to it, so the light view's own up is taken then.
  KtVector up = view_direction;
  const KtVector side = Cross(up, light);
  if (Dot(side, side) < 1e-12f) {
    up = std::fabs(light.y) > 0.999f ? KtVector{0.0f, 0.0f, 1.0f, 0.0f} : KtVector{0.0f, 1.0f, 0.0f, 0.0f};
  }
  const KtVector target = MulAdd(eye, light, 1.0f);
  MatrixLookAt(&light_view_, &eye, &target, &up);
  Bounds b;
  for (int32_t i = 0; i < body_count_; ++i) b.Add(TransformPoint(pool_[i], light_view_));
  light_projection_ = UnitBoxFit(b);
  MatrixMultiply(&light_view_projection_, &light_view_, &light_projection_);
}

void ShadowMap::FitPerspective(const KtVector& eye, const KtVector& view_direction, const KtVector& light,
                               float cosine) {
  last_fit_orthographic_ = false;
  KtVector up = Cross(Cross(light, view_direction), light);
  Vec3Normalize(&up, &up);
  KtVector target = MulAdd(eye, light, 1.0f);
  MatrixLookAt(&light_view_, &eye, &target, &up);
  Bounds b;
  for (int32_t i = 0; i < body_count_; ++i) b.Add(TransformPoint(pool_[i], light_view_));
  const float sine_squared = 1.0f - cosine * cosine;
  const float sine = sine_squared > 0.0f ? std::sqrt(sine_squared) : 0.0f;
  const float d = std::fabs(b.hi[1] - b.lo[1]);
  const float z = split_near_ / sine;
  float n = (std::sqrt(z * (z + sine * d)) + z) / sine;
  // A zero near distance would put the warp's centre on the body.
  if (!(n > 1e-4f) || !std::isfinite(n)) n = 1e-4f;
  float f = n + d;
  if (f == n) f = n + 0.1f;
  const KtVector moved = MulAdd(eye, up, b.lo[1] - n);
  target = MulAdd(moved, light, 1.0f);
  MatrixLookAt(&light_view_, &moved, &target, &up);
  const float a = f / (f - n);
  const KtMatrix warp{{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, a, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, -n * a, 0.0f, 0.0f}}};
  KtMatrix view_warp;
  MatrixMultiply(&view_warp, &light_view_, &warp);
  Bounds warped;
  for (int32_t i = 0; i < body_count_; ++i) {
    KtVector p = TransformPoint(pool_[i], view_warp);
    const float w = std::fabs(p.w) > 1e-12f ? p.w : 1e-12f;
    warped.Add(KtVector{p.x / w, p.y / w, p.z / w, 1.0f});
  }
  const KtMatrix fit = UnitBoxFit(warped);
  MatrixMultiply(&light_projection_, &warp, &fit);
  MatrixMultiply(&light_view_projection_, &light_view_, &light_projection_);
}

void ShadowMap::Fit(int32_t view_index, const KtMatrix& view_matrix, const KtVector& eye, const KtVector& target,
                    float field_of_view, float x_scale, float y_scale, const KtVector& light) {
  KtMatrix projection;
  float slice_far = split_far_;
  if (slice_far == split_near_) slice_far = split_near_ + std::max(std::fabs(split_near_) * 1e-5f, 1e-6f);
  MatrixPerspectiveFov(&projection, field_of_view, x_scale, y_scale, split_near_, slice_far);
  KtMatrix view_projection;
  MatrixMultiply(&view_projection, &view_matrix, &projection);
  FrustumFromViewProjection(&split_frustum_, view_projection);
  if (flags_ & kFlagBoundsFollowCamera) {
    bounds_min_ = KtVector{eye.x + stored_min_.x, eye.y + stored_min_.y, eye.z + stored_min_.z, 1.0f};
    bounds_max_ = KtVector{eye.x + stored_max_.x, eye.y + stored_max_.y, eye.z + stored_max_.z, 1.0f};
  }
  if (field_of_view != fov_current_) SetFieldOfView(field_of_view);
  BuildBody(light);
  KtVector view_direction = Sub(target, eye);
  if (!Vec3Normalize(&view_direction, &view_direction)) view_direction = light;
  const float cosine = Dot(view_direction, light);
  if (fit_mode_ != 0 || std::fabs(cosine) > 0.999f) {
    FitOrthographic(eye, view_direction, light);
  } else {
    FitPerspective(eye, view_direction, light, cosine);
  }
  if (view_index >= 0 && view_index < kViewCount) {
    FrustumFromViewProjection(&planes_[view_index], light_view_projection_);
  }
}

ShadowServer* ShadowServer::Create(float near_z, float far_z, float field_of_view, int32_t cascade_count) {
  if (!g_instance) g_instance = new ShadowServer(near_z, far_z, field_of_view, cascade_count);
  return g_instance;
}

ShadowServer* ShadowServer::GetInstance() { return g_instance; }

void ShadowServer::Destroy() {
  delete g_instance;
  g_instance = nullptr;
}

ShadowServer::ShadowServer(float near_z, float far_z, float field_of_view, int32_t cascade_count)
    : cascade_count_(std::max(cascade_count, 0)), near_z_(near_z), far_z_(far_z) {
  MatrixIdentity(&light_view_);
  MatrixIdentity(&inverse_light_view_);
  if (cascade_count_ > 0) {
    cascades_ = new ShadowMap*[cascade_count_];
    for (int32_t i = 0; i < cascade_count_; ++i) cascades_[i] = new ShadowMap(near_z, far_z, field_of_view, i);
  }
}

ShadowServer::~ShadowServer() {
  for (int32_t i = 0; i < cascade_count_; ++i) delete cascades_[i];
  delete[] cascades_;
}

ShadowMap* ShadowServer::GetCascade(int32_t index) const {
  return index >= 0 && index < cascade_count_ ? cascades_[index] : nullptr;
}

int32_t ShadowServer::ActiveCascades() const { return single_map_ ? std::min(cascade_count_, 1) : cascade_count_; }

void ShadowServer::SetSettings(const ShadowServerSettings& s) {
  color_ = s.color;
  shadow_color_ = s.shadow_color;
  extra_ = s.extra;
  SetNearFar(s.near_z, s.far_z);
}

void ShadowServer::GetSettings(ShadowServerSettings* out) const {
  out->near_z = near_z_;
  out->far_z = far_z_;
  out->color = color_;
  out->shadow_color = shadow_color_;
  out->extra = extra_;
}

void ShadowServer::SaveSettings() {
  GetSettings(&saved_);
  for (int32_t i = 0; i < cascade_count_; ++i) cascades_[i]->SaveSettings();
}

void ShadowServer::RestoreSettings() {
  SetSettings(saved_);
  for (int32_t i = 0; i < cascade_count_; ++i) cascades_[i]->RestoreSettings();
}

void ShadowServer::SetNearFar(float near_z, float far_z) {
  near_z_ = near_z;
  far_z_ = far_z;
  for (int32_t i = 0; i < cascade_count_; ++i) cascades_[i]->SetNearFar(near_z, far_z);
}

void ShadowServer::AddCaster(ShadowCaster* caster, int32_t parameter) {
  if (caster && caster_count_ < kMaxCasters && caster->HasCasters(parameter, 0)) {
    casters_[caster_count_++] = Entry{caster, parameter};
  }
}

void ShadowServer::AddCharacter(ShadowCaster* character, int32_t parameter, int32_t argument) {
  if (character && character_count_ < kMaxCasters && character->HasCasters(parameter, argument)) {
    characters_[character_count_++] = Entry{character, parameter};
  }
}

bool ShadowServer::Update(int32_t view_index, const ShadowView* view) {
  if (!view || !view->camera) return false;
  KtVector light = light_direction_;
  // A zero direction has no light view: the cascades keep their last fit.
  if (!Vec3Normalize(&light, &light)) return false;
  view->camera->Refresh();
  const KtVector origin{0.0f, 0.0f, 0.0f, 1.0f};
  const KtVector target{light.x, light.y, light.z, 1.0f};
  const KtVector up = std::fabs(light.y) > 0.999f ? KtVector{0.0f, 0.0f, 1.0f, 0.0f} : KtVector{0.0f, 1.0f, 0.0f, 0.0f};
  MatrixLookAt(&light_view_, &origin, &target, &up);
  MatrixInverse(&inverse_light_view_, &light_view_, false);
  const int32_t count = ActiveCascades();
  for (int32_t i = 0; i < count; ++i) {
    cascades_[i]->Fit(view_index, view->camera->GetViewMatrix(), view->eye, view->target, view->field_of_view,
                      view->x_scale, view->y_scale, light);
  }
  return true;
}

void ShadowServer::Draw(int32_t view_index, ShadowDepthPass& pass, const Entry* entries, int32_t count) {
  if (count == 0) return;
  const int32_t cascades = ActiveCascades();
  for (int32_t i = 0; i < cascades; ++i) {
    const ShadowMap& cascade = *cascades_[i];
    pass.BeginCascade(cascade);
    if (draw_enabled_) {
      for (int32_t k = 0; k < count; ++k) {
        entries[k].caster->DrawShadowDepth(cascade.GetPlanes(view_index), i + 2, entries[k].parameter);
      }
    }
    pass.EndCascade(cascade);
  }
}

void ShadowServer::DrawDepth(int32_t view_index, ShadowDepthPass& pass) {
  Draw(view_index, pass, casters_, caster_count_);
}

void ShadowServer::DrawDepthCharacter(int32_t view_index, ShadowDepthPass& pass) {
  Draw(view_index, pass, characters_, character_count_);
}

}  // namespace Op

namespace Op {

void ShadowMap::SetShadowMatrix(KtEnv& env, const KtMatrix& world, const KtMatrix* parent, int32_t index) const {
  KtShaderParameterManager* parameters = KtShaderParameterManager::GetInstance();
  KtRenderState* state = env.current_state();
  if (parameters == nullptr || state == nullptr) return;
  const int32_t which = index >= 0 ? index : index_;
  if (which < 0 || which > 1) return;  // only two receiver matrices exist
  KtMatrix m = world;
  if (parent != nullptr) MatrixMultiply(&m, &world, parent);
  state->SetConstantMatrix(parameters->GetIndex(which == 0 ? "shadow_matrix0" : "shadow_matrix1"), m);
}

}  // namespace Op
