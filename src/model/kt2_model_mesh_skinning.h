#pragma once
// Kt2ModelMeshSkinning: the GPU side of one skinned mesh's compute skinning.
// Its vertices (the first vertex stream: `elements` four-float elements each,
// the position first) are moved every frame by up to four weighted bone
// matrices (the second stream: four float weights and four uint bone indices,
// 32 bytes a vertex) into a vertex buffer of its own, which the draw then reads
// in place of the mesh's positions, normals, tangents and binormals. The
// buffers and views are device-object wrappers (made again after a lost
// device); the compute shader is the built-in one for (influences, elements).
#include <cstdint>
#include <vector>

#include "kernel/engine_math.h"
#include "platform/gpu/gpu_descs.h"

class KtD3DResourceBuffer;
class KtD3DResourceShaderResourceView;
class KtD3DResourceUnorderedAccessView;
class KtD3DResourceComputeShader;

class Kt2ModelMeshSkinning {
 public:
  struct Source {
    const char* name;          // the mesh's, for the device objects
    uint32_t vertex_count;
    uint32_t elements;         // 1-7 four-float elements per vertex
    uint32_t influences;       // 1-4
    uint32_t bone_count;       // 1 to kMaxBones
    const void* vertices;      // vertex_count x elements x 16 bytes
    const void* influence_data;  // vertex_count x 32 bytes
    // The vertex buffer to write (a raw, unordered-access vertex buffer of
    // vertex_count x elements x 16 bytes, such as the skinned buffer a vertex
    // buffer builds of its skinned elements); null: one of its own.
    KtD3DResourceBuffer* output = nullptr;
  };

  // The bone matrices are a constant buffer: at most 64 KB of them.
  static constexpr uint32_t kMaxBones = 1024;
  // The bone buffer as the skinning shaders declare it; Create refuses a
  // device whose constant buffers hold less.
  static constexpr uint32_t kBoneBufferBytes = kMaxBones * 64;

  Kt2ModelMeshSkinning() = default;
  ~Kt2ModelMeshSkinning();
  Kt2ModelMeshSkinning(const Kt2ModelMeshSkinning&) = delete;
  Kt2ModelMeshSkinning& operator=(const Kt2ModelMeshSkinning&) = delete;

  // Makes the buffers, views and shader; false (and nothing kept) for counts
  // outside their ranges, missing data or objects the device could not make.
  bool Create(const Source& source);
  void Release();

  // The bone matrices the next RunSkinningCommand uploads (row-vector
  // matrices; entries past the bone count are ignored, missing ones stay as
  // they were, identity at the start).
  void SetBoneMatrices(const KtMatrix* matrices, uint32_t count);
  // Video thread: uploads the matrices and dispatches the compute shader in
  // groups of 64 vertices; the skinned buffer is written when it returns to
  // the GPU. Nothing without a context or before Create.
  void RunSkinningCommand(platform::GpuContext* context);
  // The same with the bone matrices given (bone count of them), as a draw
  // command carries them: nothing shared is read on the video thread.
  void RunSkinningCommand(platform::GpuContext* context, const KtMatrix* bones);
  // A draw command's skinning: RunSkinningCommand with `bones`, unless this
  // playback (`playback`, the draw executor's serial) already skinned into
  // `context` from matrices equal to these, which the skinned buffer then
  // still holds: the main pass and each shadow cascade draw the same pose, and
  // one dispatch serves them all. `bones` stays readable while the playback
  // lasts (a command's payload). True when the commands were recorded.
  bool RunSkinningCommandOnce(platform::GpuContext* context, const KtMatrix* bones, uint64_t playback);
  uint32_t GetBoneCount() const { return bone_count_; }

  // The skinned vertices (elements x 16 bytes a vertex), a vertex buffer.
  platform::GpuBuffer* GetSkinnedBuffer() const;
  uint32_t GetStride() const { return elements_ * 16; }
  uint32_t GetVertexCount() const { return vertex_count_; }
  bool IsCreated() const { return shader_ != nullptr; }

 private:
  uint32_t vertex_count_ = 0, elements_ = 0, bone_count_ = 0;
  std::vector<uint8_t> influence_data_, vertex_data_, skinned_start_;
  std::vector<KtMatrix> bones_;
  platform::GpuInitialData influence_initial_{}, vertex_initial_{}, skinned_initial_{}, info_initial_{};
  uint32_t info_[4] = {};
  KtD3DResourceBuffer* info_buffer_ = nullptr;
  KtD3DResourceBuffer* influence_buffer_ = nullptr;
  KtD3DResourceShaderResourceView* influence_view_ = nullptr;
  KtD3DResourceBuffer* bone_buffer_ = nullptr;
  KtD3DResourceBuffer* vertex_buffer_ = nullptr;
  KtD3DResourceShaderResourceView* vertex_view_ = nullptr;
  KtD3DResourceBuffer* skinned_buffer_ = nullptr;
  KtD3DResourceUnorderedAccessView* skinned_view_ = nullptr;
  KtD3DResourceComputeShader* shader_ = nullptr;
  // What the skinned buffer was last written from by RunSkinningCommandOnce;
  // null once anything else may have written it.
  const KtMatrix* skinned_from_ = nullptr;
  const platform::GpuContext* skinned_context_ = nullptr;
  uint64_t skinned_playback_ = 0;
};
