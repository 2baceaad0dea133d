#include "resource/resource_install.h"

#include <atomic>
#include <new>

#include "files/package_jobs.h"
#include "graphics/d3d_resource.h"
#include "graphics/draw_execution.h"
#include "graphics/render_state.h"
#include "kernel/deferred_release.h"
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

size_t SizeOf(const uint8_t* data, int32_t size) { return data != nullptr && size > 0 ? size_t(size) : 0; }

// ".srd" entries become resource files, ".san" entries animation items.
class ResourcePackageService final : public IPackageResourceService {
 public:
  bool BuildsResources() override { return true; }
  bool BuildResourceFile(Kt2ResourceFile** slot, uint8_t* data, int32_t size, uint8_t* srdi, int32_t srdiSize,
                         uint8_t* srdv, int32_t srdvSize) override {
    if (slot == nullptr || data == nullptr || size <= 0) return false;
    Kt2IResourceFactory* factory = g_factory.load(std::memory_order_acquire);
    if (factory == nullptr) factory = Kt2ResourceFactory::GetInstance();
    auto* file = new (std::nothrow) Kt2ResourceFile;
    if (file == nullptr) return false;
    if (!Kt2ResourceFile::Load(file, data, size_t(size), srdi, SizeOf(srdi, srdiSize), srdv, SizeOf(srdv, srdvSize),
                               factory)) {
      delete file;
      return false;
    }
    *slot = file;
    return true;
  }
  Kt2ModelAnimationData* BuildAnimation(uint8_t* data, int32_t size) override {
    if (data == nullptr || size <= 0) return nullptr;
    auto* animation = new (std::nothrow) Kt2ModelAnimationData;
    if (animation == nullptr) return nullptr;
    if (!animation->SetupFile(data, size_t(size))) {
      KtLog(KtLogLevel::kWarning, "animation entry: %s; not loaded", animation->GetReadError());
      delete animation;
      return nullptr;
    }
    return animation;
  }
  void ReleaseResourceFile(Kt2ResourceFile* file) override { KtDeferredDelete(file); }
  void ReleaseAnimation(Kt2ModelAnimationData* animation) override { KtDeferredDelete(animation); }
};

// The render state finds shader constants through this: shader-set entries
// are shader items (Kt2Shader), constant indexes come from the registry.
class ResourceShaderConstants final : public KtIShaderConstantService {
 public:
  int32_t ParameterIndex(const char* name) override { return KtShaderParameterManager::GetInstance()->GetIndex(name); }
  int32_t ParameterCount() override { return KtShaderParameterManager::GetInstance()->GetCount(); }
  uint32_t ConstantCount(const Kt2Shader* shader) override { return shader->GetConstantCount(); }
  int32_t ConstantIndex(const Kt2Shader* shader, uint32_t i) override {
    return i < shader->GetConstantCount() ? shader->GetConstants()[i].index : 0;
  }
};

// Stream kind 1 and index source kind 1 name a "$VTX" item: its per-stream
// vertex buffers, and its index records as the levels of index data.
const Kt2VertexBuffer* AsVertexBuffer(const Kt2ResourceItem* item) {
  return item != nullptr && item->GetTypeId() == kKt2TypeVertexBuffer ? static_cast<const Kt2VertexBuffer*>(item)
                                                                      : nullptr;
}

// Draw execution reaches shader items, textures and vertex buffers through
// this (the shader set's entries are Kt2VertexShader / Kt2PixelShader items,
// texture slots hold Kt2Texture items, resource streams and index sources
// Kt2VertexBuffer items).
class ResourceDrawService final : public KtIDrawResourceService {
 public:
  platform::GpuVertexShader* VertexShader(const Kt2Shader* shader, const uint8_t** byteCode, size_t* size) override {
    if (shader->GetTypeId() != kKt2TypeVertexShader) return nullptr;
    KtD3DResourceVertexShader* device = static_cast<const Kt2VertexShader*>(shader)->GetDeviceShader();
    *byteCode = shader->GetByteCode();
    *size = shader->GetByteCodeSize();
    return device != nullptr ? device->GetShader() : nullptr;
  }
  platform::GpuPixelShader* PixelShader(const Kt2Shader* shader) override {
    if (shader->GetTypeId() != kKt2TypePixelShader) return nullptr;
    KtD3DResourcePixelShader* device = static_cast<const Kt2PixelShader*>(shader)->GetDeviceShader();
    return device != nullptr ? device->GetShader() : nullptr;
  }
  uint8_t* ConstantShadow(const Kt2Shader* shader, uint32_t* size) override {
    *size = shader->GetConstantBufferSize();
    return shader->GetConstantShadow();
  }
  uint32_t ConstantCount(const Kt2Shader* shader) override { return shader->GetConstantCount(); }
  bool ConstantAt(const Kt2Shader* shader, uint32_t i, KtDrawConstant* out) override {
    if (i >= shader->GetConstantCount()) return false;
    const Kt2ShaderConstant& constant = shader->GetConstants()[i];
    if (constant.location == nullptr) return false;
    out->offset = constant.location->offset;
    out->size = constant.location->size;
    out->default_value = constant.default_value;
    return true;
  }
  platform::GpuShaderResourceView* TextureView(const Kt2Texture* texture, uint32_t* levels) override {
    if (texture->GetTypeId() != kKt2TypeTexture) return nullptr;
    *levels = texture->GetMipCount();
    KtD3DResourceShaderResourceView* view = texture->GetView();
    return view != nullptr ? view->GetView() : nullptr;
  }
  platform::GpuBuffer* StreamBuffer(const Kt2ResourceItem* resource, uint32_t index, uint32_t* stride) override {
    const Kt2VertexBuffer* item = AsVertexBuffer(resource);
    if (item == nullptr || index >= uint32_t(item->GetStreamCount())) return nullptr;
    *stride = item->GetStreams()[index].stride;
    KtD3DResourceBuffer* buffer = item->GetStreamBuffer(int32_t(index));
    return buffer != nullptr ? buffer->GetBuffer() : nullptr;
  }
  void PrefetchStreamResource(const Kt2ResourceItem* resource) override {
    // The item's own fields span a few lines; a prefetch past a smaller item's end does no harm.
    const char* at = reinterpret_cast<const char*>(resource);
    for (size_t line = 0; line < sizeof(Kt2VertexBuffer); line += 64) __builtin_prefetch(at + line);
  }
  bool IndexLevel(const Kt2ResourceItem* resource, uint32_t level, KtDrawIndexLevel* out) override {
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
};

ResourcePackageService g_package_service;
ResourceShaderConstants g_constant_service;
ResourceDrawService g_draw_service;

}  // namespace

void KtResourceInstall(Kt2IResourceFactory* factory) {
  g_factory.store(factory, std::memory_order_release);
  SetPackageResourceService(&g_package_service);
  KtModuleSetHooks("ShaderEmbedded", nullptr, nullptr, &BuildBuiltinShaders, &ReleaseBuiltinShaders);
  KtRenderStateSetConstantService(&g_constant_service);
  KtDrawSetResourceService(&g_draw_service);
  Op::RegisterShaderCapsuleClasses();
}

void KtResourceUninstall() {
  SetPackageResourceService(nullptr);
  KtModuleSetHooks("ShaderEmbedded", nullptr, nullptr, &KtModuleEmptyHook, &KtModuleEmptyHook);
  KtRenderStateSetConstantService(nullptr);
  KtDrawSetResourceService(nullptr);
  g_factory.store(nullptr, std::memory_order_release);
}
