#pragma once
// The copy-on-write render state of one environment. The state points at
// blocks in frame memory (a pipeline with its sub-blocks, a camera block, a
// screen block and a constant table); draw commands keep the pipeline as their
// snapshot and the state stack keeps copies of the state's pointers. A block
// marked shared is never written: the state copies it into its own frame
// memory before the first change and clears the mark. Setters compare first
// and do nothing when the value is unchanged. When frame memory runs out a
// change that needs a copy is dropped and the state stays as it was.
#include <cstdint>

#include "kernel/engine_math.h"

class KtDynamicPacket;
struct KtCameraBlock;
struct KtDrawCommand;
struct KtPassNode;
struct KtScreenBlock;

struct KtRenderPipeline;

// Executes one command on the video thread (draw_execution.h): the command, its
// pipeline snapshot and its payload; nonzero when it drew.
using KtDrawCallback = int32_t (*)(const KtDrawCommand* command, const KtRenderPipeline* pipeline, void* payload);

enum : int32_t {
  kKtRenderTargetColor0 = 0,  // slots 0-3: colour targets
  kKtRenderTargetDepth = 4,
  kKtRenderTargetSlots = 6,  // slot 5 is stored and compared, never bound
  kKtStreamSlots = 4,
  kKtDrawSlots = 8,
  kKtTextureSlots = 16,
  kKtConstantTableSize = 1024,  // indexes of the shader parameter registry; 0 unused
  kKtConstantArrayMaxRows = 4096,  // float4 values of the largest constant buffer (64 KB)
};

// Bits of KtRenderState::flags.
enum : uint32_t {
  kKtStatePipelineShared = 0x1,
  kKtStateCameraShared = 0x2,
  kKtStateScreenShared = 0x4,
  kKtStateConstantsShared = 0x8,  // only while cloning
  kKtStateViewNotSet = 0x10,      // no view matrix since the reset
  kKtStateProjectionDirty = 0x20,
  kKtStateViewProjectionDirty = 0x40,
  kKtStateFrustumDirty = 0x80,
  kKtStateCameraDirtyBits = 0xF0,
  kKtStateConstantsChanged = 0x1000,
  kKtStateVertexShaderChanged = 0x2000,
  kKtStatePixelShaderChanged = 0x4000,
  kKtStateListsDirty = 0x7000,         // the snapshot builds the constant lists
  kKtStateKeepViewport = 0x1000000,    // a new target in slot 0 or 4 leaves the viewport
  kKtStateKeepScissor = 0x2000000,     // ... and the scissor
  kKtStateKeepProjection = 0x4000000,  // never rebuilt: the user writes the projection into the block
  kKtStateKeepFrustum = 0x8000000,     // the same for the frustum terms
};

// Bits of KtRenderState::shared: the pipeline's sub-blocks in use elsewhere.
enum : uint32_t {
  kKtSharedTargets = 0x1,
  kKtSharedShaders = 0x2,
  kKtSharedFixed = 0x4,
  kKtSharedStreams = 0x10,
  kKtSharedDraws = 0x20,
  kKtSharedTextures = 0x40,
  kKtSharedTextureSlot0 = 0x10000,  // << slot
};

struct KtTargetBlock {
  float viewport[4];  // left, top, right, bottom in pixels; zero area: the whole target
  float scissor[4];
  uint32_t clear_color;  // packed, red in the lowest byte
  uint32_t clear_depth;  // 24-bit, depth = value / 0xFFFFFF
  int32_t clear_stencil;
  uint32_t flags;  // kKtTarget*
  void* targets[kKtRenderTargetSlots];  // opaque render targets of the graphics core
};
// The depth target tested against and never written, so that the pass's
// shaders may read its texture (SetDepthTargetReadOnly): through the view
// KtRenderTarget::MakeReadOnlyDepthView made; without one no depth target is
// bound (the draws are not tested).
constexpr uint32_t kKtTargetDepthReadOnly = 0x1;

// Shader items of the resource layer, opaque here.
struct KtShaderSet {
  const void* declaration;
  const void* vertex_shader;
  const void* pixel_shader;
  void* input_layout;  // prebuilt layout holder; null after every copy
};

struct KtVertexStream {
  const void* data;
  uint32_t count;
  uint16_t stride;
  uint8_t kind;          // 0 memory data, 1 resource buffer
  uint8_t buffer_index;  // 0xFF unless a resource buffer
};

struct KtDrawRecord {
  const void* index_source;  // null: not indexed
  uint32_t first;
  uint32_t count;        // 0: the vertex count of stream 0
  uint8_t primitive;     // 1 points .. 8 rectangles
  uint8_t index_format;  // 0 16-bit, 1 32-bit, 0xFF unset
  uint8_t index_kind;    // 0 data, 1 resource object
  uint8_t level;         // 0xFF unset
  uint8_t reserved[8];
  // Above 0: the draw is repeated this many times, the declaration's
  // per-instance streams stepping once a repeat (one record a particle).
  uint32_t instances = 0;
};
static_assert(sizeof(KtDrawRecord) == 32);

// A packed 16-byte sampler key, compared as two 8-byte words.
struct KtSamplerDesc {
  float lod_bias;
  uint8_t min_lod;
  uint8_t max_lod;
  uint8_t address[3];  // 0 wrap, 1 border, 2 clamp, 3 mirror
  uint8_t filter[3];   // minification, magnification, mip: 0 point, 1 linear
  uint8_t anisotropy;
  // Comparison code of a depth texture's sampler: 2 less, 3 equal, 4 less or
  // equal, 5 greater, 6 not equal, 7 greater or equal, 8 always; below 2 the
  // texture is read plainly.
  uint8_t compare;
  uint8_t border;  // 0 transparent black, 1 opaque white
  uint8_t reserved15;
};
static_assert(sizeof(KtSamplerDesc) == 16);

struct KtTextureSlot {
  const void* texture;
  KtSamplerDesc* sampler;
  void* sampler_object;  // prebuilt sampler holder; null after every copy
  void* reserved;
};

// Fixed-function settings as a packed 32-byte key (byte layout in
// render_state.cpp, next to the defaults), compared as four 8-byte words.
struct KtFixedState {
  uint8_t bytes[32];
};

// An immutable constant value.
struct KtConstantRecord {
  const float* values;  // normally `data`
  uint32_t type;        // 1 float4x4, 3 float4, 4 float4 array, 5 float3, 7 float2, 9 float
  uint16_t columns;
  uint16_t rows;
  float data[16];  // a float4 array's record is longer: its rows x 4 values run on from here
};

// The table entries of one shader's constants, in the shader's order.
struct KtConstantList {
  const KtConstantRecord* const* entries;  // right behind the header
  uint32_t count;
  uint32_t zero;
};

// What a draw command keeps: nothing it points at changes after the snapshot.
struct KtRenderPipeline {
  KtTargetBlock* targets;
  KtShaderSet* shaders;
  KtFixedState* fixed;
  KtVertexStream** streams;  // kKtStreamSlots
  KtDrawRecord** draws;      // kKtDrawSlots
  KtTextureSlot** textures;  // kKtTextureSlots
  KtConstantList* vertex_constants;
  KtConstantList* pixel_constants;
  KtDrawCallback callback;
  void* reserved;
};

class Kt2Shader;  // resource layer: the items of a shader set

// How the render state learns about shader constants without depending on the
// resource layer, which installs this at start-up. Not installed, no parameter
// has an index and constant lists stay null.
class KtIShaderConstantService {
 public:
  virtual ~KtIShaderConstantService() = default;
  // Registry index of a parameter name, 0 when none.
  virtual int32_t ParameterIndex(const char* /*name*/) { return 0; }
  // Registered indexes are below it; without a registry every table entry counts.
  virtual int32_t ParameterCount() { return kKtConstantTableSize; }
  virtual uint32_t ConstantCount(const Kt2Shader* /*shader*/) { return 0; }
  // Registry index of the shader's constant `i`.
  virtual int32_t ConstantIndex(const Kt2Shader* /*shader*/, uint32_t /*i*/) { return 0; }
};
// Null: back to the default. Installing looks up the screen parameters' indexes.
void KtRenderStateSetConstantService(KtIShaderConstantService* service);
KtIShaderConstantService& KtRenderStateGetConstantService();
// Start-up: logs (as a warning) a constant service nobody installed; returns 1 then, else 0.
int32_t KtRenderStateLogMissingService();

// Registry indexes of the screen parameters the state writes itself (0 without a registry).
enum : int32_t {
  kKtSystemVirtualScreen = 0,
  kKtSystemVirtualScreenHalf,
  kKtSystemRealScreen,
  kKtSystemRealScreenHalf,
  kKtSystemScreen,
  kKtSystemScreenHalf,
  kKtSystemViewport,
  kKtSystemViewportHalf,
  kKtSystemHdr,
  kKtSystemHdrHalf,
  kKtSystemParamCount,
};
int32_t KtSystemParamIndex(int32_t which);
// The same for every parameter at once (kKtSystemParamCount entries, 0 where
// none), for a caller that reads several of them in a row.
const int32_t* KtSystemParamIndexes();
// The shader-constant name of screen parameter `which` ("_kt_system_..."); null outside.
const char* KtSystemParamName(int32_t which);

struct KtRenderState {
  uint32_t flags;
  uint32_t shared;
  KtPassNode* pass_node;    // where commands go by default
  KtDynamicPacket* packet;  // frame memory of copies and new records
  KtRenderPipeline* pipeline;
  KtCameraBlock* camera;
  KtScreenBlock* screen;
  const KtConstantRecord** constants;  // kKtConstantTableSize entries, written in place
  void* reserved;

  // New blocks from `packet` with the defaults; the screen sizes are the
  // graphic server's display size. False (state unusable) without memory.
  bool Reset(KtDynamicPacket* packet);
  // The pipeline to keep in a draw command; null without memory.
  const KtRenderPipeline* Snapshot();
  // A state sharing every block with this one, with its own constant table.
  KtRenderState* Clone();

  // Copy-on-write accessors: the block, made private to this state; null without memory.
  KtRenderPipeline* GetWritablePipeline();
  KtTargetBlock* GetWritableTargets();
  KtShaderSet* GetWritableShaderSet();
  KtFixedState* GetWritableFixedState();
  KtVertexStream** GetWritableStreams();
  KtDrawRecord** GetWritableDraws();
  KtTextureSlot** GetWritableTextureSlots();
  KtTextureSlot* GetWritableTextureSlot(int32_t slot);  // made when empty
  KtCameraBlock* GetWritableCamera();
  KtScreenBlock* GetWritableScreen();

  // Setters: no effect when equal. Slots are trusted (see the slot counts above).
  void SetRenderTarget(int32_t slot, void* target);
  // The depth target bound read-only (tested, never written) or as usual.
  void SetDepthTargetReadOnly(int32_t on);
  void SetViewport(float left, float top, float right, float bottom);
  void SetScissor(float left, float top, float right, float bottom);
  void SetClearColor(uint32_t packed);
  void SetVertexDeclaration(const void* declaration);
  void SetVertexShader(const void* shader);
  void SetPixelShader(const void* shader);
  void SetDepthTest(int32_t enable, int32_t compare);
  void SetDepthWrite(int32_t enable);
  void SetStencilEnable(int32_t enable, int32_t separate_back);
  void SetStencilFunc(int32_t compare, int32_t reference);
  // The front (and one-sided) stencil operations, codes of the GPU layer's
  // order: 0 keep, 1 zero, 2 replace, 3 increment-clamp, 4 decrement-clamp,
  // 5 invert, 6 increment-wrap, 7 decrement-wrap.
  void SetStencilOp(int32_t fail, int32_t depth_fail, int32_t pass);
  void SetCullMode(int32_t cull);
  void SetBlendEnable(int32_t target, int32_t enable);
  void SetBlendFactor(int32_t color_src, int32_t color_dst, int32_t alpha_src, int32_t alpha_dst);
  void SetBlendOp(int32_t color_op, int32_t alpha_op);
  void SetAlphaBlend();
  void SetColorWriteMask(int32_t target, int32_t mask);
  void ResetFixedState();
  void SetFixedState(const KtFixedState& fixed);
  void SetVertexStream(int32_t stream, const void* data, uint32_t stride, uint32_t count);
  void SetPrimitive(int32_t slot, int32_t type, uint32_t first, uint32_t count);
  // SetPrimitive drawn `instances` times (0: once, as SetPrimitive).
  void SetInstancedPrimitive(int32_t slot, int32_t type, uint32_t first, uint32_t count, uint32_t instances);
  void SetTexture(int32_t slot, const void* texture);
  void SetSampler(int32_t slot, const KtSamplerDesc& desc);
  void SetTextureFilter(int32_t slot, int32_t filter);
  void SetTextureAddress(int32_t slot, int32_t address);
  // 0 transparent black, 1 opaque white outside a border-addressed texture.
  void SetTextureBorderColor(int32_t slot, int32_t border);
  // The sampler's comparison code (KtSamplerDesc::compare).
  void SetTextureCompareFunc(int32_t slot, int32_t code);
  // A draw of 16-bit (wide: 32-bit) indices kept in memory the frame keeps;
  // a strip's or fan's all-ones index starts a new one.
  void SetIndexedPrimitive(int32_t slot, int32_t type, const void* indices, uint32_t first, uint32_t count,
                           int32_t wide);
  void SetDrawCallback(KtDrawCallback callback);
  void SetPassNode(KtPassNode* node) { pass_node = node; }
  void SetConstantFloat4(int32_t index, float x, float y, float z, float w);
  void SetShaderColor(int32_t index, uint32_t packed);
  void SetConstantFloat(int32_t index, float x);
  void SetConstantFloat2(int32_t index, float x, float y);
  void SetConstantFloat3(int32_t index, float x, float y, float z);
  void SetConstantMatrix(int32_t index, const KtMatrix& matrix);
  // `count` float4 values (4 x count floats) in one record: type 3 for one,
  // 4 for more (or none), 4 columns, `count` rows, the values right behind the
  // header. Unchanged when the entry holds 4 columns and `count` rows equal
  // float by float (so a NaN is stored again every time). A count outside
  // 0..kKtConstantArrayMaxRows, or values missing, changes nothing.
  void SetConstantFloat4Array(int32_t index, const float* values, int32_t count);
  void SetConstant(int32_t index, const KtConstantRecord* record);
  void SetVirtualScreen(float width, float height);
  void SetScreenSize(float width, float height);

  // Reads; the defaults when a block is missing.
  const KtTargetBlock* targets() const { return pipeline != nullptr ? pipeline->targets : nullptr; }
  void* render_target(int32_t slot) const;
  const KtFixedState* fixed() const { return pipeline != nullptr ? pipeline->fixed : nullptr; }
  KtDrawCallback draw_callback() const { return pipeline != nullptr ? pipeline->callback : nullptr; }
  const KtConstantRecord* constant(int32_t index) const;

 private:
  // Stores a record equal to (type, columns, rows, values) unless the entry has one.
  void _SetValues(int32_t index, uint32_t type, uint16_t columns, uint16_t rows, const float* values, int32_t count);
  void _SetFixedIfChanged(const KtFixedState& next);
  void _SetTargetRect(int32_t which, float left, float top, float right, float bottom);
};
static_assert(sizeof(KtRenderState) % 16 == 0, "render states are frame-memory blocks");

// The defaults of a reset fixed state and of a new texture slot's sampler.
const KtFixedState& KtDefaultFixedState();
const KtSamplerDesc& KtDefaultSamplerDesc();

// Packs 0..1 floats into a colour with red in the lowest byte.
uint32_t KtPackColor(float red, float green, float blue, float alpha);
void KtUnpackColor(uint32_t packed, float rgba[4]);

// The engine's own callbacks (draw_callbacks.cpp); each returns 1. The standard
// draw applies the pipeline and draws its draw table; "apply only" applies;
// "full apply" forgets the last pipeline first, so everything is set again.
// The clears apply, then clear: colour = every set colour target of slots 0-3
// with the clear colour; depth = the depth target's depth with the clear
// depth; stencil = its stencil with the clear stencil; colour-depth = all of it.
int32_t KtEngineDefaultDrawCallback(const KtDrawCommand* command, const KtRenderPipeline* pipeline, void* payload);
int32_t KtEngineApplyOnlyCallback(const KtDrawCommand* command, const KtRenderPipeline* pipeline, void* payload);
int32_t KtEngineFullApplyCallback(const KtDrawCommand* command, const KtRenderPipeline* pipeline, void* payload);
int32_t KtEngineClearColorCallback(const KtDrawCommand* command, const KtRenderPipeline* pipeline, void* payload);
int32_t KtEngineClearDepthCallback(const KtDrawCommand* command, const KtRenderPipeline* pipeline, void* payload);
int32_t KtEngineClearDepthStencilCallback(const KtDrawCommand* command, const KtRenderPipeline* pipeline,
                                          void* payload);
int32_t KtEngineClearStencilCallback(const KtDrawCommand* command, const KtRenderPipeline* pipeline, void* payload);
int32_t KtEngineClearColorDepthCallback(const KtDrawCommand* command, const KtRenderPipeline* pipeline, void* payload);
