#include "graphics/d3d_resource.h"

#include <cstring>

#include "graphics/graphic_server.h"
#include "graphics/video_resource_manager.h"
#include "platform/gpu/gpu_context.h"

// ---------------------------------------------------------------------------
// The server

KtD3DDeviceChildServer* KtD3DDeviceChildServer::GetInstance() {
  static KtD3DDeviceChildServer server;
  return &server;
}

void KtD3DDeviceChildServer::_Link(KtD3DDeviceChild* child) {
  List& list = lists_[child->list_];
  KtD3DDeviceChildLink* link = &child->link_;
  link->owner = child;
  link->previous = list.last;
  link->next = nullptr;
  if (list.last != nullptr) {
    list.last->next = link;
  } else {
    list.first = link;
  }
  list.last = link;
  ++list.count;
  child->registered_ = true;
}

void KtD3DDeviceChildServer::_Unregister(KtD3DDeviceChild* child) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!child->registered_) return;
  List& list = lists_[child->list_];
  KtD3DDeviceChildLink* link = &child->link_;
  (link->previous != nullptr ? link->previous->next : list.first) = link->next;
  (link->next != nullptr ? link->next->previous : list.last) = link->previous;
  link->previous = link->next = nullptr;
  --list.count;
  child->registered_ = false;
}

void KtD3DDeviceChildServer::ReleaseAll() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  for (int32_t index : {kKtD3DListViews, kKtD3DListResources})
    for (KtD3DDeviceChildLink* link = lists_[index].first; link != nullptr; link = link->next)
      link->owner->OnDeviceLost();
}

void KtD3DDeviceChildServer::RecreateAll() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Resources first: a view is made again on its resource's new object.
  for (int32_t index : {kKtD3DListResources, kKtD3DListViews})
    for (KtD3DDeviceChildLink* link = lists_[index].first; link != nullptr; link = link->next)
      link->owner->OnDeviceRestored();
}

int32_t KtD3DDeviceChildServer::GetCount(int32_t list) {
  if (list < 0 || list >= kKtD3DListCount) return 0;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return lists_[list].count;
}

// ---------------------------------------------------------------------------
// The wrapper base

KtD3DDeviceChild::KtD3DDeviceChild(const char* name, int32_t list)
    : list_(list == kKtD3DListViews ? kKtD3DListViews : kKtD3DListResources) {
  if (name == nullptr) return;
  const size_t length = std::strlen(name);
  name_ = new char[length + 1];
  if (name_ != nullptr) std::memcpy(name_, name, length + 1);
}

KtD3DDeviceChild::~KtD3DDeviceChild() {
  KtD3DDeviceChildServer::GetInstance()->_Unregister(this);
  delete[] name_;
}

int32_t KtD3DDeviceChild::Release() {
  const int32_t count = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count != 0) return count;
  // Out of the list before the derived parts go, so that a device
  // replacement never reaches a half-destroyed wrapper.
  KtD3DDeviceChildServer::GetInstance()->_Unregister(this);
  delete this;
  return 0;
}

platform::GpuDevice* KtD3DGetDevice() {
  KtGraphicServer* server = KtGraphicServer::GetInstance();
  return server != nullptr ? server->GetDevice() : nullptr;
}

platform::GpuContext* KtD3DGetImmediateContext() {
  KtGraphicServer* server = KtGraphicServer::GetInstance();
  return server != nullptr ? server->GetImmediateContext() : nullptr;
}

void KtD3DReleaseDeferred(KtD3DDeviceChild* child) {
  KtVideoResourceManager::GetInstance()->ReleaseD3DObject(child);
}

// Releases a wrapper that never left its factory.
template <class W>
static W* KeepIfMade(W* wrapper) {
  if (wrapper == nullptr || wrapper->GetObject() != nullptr) return wrapper;
  wrapper->Release();
  return nullptr;
}

// ---------------------------------------------------------------------------
// Textures and samplers

KtD3DResourceTexture2D::KtD3DResourceTexture2D(const char* name, const platform::GpuTextureDesc& desc,
                                               const platform::GpuInitialData* initial, uint32_t subresourceCount)
    : KtD3DResource(name), desc_(&desc), initial_(initial, subresourceCount) {
  _Construct();
}

KtD3DResourceTexture2D::KtD3DResourceTexture2D(const char* name, platform::GpuTexture2D* existing)
    : KtD3DResource(name) {
  _Register([this, existing] { object_ = platform::GpuPtr<platform::GpuTexture2D>::Share(existing); });
}

platform::GpuPtr<platform::GpuTexture2D> KtD3DResourceTexture2D::CreateObject() {
  platform::GpuDevice* device = KtD3DGetDevice();
  const platform::GpuTextureDesc* desc = desc_.get();
  if (device == nullptr || desc == nullptr) return nullptr;
  const platform::GpuInitialData* initial = initial_.get();
  // The device reads one entry per subresource: a shorter array is refused, not read past.
  if (initial != nullptr && uint64_t{initial_.count()} != uint64_t{desc->mip_levels} * desc->array_size)
    return nullptr;
  platform::GpuTextureDesc named = *desc;
  if (GetName()[0] != '\0') named.name = GetName();
  return device->CreateTexture2D(named, initial);
}

KtD3DResourceTexture2D* KtD3DResourceTexture2D::Create(const char* name, const platform::GpuTextureDesc& desc,
                                                       const platform::GpuInitialData* initial,
                                                       uint32_t subresourceCount) {
  if (KtD3DGetDevice() == nullptr) return nullptr;
  return KeepIfMade(new KtD3DResourceTexture2D(name, desc, initial, subresourceCount));
}

KtD3DResourceSamplerState::KtD3DResourceSamplerState(const char* name, const platform::GpuSamplerDesc& desc)
    : KtD3DResource(name), desc_(&desc) {
  _Construct();
}

platform::GpuPtr<platform::GpuSamplerState> KtD3DResourceSamplerState::CreateObject() {
  platform::GpuDevice* device = KtD3DGetDevice();
  return device != nullptr ? device->CreateSamplerState(*desc_.get()) : nullptr;
}

platform::GpuPtr<platform::GpuSamplerState> KtD3DCreateSamplerState(const platform::GpuSamplerDesc& desc) {
  platform::GpuDevice* device = KtD3DGetDevice();
  return device != nullptr ? device->CreateSamplerState(desc) : nullptr;
}

// ---------------------------------------------------------------------------
// Views

namespace {

KtD3DResourceTexture2D* Hold(KtD3DResourceTexture2D* texture) {
  if (texture != nullptr) texture->AddRef();
  return texture;
}

platform::GpuTexture2D* ObjectOf(KtD3DResourceTexture2D* texture) {
  return texture != nullptr ? texture->GetTexture() : nullptr;
}

}  // namespace

KtD3DResourceShaderResourceView::KtD3DResourceShaderResourceView(const char* name,
                                                                 const platform::GpuShaderResourceViewDesc* desc,
                                                                 KtD3DResourceTexture2D* texture)
    : KtD3DResource(name), desc_(desc), texture_(Hold(texture)) {
  _Construct();
}

KtD3DResourceShaderResourceView::KtD3DResourceShaderResourceView(const char* name,
                                                                 const platform::GpuShaderResourceViewDesc* desc,
                                                                 KtD3DResourceBuffer* buffer)
    : KtD3DResource(name), desc_(desc), buffer_(buffer) {
  if (buffer_ != nullptr) buffer_->AddRef();
  _Construct();
}

KtD3DResourceShaderResourceView::KtD3DResourceShaderResourceView(const char* name,
                                                                 const platform::GpuBufferViewDesc& desc,
                                                                 KtD3DResourceBuffer* buffer)
    : KtD3DResource(name), buffer_desc_(&desc), buffer_(buffer) {
  if (buffer_ != nullptr) buffer_->AddRef();
  _Construct();
}

KtD3DResourceShaderResourceView* KtD3DResourceShaderResourceView::CreateForBuffer(
    const char* name, const platform::GpuBufferViewDesc& desc, KtD3DResourceBuffer* buffer) {
  if (KtD3DGetDevice() == nullptr || buffer == nullptr) return nullptr;
  return KeepIfMade(new KtD3DResourceShaderResourceView(name, desc, buffer));
}

KtD3DResourceShaderResourceView::~KtD3DResourceShaderResourceView() {
  if (texture_ != nullptr) texture_->Release();
  texture_ = nullptr;
  if (buffer_ != nullptr) buffer_->Release();
  buffer_ = nullptr;
}

platform::GpuPtr<platform::GpuShaderResourceView> KtD3DResourceShaderResourceView::CreateObject() {
  platform::GpuDevice* device = KtD3DGetDevice();
  if (device != nullptr && buffer_ != nullptr && buffer_desc_.get() != nullptr && buffer_->GetBuffer() != nullptr)
    return device->CreateBufferShaderResourceView(buffer_->GetBuffer(), *buffer_desc_.get());
  platform::GpuTexture2D* texture = ObjectOf(texture_);
  if (device == nullptr || texture == nullptr) return nullptr;
  return device->CreateShaderResourceView(texture, desc_.get());
}

KtD3DResourceShaderResourceView* KtD3DResourceShaderResourceView::Create(
    const char* name, const platform::GpuShaderResourceViewDesc* desc, KtD3DResourceTexture2D* texture) {
  if (KtD3DGetDevice() == nullptr || texture == nullptr) return nullptr;
  return KeepIfMade(new KtD3DResourceShaderResourceView(name, desc, texture));
}

KtD3DResourceRenderTargetView::KtD3DResourceRenderTargetView(const char* name, KtD3DResourceTexture2D* texture)
    : KtD3DResource(name), texture_(Hold(texture)) {
  _Construct();
}

KtD3DResourceRenderTargetView::~KtD3DResourceRenderTargetView() {
  if (texture_ != nullptr) texture_->Release();
  texture_ = nullptr;
}

platform::GpuPtr<platform::GpuRenderTargetView> KtD3DResourceRenderTargetView::CreateObject() {
  platform::GpuDevice* device = KtD3DGetDevice();
  platform::GpuTexture2D* texture = ObjectOf(texture_);
  return device != nullptr && texture != nullptr ? device->CreateRenderTargetView(texture) : nullptr;
}

KtD3DResourceDepthStencilView::KtD3DResourceDepthStencilView(const char* name, KtD3DResourceTexture2D* texture,
                                                             bool read_only)
    : KtD3DResource(name), texture_(Hold(texture)), read_only_(read_only) {
  _Construct();
}

KtD3DResourceDepthStencilView::~KtD3DResourceDepthStencilView() {
  if (texture_ != nullptr) texture_->Release();
  texture_ = nullptr;
}

platform::GpuPtr<platform::GpuDepthStencilView> KtD3DResourceDepthStencilView::CreateObject() {
  platform::GpuDevice* device = KtD3DGetDevice();
  platform::GpuTexture2D* texture = ObjectOf(texture_);
  if (device == nullptr || texture == nullptr) return nullptr;
  return read_only_ ? device->CreateReadOnlyDepthStencilView(texture) : device->CreateDepthStencilView(texture);
}

// ---------------------------------------------------------------------------
// Shaders

KtD3DResourceBuffer::KtD3DResourceBuffer(const char* name, const platform::GpuBufferDesc& desc,
                                         const platform::GpuInitialData* initial)
    : KtD3DResource(name), desc_(&desc), initial_(initial != nullptr && initial->data != nullptr ? initial : nullptr) {
  _Construct();
}

platform::GpuPtr<platform::GpuBuffer> KtD3DResourceBuffer::CreateObject() {
  platform::GpuDevice* device = KtD3DGetDevice();
  if (device == nullptr) return nullptr;
  platform::GpuBufferDesc named = *desc_.get();
  if (GetName()[0] != '\0') named.name = GetName();
  return device->CreateBuffer(named, initial_.get());
}

KtD3DResourceBuffer* KtD3DResourceBuffer::Create(const char* name, const platform::GpuBufferDesc& desc,
                                                 const platform::GpuInitialData* initial) {
  if (KtD3DGetDevice() == nullptr) return nullptr;
  return KeepIfMade(new KtD3DResourceBuffer(name, desc, initial));
}

KtD3DResourceInputLayout::KtD3DResourceInputLayout(const char* name, const platform::GpuInputElementDesc* elements,
                                                   uint32_t count, const void* byteCode, size_t byteCodeSize)
    : KtD3DResource(name), elements_(elements, count), byte_code_(byteCode), byte_code_size_(byteCodeSize) {
  _Construct();
}

platform::GpuPtr<platform::GpuInputLayout> KtD3DResourceInputLayout::CreateObject() {
  platform::GpuDevice* device = KtD3DGetDevice();
  if (device == nullptr) return nullptr;
  return device->CreateInputLayout(elements_.get(), elements_.count(), byte_code_, byte_code_size_);
}

KtD3DResourceInputLayout* KtD3DResourceInputLayout::Create(const char* name,
                                                           const platform::GpuInputElementDesc* elements,
                                                           uint32_t count, const void* byteCode,
                                                           size_t byteCodeSize) {
  if (KtD3DGetDevice() == nullptr) return nullptr;
  return KeepIfMade(new KtD3DResourceInputLayout(name, elements, count, byteCode, byteCodeSize));
}

// The class linkage's object is always null, so a shader given one is made
// as without it.
KtD3DResourceClassLinkage::KtD3DResourceClassLinkage(const char* name) : KtD3DDeviceChild(name, kKtD3DListResources) {
  _Register([] {});
}

KtD3DResourcePixelShader::KtD3DResourcePixelShader(const char* name, const void* byteCode, size_t byteCodeSize,
                                                   KtD3DResourceClassLinkage* classLinkage)
    : KtD3DResourceShader(name, byteCode, byteCodeSize, classLinkage) {
  _Construct();
}

platform::GpuPtr<platform::GpuPixelShader> KtD3DResourcePixelShader::CreateObject() {
  platform::GpuDevice* device = KtD3DGetDevice();
  return device != nullptr ? device->CreatePixelShader(byte_code_, byte_code_size_) : nullptr;
}

KtD3DResourcePixelShader* KtD3DResourcePixelShader::Create(const char* name, const void* byteCode, size_t byteCodeSize,
                                                           KtD3DResourceClassLinkage* classLinkage) {
  if (KtD3DGetDevice() == nullptr) return nullptr;
  return KeepIfMade(new KtD3DResourcePixelShader(name, byteCode, byteCodeSize, classLinkage));
}

KtD3DResourceVertexShader::KtD3DResourceVertexShader(const char* name, const void* byteCode, size_t byteCodeSize,
                                                     KtD3DResourceClassLinkage* classLinkage)
    : KtD3DResourceShader(name, byteCode, byteCodeSize, classLinkage) {
  _Construct();
}

platform::GpuPtr<platform::GpuVertexShader> KtD3DResourceVertexShader::CreateObject() {
  platform::GpuDevice* device = KtD3DGetDevice();
  return device != nullptr ? device->CreateVertexShader(byte_code_, byte_code_size_) : nullptr;
}

KtD3DResourceVertexShader* KtD3DResourceVertexShader::Create(const char* name, const void* byteCode,
                                                             size_t byteCodeSize,
                                                             KtD3DResourceClassLinkage* classLinkage) {
  if (KtD3DGetDevice() == nullptr) return nullptr;
  return KeepIfMade(new KtD3DResourceVertexShader(name, byteCode, byteCodeSize, classLinkage));
}

KtD3DResourceComputeShader::KtD3DResourceComputeShader(const char* name, const void* byteCode, size_t byteCodeSize,
                                                       KtD3DResourceClassLinkage* classLinkage)
    : KtD3DResourceShader(name, byteCode, byteCodeSize, classLinkage) {
  _Construct();
}

platform::GpuPtr<platform::GpuComputeShader> KtD3DResourceComputeShader::CreateObject() {
  platform::GpuDevice* device = KtD3DGetDevice();
  return device != nullptr ? device->CreateComputeShader(byte_code_, byte_code_size_) : nullptr;
}

KtD3DResourceComputeShader* KtD3DResourceComputeShader::Create(const char* name, const void* byteCode,
                                                               size_t byteCodeSize,
                                                               KtD3DResourceClassLinkage* classLinkage) {
  if (KtD3DGetDevice() == nullptr) return nullptr;
  return KeepIfMade(new KtD3DResourceComputeShader(name, byteCode, byteCodeSize, classLinkage));
}

KtD3DResourceGeometryShader::KtD3DResourceGeometryShader(const char* name, const void* byteCode, size_t byteCodeSize,
                                                         const platform::GpuStreamOutputEntry* entries,
                                                         uint32_t entryCount, const uint32_t* strides,
                                                         uint32_t strideCount, uint32_t rasterizedStream)
    : KtD3DResourceShader(name, byteCode, byteCodeSize, nullptr), rasterized_stream_(rasterizedStream) {
  if (entries != nullptr) entries_.assign(entries, entries + entryCount);
  if (strides != nullptr) strides_.assign(strides, strides + strideCount);
  _Construct();
}

platform::GpuPtr<platform::GpuGeometryShader> KtD3DResourceGeometryShader::CreateObject() {
  platform::GpuDevice* device = KtD3DGetDevice();
  if (device == nullptr || !device->SupportsStreamOutput()) return nullptr;
  return device->CreateGeometryShaderWithStreamOutput(
      byte_code_, byte_code_size_, entries_.data(), uint32_t(entries_.size()), strides_.empty() ? nullptr : strides_.data(),
      uint32_t(strides_.size()), rasterized_stream_);
}

KtD3DResourceGeometryShader* KtD3DResourceGeometryShader::Create(const char* name, const void* byteCode,
                                                                 size_t byteCodeSize,
                                                                 const platform::GpuStreamOutputEntry* entries,
                                                                 uint32_t entryCount, const uint32_t* strides,
                                                                 uint32_t strideCount, uint32_t rasterizedStream) {
  if (KtD3DGetDevice() == nullptr) return nullptr;
  return KeepIfMade(new KtD3DResourceGeometryShader(name, byteCode, byteCodeSize, entries, entryCount, strides,
                                                    strideCount, rasterizedStream));
}

// ---------------------------------------------------------------------------
// Unordered-access views and queries

KtD3DResourceUnorderedAccessView::KtD3DResourceUnorderedAccessView(const char* name,
                                                                   const platform::GpuUnorderedAccessViewDesc& desc,
                                                                   KtD3DResourceBuffer* buffer)
    : KtD3DResource(name), desc_(&desc), buffer_(buffer) {
  if (buffer_ != nullptr) buffer_->AddRef();
  _Construct();
}

KtD3DResourceUnorderedAccessView::~KtD3DResourceUnorderedAccessView() {
  if (buffer_ != nullptr) buffer_->Release();
  buffer_ = nullptr;
}

platform::GpuPtr<platform::GpuUnorderedAccessView> KtD3DResourceUnorderedAccessView::CreateObject() {
  platform::GpuDevice* device = KtD3DGetDevice();
  platform::GpuBuffer* buffer = buffer_ != nullptr ? buffer_->GetBuffer() : nullptr;
  return device != nullptr && buffer != nullptr ? device->CreateUnorderedAccessView(buffer, *desc_.get()) : nullptr;
}

KtD3DResourceUnorderedAccessView* KtD3DResourceUnorderedAccessView::Create(
    const char* name, const platform::GpuUnorderedAccessViewDesc& desc, KtD3DResourceBuffer* buffer) {
  if (KtD3DGetDevice() == nullptr || buffer == nullptr) return nullptr;
  return KeepIfMade(new KtD3DResourceUnorderedAccessView(name, desc, buffer));
}

KtD3DResourceQuery::KtD3DResourceQuery(const char* name, platform::GpuQueryType type)
    : KtD3DResource(name), desc_(&type) {
  _Construct();
}

platform::GpuPtr<platform::GpuQuery> KtD3DResourceQuery::CreateObject() {
  platform::GpuDevice* device = KtD3DGetDevice();
  return device != nullptr ? device->CreateQuery(*desc_.get()) : nullptr;
}

KtD3DResourceQuery* KtD3DResourceQuery::Create(const char* name, platform::GpuQueryType type) {
  if (KtD3DGetDevice() == nullptr) return nullptr;
  return KeepIfMade(new KtD3DResourceQuery(name, type));
}
