#include "model/kt2_light_resource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/engine_math.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kSqrt2MinusOne = 1.4142135f - 1.0f;

Kt2LightMesh* g_screen_geometry[2] = {nullptr, nullptr};

float BitsToFloat(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

void AddVertex(Kt2LightMesh* mesh, float x, float y, float z) {
  mesh->vertices.push_back(x);
  mesh->vertices.push_back(y);
  mesh->vertices.push_back(z);
}

void Angles(std::vector<float>* sine, std::vector<float>* cosine, float from, float to, int32_t steps) {
  sine->resize(steps + 1);
  cosine->resize(steps + 1);
  SinCosTable(sine->data(), cosine->data(), from, to, steps, 1.0f);
}

float MidpointScale(const Kt2LightMesh& mesh, int32_t a, int32_t b) {
  const float* v = mesh.vertices.data();
  const float x = (v[a * 3] + v[b * 3]) * 0.5f;
  const float y = (v[a * 3 + 1] + v[b * 3 + 1]) * 0.5f;
  const float z = (v[a * 3 + 2] + v[b * 3 + 2]) * 0.5f;
  return 1.0f / std::sqrt(x * x + y * y + z * z);
}

// A counted loop of segments needs at least one step; 0 or less would leave
// the meshes empty and the scales infinite.
int32_t AtLeastOne(int32_t n) { return n < 1 ? 1 : n; }

}  // namespace

void CreateLightScreenGeometry() {
  DestroyLightScreenGeometry();
  auto* quad = new Kt2LightMesh();
  quad->primitive = kKtLightPrimitiveRectList;
  // At the far plane's depth: a depth test "greater" runs its shader only
  // where a surface lies.
  AddVertex(quad, -1.0f, 1.0f, 1.0f);
  AddVertex(quad, 1.0f, 1.0f, 1.0f);
  AddVertex(quad, 1.0f, -1.0f, 1.0f);
  AddVertex(quad, -1.0f, -1.0f, 1.0f);
  auto* frame = new Kt2LightMesh();
  frame->primitive = kKtLightPrimitiveLineStrip;
  // Just inside the screen's edge, so the frame's lines are not clipped.
  const float a = BitsToFloat(0x3F7FE666u);
  const float b = BitsToFloat(0x3F7FD27Du);
  AddVertex(frame, -a, b, 0.0f);
  AddVertex(frame, a, b, 0.0f);
  AddVertex(frame, a, -b, 0.0f);
  AddVertex(frame, -a, -b, 0.0f);
  AddVertex(frame, -a, b, 0.0f);
  g_screen_geometry[0] = quad;
  g_screen_geometry[1] = frame;
}

void DestroyLightScreenGeometry() {
  for (Kt2LightMesh*& mesh : g_screen_geometry) {
    delete mesh;
    mesh = nullptr;
  }
}

const Kt2LightMesh* GetLightScreenGeometry(int32_t entry) {
  return entry == 0 || entry == 1 ? g_screen_geometry[entry] : nullptr;
}

int32_t _Kt2LightTableResource::_TableIndex(int32_t pass, int32_t mode) const {
  if (pass != 0 && pass != 1) pass = 0;
  if (mode != 0 && mode != 1) mode = 0;
  return screen_ ? pass * 2 : pass * 2 + mode;
}

const Kt2LightMesh* _Kt2LightTableResource::_Mesh(int32_t pass, int32_t mode) const {
  switch (_TableIndex(pass, mode)) {
    case 1:
      return &solid_;
    case 2:
      return GetLightScreenGeometry(1);
    case 3:
      return &wire_;
    default:
      return GetLightScreenGeometry(0);
  }
}

int32_t _Kt2LightTableResource::GetVertexShader(int32_t pass, int32_t mode, int32_t) const {
  static constexpr int32_t kShaders[4] = {kKtLightVertexShaderFull, kKtLightVertexShaderVolume,
                                          kKtLightVertexShaderScreen, kKtLightVertexShaderWire};
  return kShaders[_TableIndex(pass, mode)];
}

Kt2LightPixelShaderRef _Kt2LightTableResource::GetPixelShader(int32_t pass, int32_t mode, int32_t variant) const {
  if (_TableIndex(pass, mode) >= 2) return Kt2LightPixelShaderRef{-1, kKtLightPixelShaderFlat};
  if (screen_ || variant < 0 || variant >= own_shaders_) variant = 0;
  return Kt2LightPixelShaderRef{variant, -1};
}

int32_t _Kt2LightTableResource::GetPrimitiveType(int32_t pass, int32_t mode, int32_t) const {
  const Kt2LightMesh* mesh = _Mesh(pass, mode);
  return mesh != nullptr ? mesh->primitive : kKtLightPrimitiveRectList;
}

const float* _Kt2LightTableResource::GetVertexData(int32_t pass, int32_t mode, int32_t) const {
  const Kt2LightMesh* mesh = _Mesh(pass, mode);
  return mesh != nullptr ? mesh->vertices.data() : nullptr;
}

uint32_t _Kt2LightTableResource::GetVertexCount(int32_t pass, int32_t mode, int32_t) const {
  const Kt2LightMesh* mesh = _Mesh(pass, mode);
  return mesh != nullptr ? mesh->GetVertexCount() : 0;
}

const uint16_t* _Kt2LightTableResource::GetIndexData(int32_t pass, int32_t mode, int32_t) const {
  const Kt2LightMesh* mesh = _Mesh(pass, mode);
  return mesh != nullptr && !mesh->indices.empty() ? mesh->indices.data() : nullptr;
}

uint32_t _Kt2LightTableResource::GetIndexCount(int32_t pass, int32_t mode, int32_t) const {
  const Kt2LightMesh* mesh = _Mesh(pass, mode);
  return mesh != nullptr ? static_cast<uint32_t>(mesh->indices.size()) : 0;
}

Kt2LightAmbientResource::Kt2LightAmbientResource() : _Kt2LightTableResource(1) { screen_ = true; }

Kt2LightDirectionalResource::Kt2LightDirectionalResource() : _Kt2LightTableResource(1) { screen_ = true; }

namespace {

void BuildSphere(Kt2LightMesh* solid, Kt2LightMesh* wire, float* scale, int32_t n, int32_t t) {
  std::vector<float> sin_t, cos_t, sin_p, cos_p;
  Angles(&sin_t, &cos_t, -kPi, kPi, n);
  Angles(&sin_p, &cos_p, 0.0f, kPi, t);
  solid->primitive = kKtLightPrimitiveTriangleStrip;
  for (int32_t i = 0; i < t; ++i) {
    for (int32_t j = 0; j <= n; ++j) {
      AddVertex(solid, sin_p[i] * sin_t[j], cos_p[i], sin_p[i] * cos_t[j]);
      AddVertex(solid, sin_p[i + 1] * sin_t[j], cos_p[i + 1], sin_p[i + 1] * cos_t[j]);
    }
  }
  wire->primitive = kKtLightPrimitiveLineStrip;
  for (int32_t i = 0; i <= t; ++i) {
    for (int32_t j = 0; j <= n; ++j) AddVertex(wire, sin_p[i] * sin_t[j], cos_p[i], sin_p[i] * cos_t[j]);
  }
  // Meridians, then the inner parallels: N (T + 2) + (T - 1)(N + 2) indices.
  for (int32_t j = 0; j < n; ++j) {
    for (int32_t i = 0; i <= t; ++i) wire->indices.push_back(static_cast<uint16_t>((n + 1) * i + j));
    wire->indices.push_back(kKtLightStripCut);
  }
  for (int32_t i = 1; i < t; ++i) {
    for (int32_t j = 0; j <= n; ++j) wire->indices.push_back(static_cast<uint16_t>((n + 1) * i + j));
    wire->indices.push_back(kKtLightStripCut);
  }
  // The quad between the first two columns of each stack: its centre is the
  // point of the faceted sphere nearest the middle, which the scale pushes
  // out to the unit sphere.
  float largest = 1.0f;
  const float* v = solid->vertices.data();
  for (int32_t i = 0; i < t; ++i) {
    const float* q = v + static_cast<size_t>(i) * 2 * (n + 1) * 3;
    const float x = (q[0] + q[3] + q[6] + q[9]) * 0.25f;
    const float y = (q[1] + q[4] + q[7] + q[10]) * 0.25f;
    const float z = (q[2] + q[5] + q[8] + q[11]) * 0.25f;
    const float u = 1.0f / std::sqrt(x * x + y * y + z * z);
    largest = std::max(largest, u);
  }
  *scale = largest;
}

void BuildCone(Kt2LightMesh* solid, Kt2LightMesh* wire, int32_t n) {
  std::vector<float> s, c;
  Angles(&s, &c, -kPi, kPi, n);
  for (Kt2LightMesh* mesh : {solid, wire}) {
    AddVertex(mesh, 0.0f, 0.0f, 0.0f);
    AddVertex(mesh, 0.0f, 0.0f, 1.0f);
    for (int32_t i = 0; i <= n; ++i) AddVertex(mesh, s[i], c[i], 1.0f);
  }
  solid->primitive = kKtLightPrimitiveTriangleFan;
  solid->indices.push_back(0);
  for (int32_t i = 2; i <= n + 2; ++i) solid->indices.push_back(static_cast<uint16_t>(i));
  solid->indices.push_back(kKtLightStripCut);
  solid->indices.push_back(1);
  for (int32_t i = n + 2; i >= 2; --i) solid->indices.push_back(static_cast<uint16_t>(i));
  solid->indices.push_back(kKtLightStripCut);
  wire->primitive = kKtLightPrimitiveLineStrip;
  for (int32_t i = 0; i < n; ++i) {
    wire->indices.push_back(0);
    wire->indices.push_back(static_cast<uint16_t>(i + 2));
    wire->indices.push_back(kKtLightStripCut);
  }
  for (int32_t i = 2; i <= n + 2; ++i) wire->indices.push_back(static_cast<uint16_t>(i));
}

void BuildCylinder(Kt2LightMesh* solid, Kt2LightMesh* wire, int32_t n) {
  std::vector<float> s, c;
  Angles(&s, &c, -kPi, kPi, n);
  for (Kt2LightMesh* mesh : {solid, wire}) {
    AddVertex(mesh, 0.0f, 0.0f, 0.0f);
    AddVertex(mesh, 0.0f, 0.0f, 1.0f);
    for (int32_t i = 0; i <= n; ++i) AddVertex(mesh, s[i], c[i], 0.0f);
    for (int32_t i = 0; i <= n; ++i) AddVertex(mesh, s[i], c[i], 1.0f);
  }
  auto push = [](Kt2LightMesh* mesh, int32_t a, int32_t b) {
    mesh->indices.push_back(static_cast<uint16_t>(a));
    mesh->indices.push_back(static_cast<uint16_t>(b));
  };
  solid->primitive = kKtLightPrimitiveTriangleStrip;
  for (int32_t i = 0; i <= n; ++i) push(solid, i + 2, n + 3 + i);
  solid->indices.push_back(kKtLightStripCut);
  for (int32_t i = 0; i <= n; ++i) push(solid, 0, i + 2);
  solid->indices.push_back(kKtLightStripCut);
  for (int32_t k = n; k >= 0; --k) push(solid, 1, n + 3 + k);
  solid->indices.push_back(kKtLightStripCut);
  wire->primitive = kKtLightPrimitiveLineStrip;
  for (int32_t i = 0; i < n; ++i) {
    push(wire, i + 2, n + 3 + i);
    wire->indices.push_back(kKtLightStripCut);
  }
  for (int32_t i = 2; i <= n + 2; ++i) wire->indices.push_back(static_cast<uint16_t>(i));
  wire->indices.push_back(kKtLightStripCut);
  for (int32_t i = n + 3; i <= 2 * n + 3; ++i) wire->indices.push_back(static_cast<uint16_t>(i));
}

}  // namespace

Kt2LightPointResource::Kt2LightPointResource(int32_t slices, int32_t stacks) : _Kt2LightTableResource(2) {
  BuildSphere(&solid_, &wire_, &volume_scale_, AtLeastOne(slices), AtLeastOne(stacks));
  bound_scale_ = volume_scale_;
}

Kt2LightSpotResource::Kt2LightSpotResource(int32_t segments) : _Kt2LightTableResource(2) {
  BuildCone(&solid_, &wire_, AtLeastOne(segments));
  volume_scale_ = MidpointScale(solid_, 2, 3);
  bound_scale_ = volume_scale_ + kSqrt2MinusOne;
}

Kt2LightSpotProjectorResource::Kt2LightSpotProjectorResource(int32_t segments) : _Kt2LightTableResource(2) {
  BuildCone(&solid_, &wire_, AtLeastOne(segments));
  volume_scale_ = MidpointScale(solid_, 2, 3);
  bound_scale_ = volume_scale_ + kSqrt2MinusOne;
}

Kt2LightCylinderResource::Kt2LightCylinderResource(int32_t segments) : _Kt2LightTableResource(4) {
  BuildCylinder(&solid_, &wire_, AtLeastOne(segments));
  volume_scale_ = MidpointScale(solid_, 2, 3);
  bound_scale_ = volume_scale_ + kSqrt2MinusOne;
}

Kt2LightDirectionalRadialResource::Kt2LightDirectionalRadialResource(int32_t segments) : _Kt2LightTableResource(2) {
  const int32_t n = AtLeastOne(segments);
  BuildCylinder(&solid_, &wire_, n);
  float largest = 1.0f;
  for (int32_t k = 0; k <= n / 2; ++k) largest = std::max(largest, MidpointScale(solid_, 2 * k + 2, 2 * k + 3));
  volume_scale_ = bound_scale_ = largest;
}
