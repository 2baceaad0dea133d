#pragma once
// Kt2ModelVertexDeclarationManager: the vertex declarations of model meshes,
// matched from a vertex buffer's elements to a vertex shader's inputs (and,
// for skinned meshes, partly to the buffer the skinning writes), shared by
// every mesh of every model through a cache keyed by a hash of the element
// list and strides. Also the input declaration of stream-output skinning and
// its built-in shaders. One manager per process, from the "Model2" module's
// hard init; the draw jobs of several workers ask at once, so the cache is
// taken under its lock.
#include <cstdint>
#include <mutex>
#include <vector>

#include "graphics/vertex_declaration.h"
#include "kernel/btree.h"

class Kt2VertexBuffer;
class Kt2VertexShader;
class Kt2PixelShader;
class KtD3DResourceGeometryShader;

// A shared declaration: counted references and the key it is cached under.
class MvDecl : public Kt2VertexDeclaration {
 public:
  MvDecl(int32_t elementCapacity, int32_t streamCount) : Kt2VertexDeclaration(elementCapacity, streamCount) {}
  int32_t refs = 0;
  uint32_t key = 0;
  bool cached = false;
  std::vector<uint8_t> records;  // the element list and strides the key was made from
};

// A mesh's pair {texture slot name, UV set name}: which texture coordinates a sampler reads.
struct Kt2ModelUvSet {
  const char* slot_name;
  const char* uv_set_name;
};

// A vertex stream the draw binds: a stream of a vertex buffer.
struct Kt2ModelStreamSource {
  const Kt2VertexBuffer* buffer;
  int32_t stream;
};

class Kt2ModelVertexDeclarationManager {
 public:
  static constexpr int32_t kMaxStreamSources = 8;

  virtual ~Kt2ModelVertexDeclarationManager();

  // The "Model2" module's hard hooks: make and delete the process's manager.
  static void Create();
  static void Destroy();
  static Kt2ModelVertexDeclarationManager* GetInstance() { return instance_; }

  // The declaration feeding `vs` (and the samplers of `ps`, which may be null)
  // from `buffer`; with `influences` non-zero and a `skinned` buffer, the
  // positions, normals, tangents and binormals come from `skinned` (stream
  // slot 0). `streams` (up to kMaxStreamSources) gets the mesh streams used,
  // in slot order, `*streamCount` their number. One more reference; null when
  // nothing matches or the declaration cannot be made.
  MvDecl* GetDeclaration(const Kt2VertexBuffer* buffer, uint32_t influences, const Kt2VertexShader* vs,
                         const Kt2PixelShader* ps, const Kt2ModelUvSet* uvSets, int32_t uvSetCount,
                         const Kt2VertexBuffer* skinned, Kt2ModelStreamSource* streams, int32_t* streamCount);
  // The input declaration of stream-output skinning for `buffer` (skinned by
  // `influences` bones), with the built-in skinning vertex shader and
  // stream-output geometry shader of its layout (null when it has none).
  MvDecl* GetSkinningDeclaration(const Kt2VertexBuffer* buffer, uint32_t influences, Kt2VertexShader** vertexShader,
                                 KtD3DResourceGeometryShader** geometryShader, Kt2ModelStreamSource* streams,
                                 int32_t* streamCount);
  // One reference less; the last one takes it out of the cache and hands it
  // to the video resource manager (destroyed once no frame in flight reads it).
  void Release(MvDecl* declaration);

  uint32_t GetCachedCount() const;

  // Shader semantic code -> the vertex-buffer usage searched and the declaration usage written.
  static int32_t SearchedUsage(int32_t semanticCode);
  static int32_t DeclaredUsage(int32_t semanticCode);
  // A pixel shader's sampler's texture-coordinate set: the number after
  // "TEXCOORD" in its binding name ("KTHINT_COLORMAP0_TEXCOORD1" -> 1), else 0.
  static int32_t SamplerTexcoordIndex(const char* binding);

 private:
  Kt2ModelVertexDeclarationManager();
  // Finds or makes the declaration of `records` (20 bytes each: stream slot,
  // usage, usage index, offset, format) over `strides`.
  MvDecl* _Share(const std::vector<uint32_t>& records, const std::vector<uint32_t>& strides, uint32_t vertexCount);

  static inline Kt2ModelVertexDeclarationManager* instance_ = nullptr;
  KtBTreeBase cache_;
  mutable std::mutex cache_lock_;  // the cache and the shared declarations' counts
};
