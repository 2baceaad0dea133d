#pragma once
// Device objects of the graphics core. Nobody holds a bare GPU object: each one
// lives in a reference-counted wrapper (KtD3DDeviceChild) that keeps a copy of
// the description it was made from and is registered with the device-child
// server. When the graphic server replaces a lost device, the server drops
// every wrapper's object and makes it again from the description, so owners
// keep the same wrapper pointer across the loss. Wrappers are made and released
// on any thread (textures of a container are made on a job worker); the GPU
// layer's device is thread-safe.
//
// Only description records are copied: memory they point at (initial texels,
// shader byte code) is not, and must outlive the wrapper.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/gpu/gpu_objects.h"

class KtD3DDeviceChild;
class KtD3DResourceBuffer;

// The wrappers' lists: resources (made again first) and views and shaders.
enum : int32_t { kKtD3DListResources = 0, kKtD3DListViews = 1, kKtD3DListCount = 2 };

struct KtD3DDeviceChildLink {
  KtD3DDeviceChildLink* previous = nullptr;
  KtD3DDeviceChildLink* next = nullptr;
  KtD3DDeviceChild* owner = nullptr;
};

// Every live wrapper, by list. One per process, made on first use.
class KtD3DDeviceChildServer {
 public:
  static KtD3DDeviceChildServer* GetInstance();

  // Under the server lock: drops every wrapper's object, views and shaders
  // first; and makes every one again, resources first.
  void ReleaseAll();
  void RecreateAll();
  // ReleaseAll, replace(), RecreateAll, all under the lock, so that no wrapper
  // is made, or destroyed, on the old device meanwhile. Returns replace()'s result.
  template <class Replace>
  bool ReplaceDevice(Replace&& replace) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    ReleaseAll();
    const bool replaced = replace();
    RecreateAll();
    return replaced;
  }

  int32_t GetCount(int32_t list);

 private:
  friend class KtD3DDeviceChild;
  struct List {
    KtD3DDeviceChildLink* first = nullptr;
    KtD3DDeviceChildLink* last = nullptr;
    int32_t count = 0;
  };
  // Makes the child's object with `create` and links it, under the lock.
  template <class Create>
  void _RegisterWith(KtD3DDeviceChild* child, Create&& create);
  void _Link(KtD3DDeviceChild* child);
  void _Unregister(KtD3DDeviceChild* child);

  List lists_[kKtD3DListCount];
  // Recursive: making a device inside ReplaceDevice may make wrappers.
  std::recursive_mutex lock_;
};

class KtD3DDeviceChild {
 public:
  KtD3DDeviceChild(const KtD3DDeviceChild&) = delete;
  KtD3DDeviceChild& operator=(const KtD3DDeviceChild&) = delete;

  // Makes the object again from the stored data (the old one is dropped first).
  virtual void OnDeviceRestored() = 0;
  // Drops the object.
  virtual void OnDeviceLost() = 0;

  int32_t AddRef() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  // At zero the wrapper is destroyed at once, on this thread. Owners whose
  // wrapper a recorded frame may still use give it up through
  // KtVideoResourceManager::ReleaseD3DObject (or KtD3DSafeRelease) instead.
  int32_t Release();
  const char* GetName() const { return name_ ? name_ : ""; }
  int32_t GetRefCount() const { return refs_.load(std::memory_order_relaxed); }
  int32_t GetListIndex() const { return list_; }

 protected:
  KtD3DDeviceChild(const char* name, int32_t list);
  virtual ~KtD3DDeviceChild();
  // The end of every concrete constructor: object = create(), and the wrapper
  // joins its list, both under the server lock.
  template <class Create>
  void _Register(Create&& create) {
    KtD3DDeviceChildServer::GetInstance()->_RegisterWith(this, create);
  }

 private:
  friend class KtD3DDeviceChildServer;
  KtD3DDeviceChildLink link_;
  std::atomic<int32_t> refs_{1};
  char* name_ = nullptr;  // owned copy, for records and debugging
  int32_t list_;
  bool registered_ = false;
};

template <class Create>
void KtD3DDeviceChildServer::_RegisterWith(KtD3DDeviceChild* child, Create&& create) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  create();
  _Link(child);
}

// The device the wrappers are made on: the graphic server's; null without one.
platform::GpuDevice* KtD3DGetDevice();
platform::GpuContext* KtD3DGetImmediateContext();

// A wrapper of one GPU object of type T in list `List`.
template <class T, int32_t List>
class KtD3DResource : public KtD3DDeviceChild {
 public:
  // Null when creation failed and while the device is being replaced.
  T* GetObject() const { return object_.get(); }
  void OnDeviceRestored() override {
    object_.reset();
    object_ = CreateObject();
  }
  void OnDeviceLost() override { object_.reset(); }

 protected:
  explicit KtD3DResource(const char* name) : KtD3DDeviceChild(name, List) {}
  ~KtD3DResource() override = default;
  // A new object from the stored data; null on failure or without a device.
  virtual platform::GpuPtr<T> CreateObject() = 0;
  // The end of a concrete constructor.
  void _Construct() {
    _Register([this] { object_ = CreateObject(); });
  }

  platform::GpuPtr<T> object_;
};

// A by-value copy of one record, or none.
template <class D>
class KtDataCloneDirect {
 public:
  explicit KtDataCloneDirect(const D* source = nullptr) { *this = source; }
  KtDataCloneDirect& operator=(const D* source) {
    if (source != nullptr) copy_ = *source;
    pointer_ = source != nullptr ? &copy_ : nullptr;
    return *this;
  }
  const D* get() const { return pointer_; }

 private:
  D copy_{};
  const D* pointer_ = nullptr;
};

// A copy of an array of records, or none.
template <class D>
class KtDataCloneAllocateArray {
 public:
  KtDataCloneAllocateArray(const D* source = nullptr, uint32_t count = 0) { Assign(source, count); }
  void Assign(const D* source, uint32_t count) {
    records_.clear();
    present_ = source != nullptr;
    if (present_) records_.assign(source, source + count);
  }
  const D* get() const { return present_ ? records_.data() : nullptr; }
  uint32_t count() const { return static_cast<uint32_t>(records_.size()); }

 private:
  std::vector<D> records_;
  bool present_ = false;
};

class KtD3DResourceTexture2D : public KtD3DResource<platform::GpuTexture2D, kKtD3DListResources> {
 public:
  // `initial` is null or one entry per subresource (`subresourceCount`).
  KtD3DResourceTexture2D(const char* name, const platform::GpuTextureDesc& desc,
                         const platform::GpuInitialData* initial, uint32_t subresourceCount);
  // Around an existing texture (the swap chain's buffer): one more reference on
  // it, no description, so it cannot be made again after a device loss.
  KtD3DResourceTexture2D(const char* name, platform::GpuTexture2D* existing);
  // The wrapper, or null when the texture could not be made (an initial-data
  // array of the wrong length is refused, not read past).
  static KtD3DResourceTexture2D* Create(const char* name, const platform::GpuTextureDesc& desc,
                                        const platform::GpuInitialData* initial, uint32_t subresourceCount);
  platform::GpuTexture2D* GetTexture() const { return GetObject(); }

 protected:
  platform::GpuPtr<platform::GpuTexture2D> CreateObject() override;

 private:
  KtDataCloneDirect<platform::GpuTextureDesc> desc_;
  KtDataCloneAllocateArray<platform::GpuInitialData> initial_;
};

class KtD3DResourceSamplerState : public KtD3DResource<platform::GpuSamplerState, kKtD3DListResources> {
 public:
  KtD3DResourceSamplerState(const char* name, const platform::GpuSamplerDesc& desc);
  platform::GpuSamplerState* GetSampler() const { return GetObject(); }

 protected:
  platform::GpuPtr<platform::GpuSamplerState> CreateObject() override;

 private:
  KtDataCloneDirect<platform::GpuSamplerDesc> desc_;
};

class KtD3DResourceShaderResourceView
    : public KtD3DResource<platform::GpuShaderResourceView, kKtD3DListViews> {
 public:
  // A view of the texture wrapper (which it holds a reference on); null desc:
  // the whole texture.
  KtD3DResourceShaderResourceView(const char* name, const platform::GpuShaderResourceViewDesc* desc,
                                  KtD3DResourceTexture2D* texture);
  // A view of a buffer wrapper (held the same way). A texture description says
  // nothing of a buffer, so this view has no object.
  KtD3DResourceShaderResourceView(const char* name, const platform::GpuShaderResourceViewDesc* desc,
                                  KtD3DResourceBuffer* buffer);
  // A structured or raw view of a buffer wrapper (held the same way).
  KtD3DResourceShaderResourceView(const char* name, const platform::GpuBufferViewDesc& desc,
                                  KtD3DResourceBuffer* buffer);
  static KtD3DResourceShaderResourceView* CreateForBuffer(const char* name, const platform::GpuBufferViewDesc& desc,
                                                          KtD3DResourceBuffer* buffer);
  // The wrapper, or null when the view could not be made.
  static KtD3DResourceShaderResourceView* Create(const char* name, const platform::GpuShaderResourceViewDesc* desc,
                                                 KtD3DResourceTexture2D* texture);
  platform::GpuShaderResourceView* GetView() const { return GetObject(); }
  KtD3DResourceTexture2D* GetTextureWrapper() const { return texture_; }
  KtD3DResourceBuffer* GetBufferWrapper() const { return buffer_; }

 protected:
  ~KtD3DResourceShaderResourceView() override;
  platform::GpuPtr<platform::GpuShaderResourceView> CreateObject() override;

 private:
  KtDataCloneDirect<platform::GpuShaderResourceViewDesc> desc_;
  KtDataCloneDirect<platform::GpuBufferViewDesc> buffer_desc_;
  KtD3DResourceTexture2D* texture_ = nullptr;
  KtD3DResourceBuffer* buffer_ = nullptr;
};

// The GPU layer's target views are whole-texture views: the default view of
// Direct3D when no description is given, so none is stored.
class KtD3DResourceRenderTargetView : public KtD3DResource<platform::GpuRenderTargetView, kKtD3DListViews> {
 public:
  KtD3DResourceRenderTargetView(const char* name, KtD3DResourceTexture2D* texture);
  platform::GpuRenderTargetView* GetView() const { return GetObject(); }

 protected:
  ~KtD3DResourceRenderTargetView() override;
  platform::GpuPtr<platform::GpuRenderTargetView> CreateObject() override;

 private:
  KtD3DResourceTexture2D* texture_;
};

class KtD3DResourceDepthStencilView : public KtD3DResource<platform::GpuDepthStencilView, kKtD3DListViews> {
 public:
  // Read-only: tested against, never written, while shaders may read the texture.
  KtD3DResourceDepthStencilView(const char* name, KtD3DResourceTexture2D* texture, bool read_only = false);
  platform::GpuDepthStencilView* GetView() const { return GetObject(); }

 protected:
  ~KtD3DResourceDepthStencilView() override;
  platform::GpuPtr<platform::GpuDepthStencilView> CreateObject() override;

 private:
  KtD3DResourceTexture2D* texture_;
  bool read_only_;
};

class KtD3DResourceBuffer : public KtD3DResource<platform::GpuBuffer, kKtD3DListResources> {
 public:
  // `initial` null, or with a null data pointer: made (and made again) empty.
  // The initial data is not copied and must outlive the wrapper.
  KtD3DResourceBuffer(const char* name, const platform::GpuBufferDesc& desc, const platform::GpuInitialData* initial);
  // The wrapper, or null when the buffer could not be made.
  static KtD3DResourceBuffer* Create(const char* name, const platform::GpuBufferDesc& desc,
                                     const platform::GpuInitialData* initial);
  platform::GpuBuffer* GetBuffer() const { return GetObject(); }
  const platform::GpuBufferDesc& GetDesc() const { return *desc_.get(); }

 protected:
  platform::GpuPtr<platform::GpuBuffer> CreateObject() override;

 private:
  KtDataCloneDirect<platform::GpuBufferDesc> desc_;
  KtDataCloneDirect<platform::GpuInitialData> initial_;
};

class KtD3DResourceInputLayout : public KtD3DResource<platform::GpuInputLayout, kKtD3DListResources> {
 public:
  // The elements are copied; the byte code is not.
  KtD3DResourceInputLayout(const char* name, const platform::GpuInputElementDesc* elements, uint32_t count,
                           const void* byteCode, size_t byteCodeSize);
  static KtD3DResourceInputLayout* Create(const char* name, const platform::GpuInputElementDesc* elements,
                                          uint32_t count, const void* byteCode, size_t byteCodeSize);
  platform::GpuInputLayout* GetLayout() const { return GetObject(); }

 protected:
  platform::GpuPtr<platform::GpuInputLayout> CreateObject() override;

 private:
  KtDataCloneAllocateArray<platform::GpuInputElementDesc> elements_;
  const void* byte_code_;
  size_t byte_code_size_;
};

// Has no object: the GPU layer has no class linkage. It exists so that shader
// wrappers keep the shape of their creation (a shader given one is made
// without it, as Direct3D does with a null linkage).
class KtD3DResourceClassLinkage : public KtD3DDeviceChild {
 public:
  explicit KtD3DResourceClassLinkage(const char* name);
  void* GetObject() const { return nullptr; }
  void OnDeviceRestored() override {}
  void OnDeviceLost() override {}
};

// The shared part of the shader wrappers: the byte code (not copied) and the
// class linkage wrapper, held by one reference until the shader goes.
template <class T>
class KtD3DResourceShader : public KtD3DResource<T, kKtD3DListViews> {
 public:
  T* GetShader() const { return this->GetObject(); }
  KtD3DResourceClassLinkage* GetClassLinkage() const { return linkage_; }

 protected:
  KtD3DResourceShader(const char* name, const void* byteCode, size_t byteCodeSize, KtD3DResourceClassLinkage* linkage)
      : KtD3DResource<T, kKtD3DListViews>(name), byte_code_(byteCode), byte_code_size_(byteCodeSize), linkage_(linkage) {
    if (linkage_ != nullptr) linkage_->AddRef();
  }
  ~KtD3DResourceShader() override {
    if (linkage_ != nullptr) linkage_->Release();
    linkage_ = nullptr;
  }

  const void* byte_code_;
  size_t byte_code_size_;
  KtD3DResourceClassLinkage* linkage_;
};

class KtD3DResourcePixelShader : public KtD3DResourceShader<platform::GpuPixelShader> {
 public:
  KtD3DResourcePixelShader(const char* name, const void* byteCode, size_t byteCodeSize,
                           KtD3DResourceClassLinkage* classLinkage = nullptr);
  // The wrapper, or null when the shader could not be made.
  static KtD3DResourcePixelShader* Create(const char* name, const void* byteCode, size_t byteCodeSize,
                                          KtD3DResourceClassLinkage* classLinkage = nullptr);

 protected:
  platform::GpuPtr<platform::GpuPixelShader> CreateObject() override;
};

class KtD3DResourceVertexShader : public KtD3DResourceShader<platform::GpuVertexShader> {
 public:
  KtD3DResourceVertexShader(const char* name, const void* byteCode, size_t byteCodeSize,
                            KtD3DResourceClassLinkage* classLinkage = nullptr);
  static KtD3DResourceVertexShader* Create(const char* name, const void* byteCode, size_t byteCodeSize,
                                           KtD3DResourceClassLinkage* classLinkage = nullptr);

 protected:
  platform::GpuPtr<platform::GpuVertexShader> CreateObject() override;
};

class KtD3DResourceComputeShader : public KtD3DResourceShader<platform::GpuComputeShader> {
 public:
  KtD3DResourceComputeShader(const char* name, const void* byteCode, size_t byteCodeSize,
                             KtD3DResourceClassLinkage* classLinkage = nullptr);
  static KtD3DResourceComputeShader* Create(const char* name, const void* byteCode, size_t byteCodeSize,
                                            KtD3DResourceClassLinkage* classLinkage = nullptr);

 protected:
  platform::GpuPtr<platform::GpuComputeShader> CreateObject() override;
};

// A vertex shader's byte code run as the geometry stage with stream output
// (the entries are copied; the byte code is not). Devices without stream
// output (Vulkan here) make no object, so Create gives null there.
class KtD3DResourceGeometryShader : public KtD3DResourceShader<platform::GpuGeometryShader> {
 public:
  KtD3DResourceGeometryShader(const char* name, const void* byteCode, size_t byteCodeSize,
                              const platform::GpuStreamOutputEntry* entries, uint32_t entryCount,
                              const uint32_t* strides, uint32_t strideCount, uint32_t rasterizedStream);
  static KtD3DResourceGeometryShader* Create(const char* name, const void* byteCode, size_t byteCodeSize,
                                             const platform::GpuStreamOutputEntry* entries, uint32_t entryCount,
                                             const uint32_t* strides, uint32_t strideCount,
                                             uint32_t rasterizedStream);

 protected:
  platform::GpuPtr<platform::GpuGeometryShader> CreateObject() override;

 private:
  std::vector<platform::GpuStreamOutputEntry> entries_;
  std::vector<uint32_t> strides_;
  uint32_t rasterized_stream_;
};

// A view of a buffer wrapper (which it holds a reference on) that compute
// shaders write.
class KtD3DResourceUnorderedAccessView
    : public KtD3DResource<platform::GpuUnorderedAccessView, kKtD3DListViews> {
 public:
  KtD3DResourceUnorderedAccessView(const char* name, const platform::GpuUnorderedAccessViewDesc& desc,
                                   KtD3DResourceBuffer* buffer);
  static KtD3DResourceUnorderedAccessView* Create(const char* name, const platform::GpuUnorderedAccessViewDesc& desc,
                                                  KtD3DResourceBuffer* buffer);
  platform::GpuUnorderedAccessView* GetView() const { return GetObject(); }
  KtD3DResourceBuffer* GetBufferWrapper() const { return buffer_; }

 protected:
  ~KtD3DResourceUnorderedAccessView() override;
  platform::GpuPtr<platform::GpuUnorderedAccessView> CreateObject() override;

 private:
  KtDataCloneDirect<platform::GpuUnorderedAccessViewDesc> desc_;
  KtD3DResourceBuffer* buffer_;
};

class KtD3DResourceQuery : public KtD3DResource<platform::GpuQuery, kKtD3DListResources> {
 public:
  KtD3DResourceQuery(const char* name, platform::GpuQueryType type);
  static KtD3DResourceQuery* Create(const char* name, platform::GpuQueryType type);
  platform::GpuQuery* GetQuery() const { return GetObject(); }

 protected:
  platform::GpuPtr<platform::GpuQuery> CreateObject() override;

 private:
  KtDataCloneDirect<platform::GpuQueryType> desc_;
};

// A sampler state on the graphic server's device, not wrapped; null without one.
platform::GpuPtr<platform::GpuSamplerState> KtD3DCreateSamplerState(const platform::GpuSamplerDesc& desc);

// Gives a wrapper up through the deferred release (null is ignored) and
// clears the pointer: the frames in flight may still use it.
void KtD3DReleaseDeferred(KtD3DDeviceChild* child);
template <class T>
void KtD3DSafeRelease(T*& child) {
  if (child != nullptr) KtD3DReleaseDeferred(child);
  child = nullptr;
}
