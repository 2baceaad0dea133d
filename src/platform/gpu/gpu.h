#pragma once
// The GPU layer. The engine was written against a Direct3D-11-like model: one
// device that creates resources from any thread, an immediate context that the
// render thread drives, deferred contexts that other threads record into and
// whose command lists the immediate context runs, and a swap chain over the
// game window. This header gives that model in our own names. Backends: Vulkan,
// and a null backend that keeps every texture in CPU memory (so clears, copies
// and read-back give real pixels) and records every call as a line of text.
//
// What exists: 2D textures (mip levels, arrays, cube maps, the block-compressed
// formats), buffers (vertex, index, constant; default, immutable, dynamic and
// staging), render-target, depth and shader resource views, sampler, blend,
// depth-stencil and rasterizer states, input layouts, vertex, pixel and compute
// shaders (SPIR-V, or Direct3D shader-model-5 byte code translated when made;
// see gpu_shader_module.h), event queries, clears, copies and scaled copies,
// updates and maps, read-back through staging resources, the input assembler,
// shader, rasterizer and output-merger bindings, draws and dispatches, command
// lists and the swap chain. Every context call is also recorded by the deferred
// context (one command record in gpu_command_stream.h, with its case in the
// replay and release switches) and traced by the null backend.
//
// Binding slots follow Direct3D 11: per stage, constant buffers 0-13, shader
// resources 0-127, samplers 0-15. A shader compiled for this layer finds them at
// SPIR-V bindings: constant buffer n at n, sampler n at 16 + n, shader resource n
// at 32 + n (each stage's backend maps its stage to a descriptor set of its own).
// States left unbound (null) are Direct3D's defaults: no blending with every
// channel written; depth test LESS with writes, no stencil; solid fill, back
// faces culled, clockwise front faces, depth clip on, scissor off.
//
// Objects are reference counted (GpuPtr). The device must outlive everything it
// created; the immediate context belongs to the device.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class Window;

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

enum class GpuFormat : uint8_t {
  kUnknown,
  kRgba8Unorm,
  kBgra8Unorm,
  kD24UnormS8Uint,  // depth in the low 24 bits, stencil in the high 8
  kD32Float,
  kRgba8UnormSrgb,
  kBgra8UnormSrgb,
  kB5G6R5Unorm,    // 16 bits: blue in the low 5
  kB5G5R5A1Unorm,  // 16 bits: blue in the low 5, alpha the top bit
  kR24UnormX8,     // the depth of a packed depth format, read as a texture
  kR8Unorm,
  kR16Unorm,
  kD16Unorm,
  kR32Float,
  kRgba16Float,
  kRgba32Float,
  kRg8Unorm,
  // Block-compressed: 4x4 pixel blocks of 8 (BC1, BC4) or 16 bytes.
  kBc1Unorm,
  kBc1UnormSrgb,
  kBc2Unorm,
  kBc2UnormSrgb,
  kBc3Unorm,
  kBc3UnormSrgb,
  kBc4Unorm,
  kBc5Unorm,
  kBc7Unorm,
  kBc7UnormSrgb,
  kCount,
};
// Bytes of one pixel, or of one 4x4 block of a block-compressed format; 0 for kUnknown.
uint32_t GpuFormatBytes(GpuFormat format);
bool GpuFormatIsCompressed(GpuFormat format);
bool GpuFormatIsDepth(GpuFormat format);
bool GpuFormatIsSrgb(GpuFormat format);
const char* GpuFormatName(GpuFormat format);
// Bytes of one packed row of pixels (or of blocks) of a level `width` pixels wide.
uint32_t GpuFormatRowPitch(GpuFormat format, uint32_t width);
// Rows of pixels (or of blocks) of a level `height` pixels high.
uint32_t GpuFormatRowCount(GpuFormat format, uint32_t height);
// Bytes of one packed subresource.
uint64_t GpuFormatSubresourceSize(GpuFormat format, uint32_t width, uint32_t height);

enum : uint32_t {
  kGpuBindShaderResource = 0x1,
  kGpuBindRenderTarget = 0x2,
  kGpuBindDepthStencil = 0x4,
  // Buffers only.
  kGpuBindVertexBuffer = 0x8,
  kGpuBindIndexBuffer = 0x10,
  kGpuBindConstantBuffer = 0x20,
  kGpuBindUnorderedAccess = 0x40,
  kGpuBindStreamOutput = 0x80,
};

enum class GpuUsage : uint8_t {
  kDefault,    // GPU memory; UpdateSubresource / UpdateBuffer rewrite it
  kStaging,    // CPU-visible memory: a copy source or destination that Map reaches
  kDynamic,    // read by the GPU, rewritten by the CPU (textures: shader resources
               // only; buffers: MapBuffer with kWriteDiscard / kWriteNoOverwrite)
  kImmutable,  // made once from its initial data, never written again
};

enum : uint32_t {
  kGpuMiscTextureCube = 0x1,  // six array slices seen as the faces of a cube
};

struct GpuTextureDesc {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t mip_levels = 1;  // each level half the size of the one before, at least 1
  uint32_t array_size = 1;  // slices; 6 per cube
  GpuFormat format = GpuFormat::kRgba8Unorm;
  GpuUsage usage = GpuUsage::kDefault;
  uint32_t bind = 0;  // kGpuBind*; staging textures take none
  uint32_t misc = 0;  // kGpuMisc*
  std::string name;   // for records and debugging
};

// Subresources are numbered level first: mip + slice x mip levels.
inline uint32_t GpuSubresource(uint32_t mip, uint32_t slice, uint32_t mip_levels) { return mip + slice * mip_levels; }
// The size of a level: the top size halved `mip` times, at least 1.
inline uint32_t GpuMipSize(uint32_t size, uint32_t mip) {
  uint32_t s = mip < 32 ? size >> mip : 0;
  return s ? s : 1;
}

// The pixels one subresource starts with: rows of pixels (or of 4x4 blocks),
// row_pitch apart (0: packed). CreateTexture2D takes either null or one entry
// per subresource, in subresource order.
struct GpuInitialData {
  const void* data = nullptr;
  uint32_t row_pitch = 0;
};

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
  explicit GpuDepthStencilView(GpuTexture2D* texture) : texture_(GpuPtr<GpuTexture2D>::Share(texture)) {}
  GpuTexture2D* texture() const { return texture_.get(); }

 private:
  GpuPtr<GpuTexture2D> texture_;
};

enum class GpuViewDimension : uint8_t { kTexture2D, kTexture2DArray, kTextureCube };

struct GpuShaderResourceViewDesc {
  GpuFormat format = GpuFormat::kUnknown;  // kUnknown: the texture's; otherwise it must be the texture's
  GpuViewDimension dimension = GpuViewDimension::kTexture2D;
  uint32_t most_detailed_mip = 0;
  uint32_t mip_levels = 0;  // 0: every level from most_detailed_mip on
};

// A texture as the shaders read it. Backends derive their own views from it.
class GpuShaderResourceView : public GpuObject {
 public:
  GpuTexture2D* texture() const { return texture_.get(); }
  const GpuShaderResourceViewDesc& desc() const { return desc_; }

 protected:
  GpuShaderResourceView(GpuTexture2D* texture, const GpuShaderResourceViewDesc& desc)
      : texture_(GpuPtr<GpuTexture2D>::Share(texture)), desc_(desc) {}

 private:
  GpuPtr<GpuTexture2D> texture_;
  GpuShaderResourceViewDesc desc_;
};

// ---------------------------------------------------------------------------
// Samplers and shaders

enum class GpuFilter : uint8_t { kPoint, kLinear };
enum class GpuAddressMode : uint8_t { kWrap, kMirror, kClamp, kBorder, kMirrorOnce };
enum class GpuComparison : uint8_t { kNever, kLess, kEqual, kLessEqual, kGreater, kNotEqual, kGreaterEqual, kAlways };

struct GpuSamplerDesc {
  GpuFilter min_filter = GpuFilter::kLinear;
  GpuFilter mag_filter = GpuFilter::kLinear;
  GpuFilter mip_filter = GpuFilter::kLinear;
  bool anisotropic = false;  // overrides the three filters
  GpuAddressMode address_u = GpuAddressMode::kClamp;
  GpuAddressMode address_v = GpuAddressMode::kClamp;
  GpuAddressMode address_w = GpuAddressMode::kClamp;
  float mip_lod_bias = 0.0f;
  uint32_t max_anisotropy = 1;                       // 1 to 16
  GpuComparison comparison = GpuComparison::kNever;  // anything else: a comparison (shadow) sampler
  float border_color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float min_lod = 0.0f;
  float max_lod = 3.402823466e+38f;
};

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

// ---------------------------------------------------------------------------
// Buffers

enum : uint32_t {
  kGpuMiscBufferAllowRawViews = 0x20,
  kGpuMiscBufferStructured = 0x40,
};

struct GpuBufferDesc {
  uint32_t size = 0;  // bytes
  GpuUsage usage = GpuUsage::kDefault;
  uint32_t bind = 0;    // kGpuBindVertexBuffer / IndexBuffer / ConstantBuffer / ShaderResource / UnorderedAccess / StreamOutput
  uint32_t misc = 0;    // kGpuMiscBuffer*
  uint32_t stride = 0;  // structured buffers: bytes per element
  std::string name;
};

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

// A buffer as a compute shader writes it: raw (32-bit words) or structured.
struct GpuUnorderedAccessViewDesc {
  uint32_t first_element = 0;
  uint32_t element_count = 0;  // 0: to the end of the buffer
  bool raw = false;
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
// Fixed-function states (Direct3D 11's records in our names)

enum class GpuBlend : uint8_t {
  kZero,
  kOne,
  kSrcColor,
  kInvSrcColor,
  kSrcAlpha,
  kInvSrcAlpha,
  kDestAlpha,
  kInvDestAlpha,
  kDestColor,
  kInvDestColor,
  kSrcAlphaSat,
  kBlendFactor,
  kInvBlendFactor,
};
enum class GpuBlendOp : uint8_t { kAdd, kSubtract, kRevSubtract, kMin, kMax };
enum : uint8_t { kGpuColorWriteRed = 1, kGpuColorWriteGreen = 2, kGpuColorWriteBlue = 4, kGpuColorWriteAlpha = 8,
                 kGpuColorWriteAll = 15 };

struct GpuRenderTargetBlendDesc {
  bool enable = false;
  GpuBlend src = GpuBlend::kOne;
  GpuBlend dest = GpuBlend::kZero;
  GpuBlendOp op = GpuBlendOp::kAdd;
  GpuBlend src_alpha = GpuBlend::kOne;
  GpuBlend dest_alpha = GpuBlend::kZero;
  GpuBlendOp op_alpha = GpuBlendOp::kAdd;
  uint8_t write_mask = kGpuColorWriteAll;
};

struct GpuBlendDesc {
  bool alpha_to_coverage = false;
  bool independent_blend = false;  // off: every target uses target[0]
  GpuRenderTargetBlendDesc target[8];
};

enum class GpuStencilOp : uint8_t { kKeep, kZero, kReplace, kIncrSat, kDecrSat, kInvert, kIncr, kDecr };

struct GpuStencilFaceDesc {
  GpuStencilOp fail = GpuStencilOp::kKeep;
  GpuStencilOp depth_fail = GpuStencilOp::kKeep;
  GpuStencilOp pass = GpuStencilOp::kKeep;
  GpuComparison func = GpuComparison::kAlways;
};

struct GpuDepthStencilDesc {
  bool depth_enable = true;
  bool depth_write = true;
  GpuComparison depth_func = GpuComparison::kLess;
  bool stencil_enable = false;
  uint8_t stencil_read_mask = 0xff;
  uint8_t stencil_write_mask = 0xff;
  GpuStencilFaceDesc front;
  GpuStencilFaceDesc back;
};

enum class GpuFillMode : uint8_t { kSolid, kWireframe };
enum class GpuCullMode : uint8_t { kNone, kFront, kBack };

struct GpuRasterizerDesc {
  GpuFillMode fill = GpuFillMode::kSolid;
  GpuCullMode cull = GpuCullMode::kBack;
  bool front_counter_clockwise = false;
  int32_t depth_bias = 0;
  float depth_bias_clamp = 0.0f;
  float slope_scaled_depth_bias = 0.0f;
  bool depth_clip = true;
  bool scissor = false;
  bool multisample = false;
  bool antialiased_line = false;
};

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
// Input layouts

// The data type of a vertex element's components.
enum class GpuVertexType : uint8_t {
  kFloat32,
  kFloat16,
  kSint8,
  kSint16,
  kSint32,
  kSnorm8,
  kSnorm16,
  kUint8,
  kUint16,
  kUint32,
  kUnorm8,
  kUnorm16,
};

struct GpuInputElementDesc {
  std::string semantic;  // "POSITION", "TEXCOORD", ... (matched without case)
  uint32_t semantic_index = 0;
  GpuVertexType type = GpuVertexType::kFloat32;
  uint8_t components = 4;  // 1 to 4 (3 only for 32-bit types)
  bool bgra = false;       // four unorm8 stored blue, green, red, alpha
  uint32_t slot = 0;       // vertex buffer slot, 0-15
  uint32_t offset = 0;     // bytes into the vertex
  bool per_instance = false;
  uint32_t instance_step = 0;
};
// Bytes of one element of that type and component count.
uint32_t GpuVertexElementSize(GpuVertexType type, uint32_t components);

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

// ---------------------------------------------------------------------------
// Queries

enum class GpuQueryType : uint8_t {
  kEvent,  // GetData gives true once the GPU has reached the End
};

class GpuQuery : public GpuObject {
 public:
  explicit GpuQuery(GpuQueryType type) : type_(type) {}
  GpuQueryType type() const { return type_; }

 private:
  GpuQueryType type_;
};

// The work a deferred context recorded; run it with ExecuteCommandList.
class GpuCommandList : public GpuObject {
 public:
  virtual size_t OperationCount() const = 0;
};

// ---------------------------------------------------------------------------
// Contexts

struct GpuRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

enum : uint32_t {
  kGpuClearDepth = 0x1,
  kGpuClearStencil = 0x2,
};

enum class GpuMapMode : uint8_t {
  kRead,
  kWrite,
  kReadWrite,
  kWriteDiscard,      // dynamic buffers: fresh memory, the old contents are gone
  kWriteNoOverwrite,  // dynamic buffers: the same memory; the caller writes only
                      // where no recorded draw reads
};

struct GpuMappedTexture {
  void* data = nullptr;
  uint32_t row_pitch = 0;
};

constexpr uint32_t kGpuShaderResourceSlots = 128;
constexpr uint32_t kGpuSamplerSlots = 16;
constexpr uint32_t kGpuConstantBufferSlots = 14;
constexpr uint32_t kGpuVertexBufferSlots = 16;
constexpr uint32_t kGpuRenderTargetSlots = 8;
constexpr uint32_t kGpuUnorderedAccessSlots = 8;

enum class GpuTopology : uint8_t { kUndefined, kPointList, kLineList, kLineStrip, kTriangleList, kTriangleStrip };
enum class GpuIndexFormat : uint8_t { kUint16, kUint32 };

struct GpuViewport {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;  // pixels, y down from the top
  float min_depth = 0.0f, max_depth = 1.0f;
};

class GpuContext : public GpuObject {
 public:
  virtual bool IsDeferred() const = 0;

  virtual void ClearRenderTargetView(GpuRenderTargetView* view, const float rgba[4]) = 0;
  virtual void ClearDepthStencilView(GpuDepthStencilView* view, uint32_t flags, float depth, uint8_t stencil) = 0;
  // Whole-texture copy: same size, and the same format or a staging copy of it.
  virtual void CopyResource(GpuTexture2D* destination, GpuTexture2D* source) = 0;
  // Scaled copy of a rectangle into a rectangle (colour formats, default usage),
  // converting between colour formats.
  virtual void BlitTexture(GpuTexture2D* destination, const GpuRect& destination_rect, GpuTexture2D* source,
                           const GpuRect& source_rect, GpuFilter filter) = 0;

  // Deferred contexts: closes the recording into a command list (null on
  // failure, and always on the immediate context) and starts an empty one.
  virtual GpuPtr<GpuCommandList> FinishCommandList(bool restore_state) = 0;
  // Runs (immediate) or appends (deferred) the operations of a command list.
  virtual void ExecuteCommandList(GpuCommandList* list, bool restore_state) = 0;

  // Immediate context, staging textures: waits for the GPU work before it and
  // gives the pixels of one subresource. False for other textures, a
  // subresource the texture does not have, and on the deferred context.
  virtual bool MapSubresource(GpuTexture2D* staging, uint32_t subresource, GpuMapMode mode,
                              GpuMappedTexture* mapped) = 0;
  bool Map(GpuTexture2D* staging, GpuMapMode mode, GpuMappedTexture* mapped) {
    return MapSubresource(staging, 0, mode, mapped);
  }
  virtual void Unmap(GpuTexture2D* staging) = 0;

  // The pixel stage's bindings: views of slots start .. start + count - 1
  // (null entries, or a null array, unbind), and the same for samplers.
  // Slots past the last one are ignored.
  virtual void PSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) = 0;
  virtual void PSSetSamplers(uint32_t start, uint32_t count, GpuSamplerState* const* samplers) = 0;
  // What is bound (null for an empty or unknown slot); immediate contexts only.
  virtual GpuShaderResourceView* PSGetShaderResource(uint32_t slot) = 0;
  virtual GpuSamplerState* PSGetSampler(uint32_t slot) = 0;
  // Sends recorded work to the GPU without waiting for it.
  virtual void Flush() = 0;

  // ---- Drawing.
  // Unbinds everything and puts every state back to its default.
  virtual void ClearState() = 0;
  // Rewrites bytes offset .. offset + size - 1 of a default-usage buffer (the
  // copy is taken at once). Out-of-range writes are ignored.
  virtual void UpdateBuffer(GpuBuffer* buffer, uint32_t offset, uint32_t size, const void* data) = 0;
  // Rewrites a rectangle (null: the whole subresource) of a default-usage texture
  // subresource from rows `row_pitch` apart (block rows for compressed formats).
  virtual void UpdateTexture(GpuTexture2D* texture, uint32_t subresource, const GpuRect* rect, const void* data,
                             uint32_t row_pitch) = 0;
  // Dynamic buffers with kWriteDiscard / kWriteNoOverwrite (any context), staging
  // buffers with kRead / kWrite / kReadWrite (immediate context, waits for the
  // GPU). False when the buffer or mode does not allow it.
  virtual bool MapBuffer(GpuBuffer* buffer, GpuMapMode mode, void** data) = 0;
  virtual void UnmapBuffer(GpuBuffer* buffer) = 0;
  // Whole-buffer copy: same size.
  virtual void CopyBuffer(GpuBuffer* destination, GpuBuffer* source) = 0;

  virtual void IASetInputLayout(GpuInputLayout* layout) = 0;
  // Slots start .. start + count - 1; null arrays or entries unbind.
  virtual void IASetVertexBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers, const uint32_t* strides,
                                  const uint32_t* offsets) = 0;
  virtual void IASetIndexBuffer(GpuBuffer* buffer, GpuIndexFormat format, uint32_t offset) = 0;
  virtual void IASetPrimitiveTopology(GpuTopology topology) = 0;

  virtual void VSSetShader(GpuVertexShader* shader) = 0;
  virtual void VSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) = 0;
  virtual void VSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) = 0;
  virtual void VSSetSamplers(uint32_t start, uint32_t count, GpuSamplerState* const* samplers) = 0;
  // Null unbinds the pixel shader: draws then write depth and stencil only.
  virtual void PSSetShader(GpuPixelShader* shader) = 0;
  virtual void PSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) = 0;

  virtual void RSSetState(GpuRasterizerState* state) = 0;
  virtual void RSSetViewports(uint32_t count, const GpuViewport* viewports) = 0;
  virtual void RSSetScissorRects(uint32_t count, const GpuRect* rects) = 0;
  // `factor` null: (1, 1, 1, 1).
  virtual void OMSetBlendState(GpuBlendState* state, const float factor[4], uint32_t sample_mask) = 0;
  virtual void OMSetDepthStencilState(GpuDepthStencilState* state, uint32_t stencil_ref) = 0;
  // Targets 0 .. count - 1 (null entries leave a slot empty) and the depth target.
  virtual void OMSetRenderTargets(uint32_t count, GpuRenderTargetView* const* views, GpuDepthStencilView* depth) = 0;

  virtual void Draw(uint32_t vertex_count, uint32_t start_vertex) = 0;
  virtual void DrawIndexed(uint32_t index_count, uint32_t start_index, int32_t base_vertex) = 0;
  virtual void DrawInstanced(uint32_t vertex_count, uint32_t instance_count, uint32_t start_vertex,
                             uint32_t start_instance) = 0;
  virtual void DrawIndexedInstanced(uint32_t index_count, uint32_t instance_count, uint32_t start_index,
                                    int32_t base_vertex, uint32_t start_instance) = 0;

  virtual void CSSetShader(GpuComputeShader* shader) = 0;
  virtual void CSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) = 0;
  virtual void CSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) = 0;
  virtual void CSSetUnorderedAccessViews(uint32_t start, uint32_t count, GpuUnorderedAccessView* const* views) = 0;
  virtual void Dispatch(uint32_t x, uint32_t y, uint32_t z) = 0;

  virtual void End(GpuQuery* query) = 0;
  // Immediate context: true once the GPU has passed the query's End (`done` set).
  virtual bool GetQueryData(GpuQuery* query, bool* done) = 0;
};

// ---------------------------------------------------------------------------
// Swap chain

struct GpuSwapChainDesc {
  Window* window = nullptr;  // null: an offscreen swap chain
  uint32_t width = 0;        // 0: the window's client size
  uint32_t height = 0;
  GpuFormat format = GpuFormat::kRgba8Unorm;
  uint32_t buffer_count = 2;
};

// Present results.
enum : int32_t {
  kGpuPresentOk = 0,
  kGpuPresentOccluded = 1,     // nothing could be seen; nothing was shown
  kGpuPresentDeviceLost = -1,  // the device is gone: make a new one
  kGpuPresentFailed = -2,
};
enum : uint32_t {
  kGpuPresentTest = 0x1,  // only find out whether the window can be seen
};

class GpuSwapChain : public GpuObject {
 public:
  // The texture frames are drawn into. It keeps its pixels after Present (the
  // frame shown last), so it can be read back. A new one after ResizeBuffers.
  virtual GpuPtr<GpuTexture2D> GetBuffer() = 0;
  virtual const GpuSwapChainDesc& desc() const = 0;
  // 0 / kUnknown keep the count, size or format. Every reference to the old
  // buffer should be released first. False on failure.
  virtual bool ResizeBuffers(uint32_t count, uint32_t width, uint32_t height, GpuFormat format) = 0;
  // Asks the window for that client size.
  virtual bool ResizeTarget(uint32_t width, uint32_t height) = 0;
  // Exclusive full screen through the window (-1: the output that holds it).
  virtual bool SetFullscreenState(bool on, int32_t output) = 0;
  virtual bool GetFullscreenState() = 0;
  // The output holding the window, -1 when none (or no window).
  virtual int32_t GetContainingOutput() = 0;
  // Shows the buffer; sync interval 0 does not wait for the display. kGpuPresent*.
  virtual int32_t Present(uint32_t sync_interval, uint32_t flags) = 0;
  // True when frames reach a window surface, false when they stay offscreen.
  virtual bool HasSurface() const = 0;
};

// ---------------------------------------------------------------------------
// Device

enum class GpuBackendKind : uint8_t { kNull, kVulkan };
const char* GpuBackendName(GpuBackendKind kind);

struct GpuAdapterDesc {
  std::string name;
  uint32_t vendor_id = 0;
  uint32_t device_id = 0;
  uint64_t dedicated_memory = 0;  // bytes of device-local memory
  bool software = false;          // a CPU implementation
};

class GpuDevice : public GpuObject {
 public:
  virtual GpuBackendKind kind() const = 0;
  virtual const GpuAdapterDesc& adapter() const = 0;

  // Null on failure (size 0, an unsupported format or bind, no memory).
  virtual GpuPtr<GpuTexture2D> CreateTexture2D(const GpuTextureDesc& desc, const GpuInitialData* initial) = 0;
  virtual GpuPtr<GpuRenderTargetView> CreateRenderTargetView(GpuTexture2D* texture) = 0;
  virtual GpuPtr<GpuDepthStencilView> CreateDepthStencilView(GpuTexture2D* texture) = 0;
  // Needs kGpuBindShaderResource. Null desc: the whole texture (a cube view for
  // a cube texture).
  virtual GpuPtr<GpuShaderResourceView> CreateShaderResourceView(GpuTexture2D* texture,
                                                                 const GpuShaderResourceViewDesc* desc) = 0;
  virtual GpuPtr<GpuSamplerState> CreateSamplerState(const GpuSamplerDesc& desc) = 0;
  // Null for empty byte code.
  virtual GpuPtr<GpuPixelShader> CreatePixelShader(const void* byte_code, size_t size) = 0;
  virtual GpuPtr<GpuVertexShader> CreateVertexShader(const void* byte_code, size_t size) = 0;

  // ---- The drawing objects.
  // `initial` null or its data pointer null: no initial contents (zeroes).
  // Immutable buffers need initial data.
  virtual GpuPtr<GpuBuffer> CreateBuffer(const GpuBufferDesc& desc, const GpuInitialData* initial) = 0;
  virtual GpuPtr<GpuUnorderedAccessView> CreateUnorderedAccessView(GpuBuffer* buffer,
                                                                   const GpuUnorderedAccessViewDesc& desc) = 0;
  virtual GpuPtr<GpuComputeShader> CreateComputeShader(const void* byte_code, size_t size) = 0;
  // Null when an input the shader reads has no element, or an element is bad.
  virtual GpuPtr<GpuInputLayout> CreateInputLayout(const GpuInputElementDesc* elements, uint32_t count,
                                                   const void* vertex_shader_byte_code, size_t size) = 0;
  virtual GpuPtr<GpuBlendState> CreateBlendState(const GpuBlendDesc& desc) = 0;
  virtual GpuPtr<GpuDepthStencilState> CreateDepthStencilState(const GpuDepthStencilDesc& desc) = 0;
  virtual GpuPtr<GpuRasterizerState> CreateRasterizerState(const GpuRasterizerDesc& desc) = 0;
  virtual GpuPtr<GpuQuery> CreateQuery(GpuQueryType type) = 0;
  virtual GpuPtr<GpuContext> CreateDeferredContext() = 0;
  // Owned by the device: not released by callers.
  virtual GpuContext* GetImmediateContext() = 0;
  virtual GpuPtr<GpuSwapChain> CreateSwapChain(const GpuSwapChainDesc& desc) = 0;

  // True once the device is gone (the driver reported it, or the test hook);
  // presents then report kGpuPresentDeviceLost and work is dropped.
  virtual bool IsDeviceLost() = 0;
  // Test hook: the device counts as lost from now on.
  virtual void SimulateDeviceLost() = 0;

  // The null backend's record of calls, one line each, oldest first (empty for
  // other backends).
  virtual std::vector<std::string> GetCallRecord() { return {}; }
  virtual void ClearCallRecord() {}

  // Pipelines (whole draw-state objects) the backend has compiled so far; each
  // distinct state is compiled once per run. 0 for backends without them.
  virtual uint64_t GetPipelineCompileCount() { return 0; }
};

struct GpuDeviceOptions {
  int32_t adapter = -1;      // index into the backend's adapters; -1 the first
  Window* window = nullptr;  // a window that swap chains will present to, if any
  // Test hook: act as if the device had no block-compressed formats (they are
  // then decoded into RGBA8 when a texture is made).
  bool no_block_compression = false;
  // The null backend's call record (GetCallRecord); off, it keeps none and
  // skips formatting the lines, for long runs and for measuring the layer itself.
  bool record_calls = true;
};

// Null on failure; `error` (optional) then says why.
GpuPtr<GpuDevice> CreateGpuDevice(GpuBackendKind kind, const GpuDeviceOptions& options, std::string* error);
// The adapters of a backend in the system's order. False when the backend cannot start.
bool EnumerateGpuAdapters(GpuBackendKind kind, std::vector<GpuAdapterDesc>* adapters, std::string* error);

}  // namespace platform
