#pragma once
// The GPU layer's descriptions: formats, usages and bind flags, the
// descriptions objects are made from (textures, views, samplers, buffers,
// states, input elements, swap chains, devices), the rectangles, viewports and
// slot counts the context calls take. Plain values; nothing here needs a device.
//
// The layer keeps Direct3D 11's model in our own names: gpu_objects.h holds the
// reference-counted objects, gpu_context.h the device, its contexts and the swap
// chain; gpu.h includes all three.
//
// States left unbound (null) are Direct3D's defaults: no blending with every
// channel written; depth test LESS with writes, no stencil; solid fill, back
// faces culled, clockwise front faces, depth clip on, scissor off.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class Window;

// The objects by name, for code that only passes pointers (gpu_objects.h and
// gpu_context.h define them).
class GpuObject;
class GpuTexture2D;
class GpuRenderTargetView;
class GpuDepthStencilView;
class GpuShaderResourceView;
class GpuSamplerState;
class GpuPixelShader;
class GpuVertexShader;
class GpuComputeShader;
class GpuGeometryShader;
class GpuBuffer;
class GpuUnorderedAccessView;
class GpuBlendState;
class GpuDepthStencilState;
class GpuRasterizerState;
class GpuInputLayout;
class GpuQuery;
class GpuCommandList;
class GpuContext;
class GpuSwapChain;
class GpuDevice;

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

enum class GpuViewDimension : uint8_t { kTexture2D, kTexture2DArray, kTextureCube };

struct GpuShaderResourceViewDesc {
  GpuFormat format = GpuFormat::kUnknown;  // kUnknown: the texture's; otherwise it must be the texture's
  GpuViewDimension dimension = GpuViewDimension::kTexture2D;
  uint32_t most_detailed_mip = 0;
  uint32_t mip_levels = 0;  // 0: every level from most_detailed_mip on
};

// ---------------------------------------------------------------------------
// Samplers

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

// A buffer as a shader sees it, read (a shader-resource view) or written (an
// unordered-access view): raw (32-bit words; the buffer allows raw views) or
// structured (elements of the buffer's stride).
struct GpuBufferViewDesc {
  uint32_t first_element = 0;
  uint32_t element_count = 0;  // 0: to the end of the buffer
  bool raw = false;
};
using GpuUnorderedAccessViewDesc = GpuBufferViewDesc;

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

// ---------------------------------------------------------------------------
// Stream output

// One output of a geometry shader whose vertices are written to a buffer:
// components start .. start + count - 1 of the output with that semantic, into
// output slot `slot`.
struct GpuStreamOutputEntry {
  uint32_t stream = 0;
  std::string semantic;  // "SV_POSITION", "NORMAL", ...
  uint32_t semantic_index = 0;
  uint8_t start_component = 0;
  uint8_t component_count = 4;
  uint8_t slot = 0;
};
constexpr uint32_t kGpuStreamOutputSlots = 4;
constexpr uint32_t kGpuStreamOutputEntryLimit = 128;

// ---------------------------------------------------------------------------
// Queries

enum class GpuQueryType : uint8_t {
  kEvent,  // GetData gives true once the GPU has reached the End
};

// ---------------------------------------------------------------------------
// Context calls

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

// ---------------------------------------------------------------------------
// Swap chain

// The buffers a swap chain keeps unless told otherwise.
constexpr uint32_t kGpuSwapChainBufferCount = 2;

struct GpuSwapChainDesc {
  Window* window = nullptr;  // null: an offscreen swap chain
  uint32_t width = 0;        // 0: the window's client size
  uint32_t height = 0;
  GpuFormat format = GpuFormat::kRgba8Unorm;
  uint32_t buffer_count = kGpuSwapChainBufferCount;  // 0: kGpuSwapChainBufferCount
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

}  // namespace platform
