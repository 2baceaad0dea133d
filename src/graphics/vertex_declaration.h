#pragma once
// The vertex input of a draw: elements (stream, byte offset, format code, usage,
// usage index) and streams (data, stride, vertex count). Draw execution turns
// the elements into an input layout against the vertex shader and binds the
// streams. Built by code (the built-in declarations, the model layer, the
// minigames) with the exact capacity: construct, SetStream, AddElement, Finish.
//
// Element records are 8 bytes and keep the byte offset in one byte: an element
// that does not fit (an offset past 255, a stream or usage out of range, an
// unknown format, no room left, or an element that runs past its stream's
// stride) is refused with a log line, and the whole declaration is then
// unusable (IsUsable false, Finish returns 0) rather than drawn wrong.
#include <cstdint>

// Declaration usages; the names are the input layouts' semantic names.
enum Kt2DeclarationUsage : int32_t {
  kKt2DeclUsageUnknown = 0,
  kKt2DeclUsagePosition = 1,
  kKt2DeclUsageNormal = 2,
  kKt2DeclUsageColor = 3,
  kKt2DeclUsageTexcoord = 4,
  kKt2DeclUsageTangent = 5,
  kKt2DeclUsageBinormal = 6,
  kKt2DeclUsageBlendweight = 7,
  kKt2DeclUsageBlendindices = 8,
  kKt2DeclUsageFog = 9,
  kKt2DeclUsagePsize = 10,
  kKt2DeclUsageTessfactor = 11,
};

struct Kt2VertexElement {
  uint8_t stream;
  uint8_t offset;
  uint8_t format;  // vertex element format code (vertex_format.h)
  uint8_t usage;   // Kt2DeclarationUsage
  uint8_t usage_index;
  uint8_t zero[3];  // hashed with the rest: stays 0
};
static_assert(sizeof(Kt2VertexElement) == 8);

struct Kt2VertexStream {
  const void* data;  // not owned; null when the draw supplies the vertices
  uint32_t size;     // stride x count
  uint32_t stride;
  uint32_t count;
};

class KtD3DDeviceChild;

class Kt2VertexDeclaration {
 public:
  Kt2VertexDeclaration(int32_t elementCapacity, int32_t streamCount);
  virtual ~Kt2VertexDeclaration();
  Kt2VertexDeclaration(const Kt2VertexDeclaration&) = delete;
  Kt2VertexDeclaration& operator=(const Kt2VertexDeclaration&) = delete;

  // Adds an element, or overwrites the one with the same usage and usage index.
  // 0, or -1 when refused (the declaration is then unusable).
  int32_t AddElement(int32_t stream, int32_t usage, int32_t usageIndex, int32_t offset, int32_t format);
  // Stream n's data, stride and count (size = stride x count); an index out of range is refused.
  void SetStream(int32_t n, const void* data, uint32_t stride, uint32_t count);
  // Stream n steps once an instance of an instanced draw instead of once a vertex.
  void SetStreamPerInstance(int32_t n);
  // The stream mask (bits are only added) and the hash; 1, or 0 when the declaration is unusable.
  int32_t Finish();

  bool IsUsable() const { return block_ != nullptr && !refused_; }
  const Kt2VertexElement* GetElements() const { return elements_; }
  int32_t GetElementCount() const { return element_count_; }
  int32_t GetElementCapacity() const { return element_capacity_; }
  const Kt2VertexStream* GetStreams() const { return streams_; }
  int32_t GetStreamCount() const { return stream_count_; }
  uint32_t GetStreamMask() const { return stream_mask_; }
  uint32_t GetInstanceMask() const { return instance_mask_; }  // bit n: stream n per instance
  uint32_t GetHash() const { return hash_; }
  // Per-stream device buffers (null entries: the data is uploaded at draw time).
  KtD3DDeviceChild** GetStreamBuffers() const { return buffers_; }

  // Usage conversions (arguments outside the tables give 0) and the semantic name of a declaration usage ("" outside).
  static int32_t ShaderUsageToDeclarationUsage(int32_t shaderUsage);
  static int32_t ModelUsageToDeclarationUsage(int32_t modelUsage);
  static int32_t DeclarationUsageToShaderUsage(int32_t declarationUsage);
  static const char* GetUsageName(int32_t declarationUsage);

 private:
  void _Refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));

  uint8_t* block_ = nullptr;  // elements, streams, buffer pointers
  Kt2VertexElement* elements_ = nullptr;
  Kt2VertexStream* streams_ = nullptr;
  uint8_t stream_count_ = 0;
  uint8_t element_count_ = 0;
  uint8_t element_capacity_ = 0;
  uint8_t stream_mask_ = 0;
  uint8_t instance_mask_ = 0;
  uint32_t hash_ = 0;
  KtD3DDeviceChild** buffers_ = nullptr;
  bool refused_ = false;
};
