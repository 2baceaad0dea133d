#include "resource/resource_install.h"

#include <atomic>
#include <new>

#include "files/package_jobs.h"
#include "graphics/d3d_resource.h"
#include "graphics/draw_execution.h"
#include "graphics/render_state.h"
#include "kernel/log.h"
#include "kernel/module.h"
#include "resource/builtin_shader.h"
#include "resource/gx_shader_capsules.h"
#include "resource/model_data.h"
#include "resource/pixel_shader.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "resource/shader.h"
#include "resource/shader_parameter_manager.h"
#include "resource/texture.h"
#include "resource/vertex_buffer.h"

namespace {

std::atomic<Kt2IResourceFactory*> g_factory{nullptr};

size_t SizeOf(const void* data, int32_t size) { return data != nullptr && size > 0 ? size_t(size) : 0; }

bool BuildResourceFile(Kt2ResourceFile** slot, void* data, int32_t size, void* srdi, int32_t srdiSize, void* srdv,
                       int32_t srdvSize) {
  if (slot == nullptr || data == nullptr || size <= 0) return false;
  Kt2IResourceFactory* factory = g_factory.load(std::memory_order_acquire);
  if (factory == nullptr) factory = Kt2ResourceFactory::GetInstance();
  auto* file = new (std::nothrow) Kt2ResourceFile;
  if (file == nullptr) return false;
  if (!Kt2ResourceFile::Load(file, static_cast<uint8_t*>(data), size_t(size), static_cast<uint8_t*>(srdi),
                             SizeOf(srdi, srdiSize), static_cast<uint8_t*>(srdv), SizeOf(srdv, srdvSize), factory)) {
    delete file;
    return false;
  }
  *slot = file;
  return true;
}

Kt2ModelAnimationData* BuildAnimation(void* data, int32_t size) {
  if (data == nullptr || size <= 0) return nullptr;
  auto* animation = new (std::nothrow) Kt2ModelAnimationData;
  if (animation == nullptr) return nullptr;
  if (!animation->Setup(static_cast<uint8_t*>(data), size_t(size))) {
    KtLog(KtLogLevel::kWarning, "animation entry: malformed block, not loaded");
    delete animation;
    return nullptr;
  }
  return animation;
}

// Both run through the deferred release (the package index hands them over).
void ReleaseResourceFile(void* file) { delete static_cast<Kt2ResourceFile*>(file); }
void ReleaseAnimation(void* animation) { delete static_cast<Kt2ModelAnimationData*>(animation); }

// The render state finds shader constants through these: shader-set entries
// are shader items (Kt2Shader), constant indexes come from the registry.
int32_t ParameterIndex(const char* name) { return KtShaderParameterManager::GetInstance()->GetIndex(name); }
int32_t ParameterCount() { return KtShaderParameterManager::GetInstance()->GetCount(); }
uint32_t ShaderConstantCount(const void* shader) { return static_cast<const Kt2Shader*>(shader)->GetConstantCount(); }
int32_t ShaderConstantIndex(const void* shader, uint32_t i) {
  const auto* item = static_cast<const Kt2Shader*>(shader);
  return i < item->GetConstantCount() ? item->GetConstants()[i].index : 0;
}
const KtShaderConstantHooks kConstantHooks = {&ParameterIndex, &ParameterCount, &ShaderConstantCount,
                                              &ShaderConstantIndex};

// Draw execution reaches shader items, textures and vertex buffers through
// these (the shader set's entries are Kt2VertexShader / Kt2PixelShader items,
// texture slots hold Kt2Texture items, resource streams and index sources
// Kt2VertexBuffer items).
platform::GpuVertexShader* DrawVertexShader(const void* shader, const void** byteCode, size_t* size) {
  const auto* item = static_cast<const Kt2Shader*>(shader);
  if (item->GetTypeId() != kKt2TypeVertexShader) return nullptr;
  KtD3DResourceVertexShader* device = static_cast<const Kt2VertexShader*>(item)->GetDeviceShader();
  *byteCode = item->GetByteCode();
  *size = item->GetByteCodeSize();
  return device != nullptr ? device->GetShader() : nullptr;
}
platform::GpuPixelShader* DrawPixelShader(const void* shader) {
  const auto* item = static_cast<const Kt2Shader*>(shader);
  if (item->GetTypeId() != kKt2TypePixelShader) return nullptr;
  KtD3DResourcePixelShader* device = static_cast<const Kt2PixelShader*>(item)->GetDeviceShader();
  return device != nullptr ? device->GetShader() : nullptr;
}
uint8_t* DrawConstantShadow(const void* shader, uint32_t* size) {
  const auto* item = static_cast<const Kt2Shader*>(shader);
  *size = item->GetConstantBufferSize();
  return item->GetConstantShadow();
}
uint32_t DrawConstantCount(const void* shader) { return static_cast<const Kt2Shader*>(shader)->GetConstantCount(); }
bool DrawConstantAt(const void* shader, uint32_t i, KtDrawConstant* out) {
  const auto* item = static_cast<const Kt2Shader*>(shader);
  if (i >= item->GetConstantCount()) return false;
  const Kt2ShaderConstant& constant = item->GetConstants()[i];
  if (constant.location == nullptr) return false;
  out->offset = constant.location->offset;
  out->size = constant.location->size;
  out->default_value = constant.default_value;
  return true;
}
platform::GpuShaderResourceView* DrawTextureView(const void* texture, uint32_t* levels) {
  const auto* item = static_cast<const Kt2Texture*>(texture);
  if (item->GetTypeId() != kKt2TypeTexture) return nullptr;
  *levels = item->GetMipCount();
  KtD3DResourceShaderResourceView* view = item->GetView();
  return view != nullptr ? view->GetView() : nullptr;
}
// Stream kind 1 and index source kind 1 name a "$VTX" item: its per-stream
// vertex buffers, and its index records as the levels of index data.
const Kt2VertexBuffer* AsVertexBuffer(const void* resource) {
  const auto* item = static_cast<const Kt2ResourceItem*>(resource);
  return item != nullptr && item->GetTypeId() == kKt2TypeVertexBuffer ? static_cast<const Kt2VertexBuffer*>(item)
                                                                      : nullptr;
}
platform::GpuBuffer* DrawStreamBuffer(const void* resource, uint32_t index, uint32_t* stride) {
  const Kt2VertexBuffer* item = AsVertexBuffer(resource);
  if (item == nullptr || index >= uint32_t(item->GetStreamCount())) return nullptr;
  *stride = item->GetStreams()[index].stride;
  KtD3DResourceBuffer* buffer = item->GetStreamBuffer(int32_t(index));
  return buffer != nullptr ? buffer->GetBuffer() : nullptr;
}
bool DrawIndexLevel(const void* resource, uint32_t level, KtDrawIndexLevel* out) {
  const Kt2VertexBuffer* item = AsVertexBuffer(resource);
  if (item == nullptr || level >= uint32_t(item->GetIndexRecordCount())) return false;
  const Kt2VertexBufferIndexRecord& record = item->GetIndexRecords()[level];
  KtD3DResourceBuffer* buffer = item->GetIndexBuffer(int32_t(level));
  out->data = record.data[0];
  out->count = record.count[0];
  out->buffer = buffer != nullptr ? buffer->GetBuffer() : nullptr;
  out->level_count = uint32_t(item->GetIndexRecordCount());
  out->bytes = record.size[0];
  return true;
}
const KtDrawResourceHooks kDrawHooks = {&DrawVertexShader, &DrawPixelShader, &DrawConstantShadow, &DrawConstantCount,
                                        &DrawConstantAt,   &DrawTextureView, &DrawStreamBuffer,   &DrawIndexLevel};

}  // namespace

void KtResourceInstall(Kt2IResourceFactory* factory) {
  g_factory.store(factory, std::memory_order_release);
  PackageResourceHooks hooks;
  hooks.build_resource_file = BuildResourceFile;
  hooks.build_animation = BuildAnimation;
  hooks.release_resource_file = ReleaseResourceFile;
  hooks.release_animation = ReleaseAnimation;
  SetPackageResourceHooks(&hooks);
  KtModuleSetHooks("ShaderEmbedded", nullptr, nullptr, &BuildBuiltinShaders, &ReleaseBuiltinShaders);
  KtRenderStateSetConstantHooks(&kConstantHooks);
  KtDrawSetResourceHooks(&kDrawHooks);
  Op::RegisterShaderCapsuleClasses();
}

void KtResourceUninstall() {
  SetPackageResourceHooks(nullptr);
  KtModuleSetHooks("ShaderEmbedded", nullptr, nullptr, &KtModuleEmptyHook, &KtModuleEmptyHook);
  KtRenderStateSetConstantHooks(nullptr);
  KtDrawSetResourceHooks(nullptr);
  g_factory.store(nullptr, std::memory_order_release);
}
