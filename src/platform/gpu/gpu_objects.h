#pragma once
// The GPU layer's objects: reference counting (GpuObject, GpuPtr), textures and
// their views, samplers, shaders, buffers and their unordered-access views,
// the fixed-function state objects, input layouts and queries. Each keeps the
// description it was made from (gpu_descs.h); a device makes them
// (gpu_context.h).
//
// What exists: 2D textures (mip levels, arrays, cube maps, the block-compressed
// formats), buffers (vertex, index, constant; default, immutable, dynamic and
// staging), render-target, depth and shader resource views, sampler, blend,
// depth-stencil and rasterizer states, input layouts, vertex, pixel and compute
// shaders (SPIR-V, or Direct3D shader-model-5 byte code translated when made;
// see gpu_shader_module.h) and event queries.
//
// The device must outlive everything it created.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/gpu/gpu_descs.h"

namespace platform {

// ---------------------------------------------------------------------------
// Reference counting

class GpuObject {
 public:
  GpuObject(const GpuObject&) = delete;
  GpuObject& operator=(const GpuObject&) = delete;
  void AddRef() { refs_.fetch_add(1, std::memory_order_relaxed); }
  void Release() {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

 protected:
  GpuObject() = default;
  virtual ~GpuObject() = default;

 private:
  std::atomic<int32_t> refs_{1};
};

// Holds one reference. Creation functions hand out the creator's reference.
template <class T>
class GpuPtr {
 public:
  GpuPtr() = default;
  GpuPtr(std::nullptr_t) {}
  // Takes over a reference the caller owns.
  static GpuPtr Adopt(T* object) {
    GpuPtr p;
    p.object_ = object;
    return p;
  }
  // Adds a reference of its own.
  static GpuPtr Share(T* object) {
    if (object) object->AddRef();
    return Adopt(object);
  }
  GpuPtr(const GpuPtr& other) : object_(other.object_) {
    if (object_) object_->AddRef();
  }
  GpuPtr(GpuPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <class U>
  GpuPtr(GpuPtr<U> other) : object_(other.Detach()) {}
  GpuPtr& operator=(GpuPtr other) {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GpuPtr() { reset(); }

  void reset() {
    if (object_) std::exchange(object_, nullptr)->Release();
  }
  T* Detach() { return std::exchange(object_, nullptr); }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const GpuPtr& other) const { return object_ == other.object_; }

 private:
  T* object_ = nullptr;
};

// ---------------------------------------------------------------------------
// Textures and views

class GpuTexture2D : public GpuObject {
 public:
  const GpuTextureDesc& desc() const { return desc_; }
  // The device that made it; contexts ignore textures of another device.
  const void* device_tag() const { return device_tag_; }

 protected:
  GpuTexture2D(const GpuTextureDesc& desc, const void* device_tag) : desc_(desc), device_tag_(device_tag) {}

 private:
  GpuTextureDesc desc_;
  const void* device_tag_;
};

// A view of a whole texture (mip 0) as a render target or depth-stencil target.
class GpuRenderTargetView : public GpuObject {
 public:
  explicit GpuRenderTargetView(GpuTexture2D* texture) : texture_(GpuPtr<GpuTexture2D>::Share(texture)) {}
  GpuTexture2D* texture() const { return texture_.get(); }

 private:
  GpuPtr<GpuTexture2D> texture_;
};

class GpuDepthStencilView : public GpuObject {
 public:
  explicit GpuDepthStencilView(GpuTexture2D* texture, bool read_only = false)
      : texture_(GpuPtr<GpuTexture2D>::Share(texture)), read_only_(read_only) {}
  GpuTexture2D* texture() const { return texture_.get(); }
  // Depth and stencil tested through it, never written (whatever the
  // depth-stencil state says), so shaders may read the texture meanwhile.
  bool read_only() const { return read_only_; }

 private:
  GpuPtr<GpuTexture2D> texture_;
  bool read_only_;
};

// A texture, or a structured or raw buffer, as the shaders read it: exactly
// one of texture() and buffer() is set. Backends derive their own views from it.
class GpuShaderResourceView : public GpuObject {
 public:
  ~GpuShaderResourceView() override;
  GpuTexture2D* texture() const { return texture_.get(); }
  GpuBuffer* buffer() const { return buffer_; }
  const GpuShaderResourceViewDesc& desc() const { return desc_; }
  const GpuBufferViewDesc& buffer_desc() const { return buffer_desc_; }

 protected:
  GpuShaderResourceView(GpuTexture2D* texture, const GpuShaderResourceViewDesc& desc)
      : texture_(GpuPtr<GpuTexture2D>::Share(texture)), desc_(desc) {}
  // Takes a reference on the buffer (given back by the destructor).
  GpuShaderResourceView(GpuBuffer* buffer, const GpuBufferViewDesc& desc);

 private:
  GpuPtr<GpuTexture2D> texture_;
  GpuShaderResourceViewDesc desc_;
  GpuBuffer* buffer_ = nullptr;
  GpuBufferViewDesc buffer_desc_;
};

// ---------------------------------------------------------------------------
// Samplers and shaders

class GpuSamplerState : public GpuObject {
 public:
  const GpuSamplerDesc& desc() const { return desc_; }

 protected:
  explicit GpuSamplerState(const GpuSamplerDesc& desc) : desc_(desc) {}

 private:
  GpuSamplerDesc desc_;
};

// A shader as the data gave it (SPIR-V, or Direct3D byte code; the backends
// translate it when it is made, gpu_shader_module.h).
class GpuShaderCode : public GpuObject {
 public:
  GpuShaderCode(const void* byte_code, size_t size, const void* device_tag)
      : byte_code_(static_cast<const uint8_t*>(byte_code), static_cast<const uint8_t*>(byte_code) + size),
        device_tag_(device_tag) {}
  const std::vector<uint8_t>& byte_code() const { return byte_code_; }
  const void* device_tag() const { return device_tag_; }

 private:
  std::vector<uint8_t> byte_code_;
  const void* device_tag_;
};

class GpuPixelShader : public GpuShaderCode {
 public:
  using GpuShaderCode::GpuShaderCode;
};

class GpuVertexShader : public GpuShaderCode {
 public:
  using GpuShaderCode::GpuShaderCode;
};

class GpuComputeShader : public GpuShaderCode {
 public:
  using GpuShaderCode::GpuShaderCode;
};

// A vertex program run as a geometry stage whose output vertices go to the
// stream-output buffers (Direct3D 11's CreateGeometryShaderWithStreamOutput).
class GpuGeometryShader : public GpuShaderCode {
 public:
  GpuGeometryShader(const void* byte_code, size_t size, const void* device_tag, std::vector<GpuStreamOutputEntry> entries,
                    std::vector<uint32_t> strides, uint32_t rasterized_stream)
      : GpuShaderCode(byte_code, size, device_tag),
        entries_(std::move(entries)),
        strides_(std::move(strides)),
        rasterized_stream_(rasterized_stream) {}
  const std::vector<GpuStreamOutputEntry>& entries() const { return entries_; }
  const std::vector<uint32_t>& strides() const { return strides_; }
  uint32_t rasterized_stream() const { return rasterized_stream_; }

 private:
  std::vector<GpuStreamOutputEntry> entries_;
  std::vector<uint32_t> strides_;
  uint32_t rasterized_stream_;
};

// ---------------------------------------------------------------------------
// Buffers

class GpuBuffer : public GpuObject {
 public:
  const GpuBufferDesc& desc() const { return desc_; }
  const void* device_tag() const { return device_tag_; }

 protected:
  GpuBuffer(const GpuBufferDesc& desc, const void* device_tag) : desc_(desc), device_tag_(device_tag) {}

 private:
  GpuBufferDesc desc_;
  const void* device_tag_;
};

class GpuUnorderedAccessView : public GpuObject {
 public:
  GpuBuffer* buffer() const { return buffer_.get(); }
  const GpuUnorderedAccessViewDesc& desc() const { return desc_; }

 protected:
  GpuUnorderedAccessView(GpuBuffer* buffer, const GpuUnorderedAccessViewDesc& desc)
      : buffer_(GpuPtr<GpuBuffer>::Share(buffer)), desc_(desc) {}

 private:
  GpuPtr<GpuBuffer> buffer_;
  GpuUnorderedAccessViewDesc desc_;
};

// ---------------------------------------------------------------------------
// Fixed-function states

class GpuBlendState : public GpuObject {
 public:
  explicit GpuBlendState(const GpuBlendDesc& desc) : desc_(desc) {}
  const GpuBlendDesc& desc() const { return desc_; }

 private:
  GpuBlendDesc desc_;
};

class GpuDepthStencilState : public GpuObject {
 public:
  explicit GpuDepthStencilState(const GpuDepthStencilDesc& desc) : desc_(desc) {}
  const GpuDepthStencilDesc& desc() const { return desc_; }

 private:
  GpuDepthStencilDesc desc_;
};

class GpuRasterizerState : public GpuObject {
 public:
  explicit GpuRasterizerState(const GpuRasterizerDesc& desc) : desc_(desc) {}
  const GpuRasterizerDesc& desc() const { return desc_; }

 private:
  GpuRasterizerDesc desc_;
};

// ---------------------------------------------------------------------------
// Input layouts and queries

// The vertex input of a vertex shader, matched by semantic: every input the
// shader reads has an element (made against the shader's byte code, like
// Direct3D; elements the shader does not read are ignored).
class GpuInputLayout : public GpuObject {
 public:
  const std::vector<GpuInputElementDesc>& elements() const { return elements_; }

 protected:
  explicit GpuInputLayout(std::vector<GpuInputElementDesc> elements) : elements_(std::move(elements)) {}

 private:
  std::vector<GpuInputElementDesc> elements_;
};

class GpuQuery : public GpuObject {
 public:
  explicit GpuQuery(GpuQueryType type) : type_(type) {}
  GpuQueryType type() const { return type_; }

 private:
  GpuQueryType type_;
};
}  // namespace platform
