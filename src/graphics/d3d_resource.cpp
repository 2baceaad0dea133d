#include "graphics/d3d_resource.h"

#include <cstring>

#include "graphics/graphic_server.h"
#include "kernel/deferred_release.h"

KtD3DDeviceChild::KtD3DDeviceChild(const char* name) {
  if (name == nullptr) return;
  const size_t length = std::strlen(name);
  name_ = new char[length + 1];
  if (name_ != nullptr) std::memcpy(name_, name, length + 1);
}

KtD3DDeviceChild::~KtD3DDeviceChild() { delete[] name_; }

void KtD3DDeviceChild::Release() {
  if (refs_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  KtDeferredDestroy(this, [](void* object) { delete static_cast<KtD3DDeviceChild*>(object); });
}

platform::GpuDevice* KtD3DGetDevice() {
  KtGraphicServer* server = KtGraphicServer::GetInstance();
  return server != nullptr ? server->GetDevice() : nullptr;
}

platform::GpuContext* KtD3DGetImmediateContext() {
  KtGraphicServer* server = KtGraphicServer::GetInstance();
  return server != nullptr ? server->GetImmediateContext() : nullptr;
}

KtD3DResourceTexture2D* KtD3DResourceTexture2D::Create(const char* name, const platform::GpuTextureDesc& desc,
                                                       const platform::GpuInitialData* initial,
                                                       uint32_t subresourceCount) {
  platform::GpuDevice* device = KtD3DGetDevice();
  if (device == nullptr) return nullptr;
  // The device reads one entry per subresource: a shorter array is refused, not read past.
  if (initial != nullptr && uint64_t{subresourceCount} != uint64_t{desc.mip_levels} * desc.array_size) return nullptr;
  platform::GpuTextureDesc named = desc;
  if (name != nullptr) named.name = name;
  platform::GpuPtr<platform::GpuTexture2D> texture = device->CreateTexture2D(named, initial);
  if (!texture) return nullptr;
  auto* wrapper = new KtD3DResourceTexture2D(name);
  if (wrapper == nullptr) return nullptr;
  wrapper->texture_ = std::move(texture);
  return wrapper;
}

KtD3DResourceShaderResourceView* KtD3DResourceShaderResourceView::Create(
    const char* name, const platform::GpuShaderResourceViewDesc* desc, KtD3DResourceTexture2D* texture) {
  platform::GpuDevice* device = KtD3DGetDevice();
  if (device == nullptr || texture == nullptr) return nullptr;
  platform::GpuPtr<platform::GpuShaderResourceView> view =
      device->CreateShaderResourceView(texture->GetTexture(), desc);
  if (!view) return nullptr;
  auto* wrapper = new KtD3DResourceShaderResourceView(name);
  if (wrapper == nullptr) return nullptr;
  wrapper->view_ = std::move(view);
  return wrapper;
}

KtD3DResourcePixelShader* KtD3DResourcePixelShader::Create(const char* name, const void* byteCode, size_t byteCodeSize,
                                                           void* classLinkage) {
  platform::GpuDevice* device = KtD3DGetDevice();
  if (device == nullptr || classLinkage != nullptr) return nullptr;
  platform::GpuPtr<platform::GpuPixelShader> shader = device->CreatePixelShader(byteCode, byteCodeSize);
  if (!shader) return nullptr;
  auto* wrapper = new KtD3DResourcePixelShader(name);
  if (wrapper == nullptr) return nullptr;
  wrapper->shader_ = std::move(shader);
  return wrapper;
}

platform::GpuPtr<platform::GpuSamplerState> KtD3DCreateSamplerState(const platform::GpuSamplerDesc& desc) {
  platform::GpuDevice* device = KtD3DGetDevice();
  return device != nullptr ? device->CreateSamplerState(desc) : nullptr;
}
