#pragma once
// Device-bound objects of the graphics core, as the resource layer creates them:
// a reference-counted wrapper (KtD3DDeviceChild) around one GPU object made on
// the graphic server's device. Creation may happen on any thread (textures of a
// container are made on a job worker); the GPU layer's device is thread-safe.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/gpu/gpu.h"

class KtD3DDeviceChild {
 public:
  KtD3DDeviceChild(const KtD3DDeviceChild&) = delete;
  KtD3DDeviceChild& operator=(const KtD3DDeviceChild&) = delete;

  void AddRef() { refs_.fetch_add(1, std::memory_order_relaxed); }
  // Lowers the count; at zero the wrapper and its GPU object go, through the
  // deferred release, since the frame in flight may still use them.
  void Release();
  const char* GetName() const { return name_ ? name_ : ""; }
  int32_t GetRefCount() const { return refs_.load(std::memory_order_relaxed); }

 protected:
  explicit KtD3DDeviceChild(const char* name);
  virtual ~KtD3DDeviceChild();

 private:
  std::atomic<int32_t> refs_{1};
  char* name_ = nullptr;  // owned copy
};

// The device the wrappers are made on: the graphic server's; null without one.
platform::GpuDevice* KtD3DGetDevice();
platform::GpuContext* KtD3DGetImmediateContext();

class KtD3DResourceTexture2D : public KtD3DDeviceChild {
 public:
  // A 2D texture; `initial` is null or holds `subresourceCount` entries, which
  // must be the description's mip levels x array size. Null on failure.
  static KtD3DResourceTexture2D* Create(const char* name, const platform::GpuTextureDesc& desc,
                                        const platform::GpuInitialData* initial, uint32_t subresourceCount);
  platform::GpuTexture2D* GetTexture() const { return texture_.get(); }

 private:
  explicit KtD3DResourceTexture2D(const char* name) : KtD3DDeviceChild(name) {}
  platform::GpuPtr<platform::GpuTexture2D> texture_;
};

class KtD3DResourceShaderResourceView : public KtD3DDeviceChild {
 public:
  // A view of the texture; null desc: the whole texture. Null on failure.
  static KtD3DResourceShaderResourceView* Create(const char* name, const platform::GpuShaderResourceViewDesc* desc,
                                                 KtD3DResourceTexture2D* texture);
  platform::GpuShaderResourceView* GetView() const { return view_.get(); }

 private:
  explicit KtD3DResourceShaderResourceView(const char* name) : KtD3DDeviceChild(name) {}
  platform::GpuPtr<platform::GpuShaderResourceView> view_;
};

class KtD3DResourcePixelShader : public KtD3DDeviceChild {
 public:
  // `classLinkage` is accepted for the call's shape and must be null. Null on failure.
  static KtD3DResourcePixelShader* Create(const char* name, const void* byteCode, size_t byteCodeSize,
                                          void* classLinkage = nullptr);
  platform::GpuPixelShader* GetShader() const { return shader_.get(); }

 private:
  explicit KtD3DResourcePixelShader(const char* name) : KtD3DDeviceChild(name) {}
  platform::GpuPtr<platform::GpuPixelShader> shader_;
};

// A sampler state on the graphic server's device; null without one.
platform::GpuPtr<platform::GpuSamplerState> KtD3DCreateSamplerState(const platform::GpuSamplerDesc& desc);

// Releases a wrapper (null is ignored) and clears the pointer.
template <class T>
void KtD3DSafeRelease(T*& child) {
  if (child != nullptr) child->Release();
  child = nullptr;
}
