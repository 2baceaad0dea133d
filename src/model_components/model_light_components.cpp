#include "model_components/model_light_components.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/kt2_light.h"
#include "graphics/d3d_resource.h"
#include "model/kt_light_probe.h"
#include "graphics/camera_block.h"
#include "graphics/draw_execution.h"
#include "graphics/env.h"
#include "kernel/deferred_release.h"
#include "model_components/light_manager_list.h"
#include "model_components/light_shader_constants.h"
#include "model_components/model_component_env.h"
#include "model_components/model_items.h"
#include "model_components/model_scene_tree.h"
#include "resource/resource_file.h"
#include "resource/shader_parameter_manager.h"
#include "platform/gpu/gpu_context.h"
#include "resource/texture.h"

namespace Op {

void ModelLightMap::AttachFile(const Kt2ResourceFile* file) {
  const int32_t count = nodes_->GetNodeCount();
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t hash = nodes_->GetLightMapHash(i);
    if (hash != 0) nodes_->SetLightMapSlot(i, nodes_->FindTextureByHash(file, hash));
  }
}

void ModelLightMap::DetachFile(const Kt2ResourceFile* file) {
  const int32_t count = nodes_->GetNodeCount();
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t hash = nodes_->GetLightMapHash(i);
    if (hash == 0) continue;
    const Kt2Texture* bound = nodes_->GetLightMapSlot(i);
    if (bound != nullptr && bound == nodes_->FindTextureByHash(file, hash)) nodes_->SetLightMapSlot(i, nullptr);
  }
}

bool ModelLightMap::AddFile(const Kt2ResourceFile* file) {
  if (file == nullptr) return false;
  for (auto* item = files_.GetHead(); item != nullptr; item = item->next) {
    if (item->value == file) return true;
  }
  // A file past the list's eight could never be detached: refuse it whole.
  if (files_.PushBack(file) == nullptr) return false;
  AttachFile(file);
  return true;
}

void ModelLightMap::RemoveFile(const Kt2ResourceFile* file) {
  if (file == nullptr || !files_.RemoveValue(file)) return;
  DetachFile(file);
}

const Kt2Texture* ModelLightMap::SelectNodeTexture(int32_t node, const Kt2Texture* texture) const {
  if (nodes_->GetLightMapHash(node) != 0) return nodes_->GetLightMapSlot(node);
  return texture;
}

ModelLightMap::~ModelLightMap() { delete black_; }

void ModelLightMap::SetUp() {
  if (black_ != nullptr) return;
  bool mapped = false;
  for (int32_t i = 0, n = nodes_->GetNodeCount(); i < n && !mapped; ++i) mapped = nodes_->GetLightMapHash(i) != 0;
  if (!mapped) return;
  static const uint8_t kBlack[4] = {0, 0, 0, 0xFF};
  auto* texture = new Kt2Texture();
  if (!texture->CreateFromMemory("LightMapBlack", kKt2FormatLightProbe, kBlack, sizeof(kBlack), 1, 1, 4, 0, 1)) {
    delete texture;
    return;
  }
  black_ = texture;
}

void ModelLightMap::BindNodeTexture(KtEnv* env, int32_t node, const Kt2Texture* texture) const {
  const bool mapped = node >= 0 && nodes_->GetLightMapHash(node) != 0;
  Bind(env, mapped, mapped ? nodes_->GetLightMapSlot(node) : texture);
}

void ModelLightMap::BindNodeTexture(KtEnv* env, const ModelNodeRecord* node, const Kt2Texture* texture) const {
  const bool mapped = node != nullptr && (node->flags & ModelNodeRecord::kLightMapData) != 0;
  Bind(env, mapped, mapped ? node->light_map_slot : texture);
}

void ModelLightMap::Bind(KtEnv* env, bool mapped, const Kt2Texture* bound) const {
  if (env == nullptr) return;
  if (mapped && bound == nullptr) bound = black_;
  if (bound == nullptr) return;
  env->SetTexture(6, bound);
  env->SetTextureAddress(6, 0);
}

ModelTreeLightMapNodes::ModelTreeLightMapNodes(const Trees* trees) : trees_(trees) {}

ModelNodeRecord* ModelTreeLightMapNodes::Record(int32_t node) const {
  if (node < 0) return nullptr;
  uint32_t index = uint32_t(node);
  for (uint32_t t = 0; t < trees_->GetGameTreeCount(); ++t) {
    const ModelSceneTree* tree = trees_->GetGameTree(t);
    if (tree == nullptr) continue;
    if (index < tree->GetNodeCount()) return tree->GetRecord(index);
    index -= tree->GetNodeCount();
  }
  return nullptr;
}

int32_t ModelTreeLightMapNodes::GetNodeCount() const {
  uint32_t count = 0;
  for (uint32_t t = 0; t < trees_->GetGameTreeCount(); ++t) {
    if (const ModelSceneTree* tree = trees_->GetGameTree(t)) count += tree->GetNodeCount();
  }
  return int32_t(count);
}

uint32_t ModelTreeLightMapNodes::GetLightMapHash(int32_t node) const {
  const ModelNodeRecord* r = Record(node);
  return r != nullptr && (r->flags & ModelNodeRecord::kLightMapData) != 0 ? uint32_t(r->light_map_data) : 0;
}

const Kt2Texture* ModelTreeLightMapNodes::GetLightMapSlot(int32_t node) const {
  const ModelNodeRecord* r = Record(node);
  return r != nullptr ? r->light_map_slot : nullptr;
}

void ModelTreeLightMapNodes::SetLightMapSlot(int32_t node, const Kt2Texture* texture) {
  if (ModelNodeRecord* r = Record(node)) r->light_map_slot = texture;
}

const Kt2Texture* ModelTreeLightMapNodes::FindTextureByHash(const Kt2ResourceFile* file, uint32_t hash) const {
  return file != nullptr ? file->FindTextureByHash(hash) : nullptr;
}

ModelLightProbe::ModelLightProbe() = default;

void ModelLightProbe::SetConstants(KtEnv* env) const {
  if (needed_ != 0) {
    static const int32_t kLightProbeFactor = ConstantId("lightProbeFactor");
    SetConstantFloat(env, kLightProbeFactor, factor_);
  }
}

void ModelLightProbe::BindTexture(KtEnv* env, uint32_t material_flags) const {
  if (env == nullptr || (material_flags & kMaterialFlagLightProbe) == 0 || texture_ == nullptr) return;
  env->SetTexture(12, texture_);
}

ModelLightProbe::~ModelLightProbe() {
  ReleaseProbe();
  // The frame's recorded upload and draws may still read the texture on the
  // window thread: it goes once no frame in flight can.
  KtDeferredDelete(std::exchange(texture_, nullptr));
}

Kt2Texture* ModelLightProbe::UploadTexture(platform::GpuContext* context) {
  constexpr uint32_t kEdge = 8, kPitch = kEdge * 4;
  if (texture_ == nullptr) {
    static const uint8_t kBlack[kEdge * kPitch] = {};
    auto* texture = new Kt2Texture();
    if (!texture->CreateFromMemory("LightProbe", kKt2FormatLightProbe, kBlack, sizeof(kBlack), kEdge, kEdge, kPitch,
                                   0, 1) ||
        texture->GetDeviceTexture() == nullptr) {
      delete texture;
      return nullptr;
    }
    texture_ = texture;
  }
  KtD3DResourceTexture2D* device = texture_->GetDeviceTexture();
  // The set writes the other buffer while this one is read, so each frame's
  // finished texels are copied whole (256 bytes).
  if (texels_ != nullptr && context != nullptr && device != nullptr && device->GetTexture() != nullptr)
    context->UpdateTexture(device->GetTexture(), 0, nullptr, texels_, kPitch);
  return texture_;
}

namespace {

// A probe texture's texels as they were when the upload was recorded: the
// set's buffers move on before the frame's commands run.
struct ProbeUpload {
  Kt2Texture* texture;
  uint8_t texels[256];
};

int32_t RunProbeUpload(const KtDrawCommand* command, const KtRenderPipeline*, void*) {
  if (command == nullptr || command->payload_size < sizeof(ProbeUpload)) return 1;
  const auto* upload = static_cast<const ProbeUpload*>(command->payload());
  KtD3DResourceTexture2D* device = upload->texture->GetDeviceTexture();
  platform::GpuContext* context = KtDrawGetExecutor().context();
  if (context != nullptr && device != nullptr && device->GetTexture() != nullptr)
    context->UpdateTexture(device->GetTexture(), 0, nullptr, upload->texels, 8 * 4);
  return 1;
}

}  // namespace

void ModelLightProbe::RecordUpload(KtEnv& env, KtPassNode* node) {
  if (texels_ == nullptr || UploadTexture(nullptr) == nullptr) return;
  env.PushState();
  env.SetDrawCallback(&RunProbeUpload);
  if (KtDrawCommand* command = env.AddDrawCommand(node, kUploadSortKey, sizeof(ProbeUpload))) {
    auto* upload = static_cast<ProbeUpload*>(command->payload());
    upload->texture = texture_;
    std::memcpy(upload->texels, texels_, sizeof(upload->texels));
  }
  env.PopState();
}

void ModelLightProbe::SetUp(const uint32_t* material_flags, int32_t count) {
  needed_ = 0;
  for (int32_t i = 0; i < count; ++i) {
    if ((material_flags[i] & kMaterialFlagLightProbe) != 0) {
      needed_ = 1;
      break;
    }
  }
}

bool ModelLightProbe::SetProbe(KtLightProbe* probe) {
  if (probe_ != nullptr && probe_ != probe && instance_ != -1) {
    probe_->Release(instance_);
    instance_ = -1;
    texels_ = nullptr;
  }
  probe_ = probe;
  if (probe_ != nullptr && instance_ == -1) instance_ = probe_->Acquire();
  return instance_ != -1;
}

void ModelLightProbe::ReleaseProbe() {
  if (probe_ != nullptr && instance_ != -1) probe_->Release(instance_);
  instance_ = -1;
  probe_ = nullptr;
  texels_ = nullptr;
}

float ModelLightProbe::RateOverFrames(float rate, int32_t frames) {
  if (frames <= 1) return rate;
  // What is left of the old light after each frame is (1 - rate).
  const double kept = std::pow(1.0 - double(rate), double(frames));
  return float(1.0 - kept);
}

void ModelLightProbe::Update(const float position[3], int32_t frames) {
  if (probe_ == nullptr || frames <= 0) return;
  update_counter_ = 0;
  // Instance -1 is no instance: the set is never asked for it.
  if (instance_ == -1) return;
  texels_ = probe_->Update(instance_, position, bands_, RateOverFrames(rate_, frames));
}

namespace {

// The bounds of the eight corners under an affine `world` (last column 0, 0,
// 0, 1), all of it finite. Each output axis is ((x m0 + y m1) + z m2) + m3
// with one term an input axis, and rounding never reverses the order of a sum
// or of a product by a fixed factor, so taking every term's smaller end gives
// the least corner exactly and the larger ends the greatest: the same floats
// as the corner walk below (up to the sign of a zero, which compares equal).
// w stays exactly 1 there, so nothing is divided. False when the fast form
// does not apply.
bool TransformBoxAffine(const KtVector& box_min, const KtVector& box_max, const KtMatrix& world, KtVector* out_min,
                        KtVector* out_max) {
  const auto& m = world.m;
  if (m[0][3] != 0.0f || m[1][3] != 0.0f || m[2][3] != 0.0f || m[3][3] != 1.0f) return false;
#if defined(__SSE2__)
  // The same operations a column a lane, in the same order: min(b, a) and
  // max(b, a) pick as std::min(a, b) and std::max(a, b) do, so the floats are
  // the scalar form's to the bit. Lane 3 is the matrix's last column (0, 0, 0, 1).
  const __m128 r0 = _mm_loadu_ps(m[0]), r1 = _mm_loadu_ps(m[1]), r2 = _mm_loadu_ps(m[2]), r3 = _mm_loadu_ps(m[3]);
  const __m128 a = _mm_loadu_ps(&box_min.x), b = _mm_loadu_ps(&box_max.x);
  // x - x is 0 for a finite x and NaN for an infinite or NaN one; the boxes' w is not read.
  const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  __m128 finite = _mm_add_ps(_mm_add_ps(_mm_sub_ps(r0, r0), _mm_sub_ps(r1, r1)),
                             _mm_add_ps(_mm_sub_ps(r2, r2), _mm_sub_ps(r3, r3)));
  finite = _mm_add_ps(finite, _mm_and_ps(_mm_add_ps(_mm_sub_ps(a, a), _mm_sub_ps(b, b)), xyz));
  if (_mm_movemask_ps(_mm_cmpeq_ps(finite, _mm_setzero_ps())) != 0xF) return false;
  const auto axis = [](__m128 row, __m128 v0, __m128 v1, __m128* lo, __m128* hi) {
    const __m128 p0 = _mm_mul_ps(v0, row), p1 = _mm_mul_ps(v1, row);
    *lo = _mm_min_ps(p1, p0);
    *hi = _mm_max_ps(p1, p0);
  };
  __m128 lx, hx, ly, hy, lz, hz;
  axis(r0, _mm_shuffle_ps(a, a, 0x00), _mm_shuffle_ps(b, b, 0x00), &lx, &hx);
  axis(r1, _mm_shuffle_ps(a, a, 0x55), _mm_shuffle_ps(b, b, 0x55), &ly, &hy);
  axis(r2, _mm_shuffle_ps(a, a, 0xAA), _mm_shuffle_ps(b, b, 0xAA), &lz, &hz);
  const __m128 lo = _mm_add_ps(_mm_add_ps(_mm_add_ps(lx, ly), lz), r3);
  const __m128 hi = _mm_add_ps(_mm_add_ps(_mm_add_ps(hx, hy), hz), r3);
  // A product past the float range (infinite) would make the walk's order matter.
  const __m128 out = _mm_add_ps(_mm_sub_ps(lo, lo), _mm_sub_ps(hi, hi));
  if ((_mm_movemask_ps(_mm_cmpeq_ps(out, _mm_setzero_ps())) & 0x7) != 0x7) return false;
  alignas(16) float l[4], h[4];
  _mm_store_ps(l, lo);
  _mm_store_ps(h, hi);
  *out_min = KtVector{l[0], l[1], l[2], 1.0f};
  *out_max = KtVector{h[0], h[1], h[2], 1.0f};
  return true;
#else
  // x - x is 0 for a finite x and NaN for an infinite or NaN one.
  float finite = 0.0f;
  for (int32_t r = 0; r < 4; ++r) finite += (m[r][0] - m[r][0]) + (m[r][1] - m[r][1]) + (m[r][2] - m[r][2]);
  finite += (box_min.x - box_min.x) + (box_min.y - box_min.y) + (box_min.z - box_min.z);
  finite += (box_max.x - box_max.x) + (box_max.y - box_max.y) + (box_max.z - box_max.z);
  if (finite != 0.0f) return false;
  float lo[3], hi[3];
  for (int32_t c = 0; c < 3; ++c) {
    const float x0 = box_min.x * m[0][c], x1 = box_max.x * m[0][c];
    const float y0 = box_min.y * m[1][c], y1 = box_max.y * m[1][c];
    const float z0 = box_min.z * m[2][c], z1 = box_max.z * m[2][c];
    lo[c] = ((std::min(x0, x1) + std::min(y0, y1)) + std::min(z0, z1)) + m[3][c];
    hi[c] = ((std::max(x0, x1) + std::max(y0, y1)) + std::max(z0, z1)) + m[3][c];
  }
  // A product past the float range (infinite) would make the walk's order matter.
  float out = 0.0f;
  for (int32_t c = 0; c < 3; ++c) out += (lo[c] - lo[c]) + (hi[c] - hi[c]);
  if (out != 0.0f) return false;
  *out_min = KtVector{lo[0], lo[1], lo[2], 1.0f};
  *out_max = KtVector{hi[0], hi[1], hi[2], 1.0f};
  return true;
#endif
}

}  // namespace

void TransformBox(const KtVector& box_min, const KtVector& box_max, const KtMatrix& world, KtVector* out_min,
                  KtVector* out_max) {
  if (TransformBoxAffine(box_min, box_max, world, out_min, out_max)) return;
  const KtVector a = Kt2LightTransform(KtVector{box_min.x, box_min.y, box_min.z, 1.0f}, world);
  const KtVector b = Kt2LightTransform(KtVector{box_max.x, box_max.y, box_max.z, 1.0f}, world);
  KtVector lo{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z), 1.0f};
  KtVector hi{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z), 1.0f};
  for (int32_t corner = 1; corner < 7; ++corner) {
    KtVector p = Kt2LightTransform(KtVector{(corner & 1) ? box_max.x : box_min.x, (corner & 2) ? box_max.y : box_min.y,
                                            (corner & 4) ? box_max.z : box_min.z, 1.0f},
                                   world);
    // A corner on the w = 0 plane is taken as it is rather than divided by 0.
    if (p.w != 0.0f && p.w != 1.0f) {
      p.x /= p.w;
      p.y /= p.w;
      p.z /= p.w;
    }
    lo = KtVector{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z), 1.0f};
    hi = KtVector{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z), 1.0f};
  }
  *out_min = lo;
  *out_max = hi;
}

int32_t SelectMaterialPointLights(Light::Manager* manager, uint32_t material_flags, int32_t count,
                                  const KtVector& box_min, const KtVector& box_max, const KtMatrix* world,
                                  const KtMatrix& view, Light::PointConstants out[4]) {
  if ((material_flags & kMaterialFlagPointLights) == 0) return 0;
  // The shaders have four point slots; a stored count above that would write
  // past them.
  const int32_t c = std::clamp(count, 0, 4);
  if (c == 0) return 0;
  if (manager == nullptr) {
    for (int32_t s = 0; s < c; ++s) out[s] = Light::PointConstants{};
    return c;
  }
  if (manager->GetTree() != nullptr) {
    KtVector lo = box_min;
    KtVector hi = box_max;
    if (world != nullptr) TransformBox(box_min, box_max, *world, &lo, &hi);
    Light::PointLightList list;
    manager->QueryPointLights(lo, hi, &list);
    for (int32_t s = 0; s < c; ++s) {
      Light::Node* node = nullptr;
      if (list.Get(s, &node) && node != nullptr) {
        Light::SetPointLightFromNode(*node, view, &out[s]);
      } else {
        out[s] = Light::PointConstants{};
      }
    }
    return c;
  }
  const int32_t n = manager->CountLights(Light::kLightPoint);
  for (int32_t s = 0; s < c; ++s) {
    Light::Node* node = s < n ? manager->FindNode(Light::kLightPoint, s) : nullptr;
    if (node != nullptr) {
      Light::SetPointLightFromNode(*node, view, &out[s]);
    } else {
      out[s] = Light::PointConstants{};
    }
  }
  return c;
}

int32_t SetMaterialPointLightConstants(KtEnv* env, const ModelMaterial& material, const KtVector& box_min,
                                       const KtVector& box_max, const KtMatrix* world) {
  if (env == nullptr || !material.HasFlag(kMaterialFlagPointLights) || material.GetPointLightCount() <= 0) return 0;
  const KtCameraBlock* camera = env->camera();
  if (camera == nullptr) return 0;
  Light::PointConstants slots[4];
  int32_t written = 0;
  {
    // Held while the lights are read: the stage's manager cannot go meanwhile.
    Light::ManagerListHold hold;
    written = SelectMaterialPointLights(hold.GetCurrent(), material.GetFlags(), material.GetPointLightCount(), box_min,
                                        box_max, world, camera->matrices[kKtCameraView], slots);
  }
  Light::SetPointLightSlots(env, slots, written);
  return written;
}

bool SetMaterialSpecularConstants(KtEnv& env, const ModelMaterial& material) {
  const uint32_t bits = kMaterialFlagPointLights | kMaterialFlagSpecular;
  if ((material.GetFlags() & bits) != bits) return false;
  static const int32_t kKtSpecPower = ConstantId("_kt_spec_power");
  static const int32_t kKtSpecIntensity = ConstantId("_kt_spec_intensity");
  env.SetConstantFloat(kKtSpecPower, material.GetSpecular(0));
  env.SetConstantFloat(kKtSpecIntensity, material.GetSpecular(1));
  return true;
}

}  // namespace Op
