#include "model/kt2_model_mesh_skinning.h"

#include <cstring>
#include <string>

#include "graphics/d3d_resource.h"
#include "kernel/log.h"
#include "model/model_shaders.h"
#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_limits.h"

namespace {

constexpr uint32_t kGroupSize = 64;  // the skinning shaders' threads per group

const KtMatrix kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// The lines of a wrapper's first 64 bytes, where its object lies (two lines,
// whatever its alignment). Inlined by force: a function of prefetches alone
// counts as free of side effects, and GCC would drop the call.
[[gnu::always_inline]] inline void PrefetchWrapper(const void* wrapper) {
  __builtin_prefetch(wrapper);
  __builtin_prefetch(static_cast<const char*>(wrapper) + 64);
}

platform::GpuBufferDesc Structured(uint32_t size, uint32_t stride, uint32_t bind) {
  platform::GpuBufferDesc desc;
  desc.size = size;
  desc.bind = bind;
  desc.misc = platform::kGpuMiscBufferStructured;
  desc.stride = stride;
  return desc;
}

}  // namespace

Kt2ModelMeshSkinning::~Kt2ModelMeshSkinning() { Release(); }

bool Kt2ModelMeshSkinning::Create(const Source& s) {
  Release();
  const char* name = s.name != nullptr ? s.name : "(unattached)";
  if (s.vertex_count == 0 || s.elements < 1 || s.elements > 7 || s.influences < 1 || s.influences > 4 ||
      s.bone_count == 0 || s.bone_count > kMaxBones || s.vertices == nullptr || s.influence_data == nullptr ||
      uint64_t{s.vertex_count} * s.elements * 16 > (64u << 20)) {
    KtLog(KtLogLevel::kError, "model: mesh \"%s\" cannot be skinned (%u vertices, %u elements, %u influences, %u bones)",
          name, s.vertex_count, s.elements, s.influences, s.bone_count);
    return false;
  }
  // The skinning shaders declare the whole "SkinningBones" buffer: a device
  // whose constant buffers hold less cannot bind it.
  const uint32_t room = platform::GpuMaxConstantBufferBytes(KtD3DGetDevice());
  if (room < kBoneBufferBytes) {
    KtLog(KtLogLevel::kError,
          "model: mesh \"%s\" cannot be skinned: the device's constant buffers hold %u bytes, the bones need %u", name,
          room, kBoneBufferBytes);
    return false;
  }
  vertex_count_ = s.vertex_count;
  elements_ = s.elements;
  bone_count_ = s.bone_count;
  bones_.assign(bone_count_, kIdentity);
  const uint32_t vertex_bytes = vertex_count_ * elements_ * 16;
  influence_data_.assign(static_cast<const uint8_t*>(s.influence_data),
                         static_cast<const uint8_t*>(s.influence_data) + size_t{vertex_count_} * 32);
  vertex_data_.assign(static_cast<const uint8_t*>(s.vertices), static_cast<const uint8_t*>(s.vertices) + vertex_bytes);
  // The skinning writes x, y and z; the fourth components come from the source.
  skinned_start_ = vertex_data_;
  info_[0] = vertex_count_;
  info_[1] = bone_count_;
  info_initial_ = {info_, 0};
  influence_initial_ = {influence_data_.data(), 0};
  vertex_initial_ = {vertex_data_.data(), 0};
  skinned_initial_ = {skinned_start_.data(), 0};

  platform::GpuBufferDesc info;
  info.size = 16;
  info.bind = platform::kGpuBindConstantBuffer;
  info_buffer_ = KtD3DResourceBuffer::Create(name, info, &info_initial_);
  influence_buffer_ = KtD3DResourceBuffer::Create(
      name, Structured(vertex_count_ * 32, 32, platform::kGpuBindShaderResource), &influence_initial_);
  platform::GpuBufferViewDesc whole;
  if (influence_buffer_ != nullptr)
    influence_view_ = KtD3DResourceShaderResourceView::CreateForBuffer(name, whole, influence_buffer_);
  // The bones are the shader's second constant buffer (b1), as many as the
  // mesh has: the shader clamps its indexes to the bone count it is given.
  platform::GpuBufferDesc bones;
  bones.size = bone_count_ * 64;
  bones.bind = platform::kGpuBindConstantBuffer;
  bone_buffer_ = KtD3DResourceBuffer::Create(name, bones, nullptr);
  vertex_buffer_ =
      KtD3DResourceBuffer::Create(name, Structured(vertex_bytes, 16, platform::kGpuBindShaderResource), &vertex_initial_);
  if (vertex_buffer_ != nullptr)
    vertex_view_ = KtD3DResourceShaderResourceView::CreateForBuffer(name, whole, vertex_buffer_);
  platform::GpuBufferDesc skinned;
  skinned.size = vertex_bytes;
  skinned.bind = platform::kGpuBindVertexBuffer | platform::kGpuBindUnorderedAccess;
  skinned.misc = platform::kGpuMiscBufferAllowRawViews;
  if (s.output != nullptr) {
    s.output->AddRef();
    skinned_buffer_ = s.output;
  } else {
    skinned_buffer_ = KtD3DResourceBuffer::Create(name, skinned, &skinned_initial_);
  }
  platform::GpuUnorderedAccessViewDesc raw;
  raw.raw = true;
  raw.element_count = vertex_bytes / 4;
  if (skinned_buffer_ != nullptr) skinned_view_ = KtD3DResourceUnorderedAccessView::Create(name, raw, skinned_buffer_);
  shader_ = Kt2ModelShaders::GetSkinningComputeDeviceShader(s.influences, s.elements);
  if (shader_ != nullptr) shader_->AddRef();
  if (info_buffer_ == nullptr || influence_view_ == nullptr || bone_buffer_ == nullptr || vertex_view_ == nullptr ||
      skinned_view_ == nullptr || shader_ == nullptr) {
    KtLog(KtLogLevel::kError, "model: the skinning objects of mesh \"%s\" could not be made", name);
    Release();
    return false;
  }
  return true;
}

void Kt2ModelMeshSkinning::Release() {
  skinned_from_ = nullptr;
  KtD3DSafeRelease(shader_);
  KtD3DSafeRelease(skinned_view_);
  KtD3DSafeRelease(skinned_buffer_);
  KtD3DSafeRelease(vertex_view_);
  KtD3DSafeRelease(vertex_buffer_);
  KtD3DSafeRelease(bone_buffer_);
  KtD3DSafeRelease(influence_view_);
  KtD3DSafeRelease(influence_buffer_);
  KtD3DSafeRelease(info_buffer_);
  vertex_count_ = elements_ = bone_count_ = 0;
}

void Kt2ModelMeshSkinning::SetBoneMatrices(const KtMatrix* matrices, uint32_t count) {
  if (matrices == nullptr) return;
  for (uint32_t i = 0; i < count && i < bone_count_; ++i) bones_[i] = matrices[i];
}

platform::GpuBuffer* Kt2ModelMeshSkinning::GetSkinnedBuffer() const {
  return skinned_buffer_ != nullptr ? skinned_buffer_->GetBuffer() : nullptr;
}

void Kt2ModelMeshSkinning::RunSkinningCommand(platform::GpuContext* context) {
  RunSkinningCommand(context, bones_.data());
}

bool Kt2ModelMeshSkinning::RunSkinningCommandOnce(platform::GpuContext* context, const KtMatrix* bones,
                                                  uint64_t playback) {
  if (context == nullptr || !IsCreated() || bones == nullptr) return false;
  if (skinned_from_ != nullptr && skinned_playback_ == playback && skinned_context_ == context &&
      (skinned_from_ == bones || std::memcmp(skinned_from_, bones, size_t{bone_count_} * sizeof(KtMatrix)) == 0))
    return false;
  RunSkinningCommand(context, bones);
  skinned_from_ = bones;
  skinned_context_ = context;
  skinned_playback_ = playback;
  return true;
}

void Kt2ModelMeshSkinning::RunSkinningCommand(platform::GpuContext* context, const KtMatrix* bone_matrices) {
  skinned_from_ = nullptr;
  if (context == nullptr || !IsCreated() || bone_matrices == nullptr) return;
  // The six wrappers lie apart in memory and come cold to each frame's
  // playback: asked for together and read before the first call, their misses
  // overlap instead of queueing one behind the next.
  PrefetchWrapper(bone_buffer_);
  PrefetchWrapper(shader_);
  PrefetchWrapper(info_buffer_);
  PrefetchWrapper(influence_view_);
  PrefetchWrapper(vertex_view_);
  PrefetchWrapper(skinned_view_);
  platform::GpuBuffer* bones = bone_buffer_->GetBuffer();
  platform::GpuComputeShader* shader = shader_->GetShader();
  platform::GpuBuffer* constants[2] = {info_buffer_->GetBuffer(), bones};
  platform::GpuShaderResourceView* views[3] = {influence_view_->GetView(), nullptr, vertex_view_->GetView()};
  platform::GpuUnorderedAccessView* output[1] = {skinned_view_->GetView()};
  if (bones == nullptr || shader == nullptr) return;
  static_assert(sizeof(KtMatrix) == 64);
  context->UpdateBuffer(bones, 0, bone_count_ * 64, bone_matrices);
  context->CSSetShader(shader);
  context->CSSetConstantBuffers(0, 2, constants);
  context->CSSetShaderResources(0, 3, views);
  context->CSSetUnorderedAccessViews(0, 1, output);
  context->Dispatch((vertex_count_ + kGroupSize - 1) / kGroupSize, 1, 1);
  // The output is read as vertices next: not left bound for writing.
  platform::GpuUnorderedAccessView* none[1] = {nullptr};
  context->CSSetUnorderedAccessViews(0, 1, none);
}
