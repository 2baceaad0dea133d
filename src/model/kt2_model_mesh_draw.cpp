#include "model/kt2_model_mesh_draw.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "graphics/draw_execution.h"
#include "graphics/env.h"
#include "graphics/vertex_declaration.h"
#include "graphics/vertex_format.h"
#include "kernel/dynamic_packet.h"
#include "kernel/log.h"
#include "model/kt2_model.h"
#include "model/kt2_model_items.h"
#include "model/kt2_model_material.h"
#include "model/kt2_model_mesh.h"
#include "model/kt2_model_mesh_skinning.h"
#include "model/model_vertex_declaration_manager.h"
#include "resource/model_data.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"
#include "resource/vertex_buffer.h"

namespace {

constexpr uint32_t kSkinnedUsages = 0x66;  // position, normal, tangent, binormal
constexpr size_t kRetiredKept = 64;

const KtMatrix kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// What a skinned mesh's draw command carries: its skinning and this frame's
// bone matrices, copied into the frame's memory when the draw was recorded.
struct SkinPayload {
  Kt2ModelMeshSkinning* skinning;
  const KtMatrix* bones;
  uint32_t bone_count;
  uint32_t pad[1];
};

// Video thread: the skinning pass writes the vertices, then the mesh draws
// them. A mesh drawn again in the playback with the same pose (the shadow
// cascades) draws what the first pass skinned.
int32_t SkinAndDrawCallback(const KtDrawCommand*, const KtRenderPipeline* pipeline, void* payload) {
  KtDrawExecutor& executor = KtDrawGetExecutor();
  auto* skin = static_cast<SkinPayload*>(payload);
  if (skin != nullptr && skin->skinning != nullptr && executor.context() != nullptr &&
      skin->skinning->RunSkinningCommandOnce(executor.context(), skin->bones, executor.playback_serial())) {
    // The compute pass bound state of its own: the draw sets its pipeline whole.
    executor.ForgetLastPipeline();
  }
  executor.Apply(pipeline);
  executor.Draw(pipeline);
  return 1;
}

const char* MeshName(const Kt2ModelMesh* mesh) {
  const Kt2ResourceItem* block = mesh->GetResource();
  return block != nullptr && block->GetName() != nullptr ? block->GetName() : "(unattached)";
}

}  // namespace

struct Kt2ModelMeshDraw::Declaration {
  const void* vs = nullptr;
  const void* ps = nullptr;
  MvDecl* shared = nullptr;                     // the manager's
  std::unique_ptr<Kt2VertexDeclaration> own;    // the buffer's whole layout, without a manager
  // The vertex streams a draw binds, made with the declaration: the skinned
  // positions first (with the manager's layout), then the layout's streams.
  // Their buffers are the block the mesh data was made for and the data's own
  // skinned buffer, whose vertex counts stay as they are while the data lives.
  // Above kKtStreamSlots the mesh is not drawn.
  int32_t draw_stream_count = 0;
  KtVertexStream draw_streams[kKtStreamSlots] = {};
  Kt2ModelStreamSource streams[Kt2ModelVertexDeclarationManager::kMaxStreamSources] = {};
  int32_t stream_count = 0;
  const Kt2VertexDeclaration* Get() const { return shared != nullptr ? shared : own.get(); }
};

struct Kt2ModelMeshDraw::MeshData {
  const Kt2Model* model = nullptr;
  const Kt2VertexBuffer* buffer = nullptr;  // the block the data was made for
  // The first declarations and their shaders, beside the fields every draw
  // reads: the search finds a mesh's few declarations without reading the
  // list's own block or the declarations it passes.
  struct Near {
    const void* vs;
    const void* ps;
    const Declaration* declaration;
  };
  static constexpr size_t kNear = 3;
  Near near[kNear] = {};
  bool skinning_tried = false;
  uint32_t influences = 0;
  std::unique_ptr<Kt2VertexBuffer> skinned;  // the skinned elements' layout and device buffer
  std::unique_ptr<Kt2ModelMeshSkinning> skinning;
  std::vector<KtMatrix> bones;
  std::vector<std::unique_ptr<Declaration>> declarations;
};

Kt2ModelMeshDraw::Kt2ModelMeshDraw() = default;

Kt2ModelMeshDraw::~Kt2ModelMeshDraw() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [mesh, data] : meshes_) _Drop(*data);
  meshes_.clear();
}

uint32_t Kt2ModelMeshDraw::PickIndexLevel(const Kt2VertexBuffer& buffer, uint32_t level) {
  const int32_t count = buffer.GetIndexRecordCount();
  if (count <= 0) return 0;
  return level < uint32_t(count) ? level : uint32_t(count - 1);
}

uint32_t Kt2ModelMeshDraw::InfluenceCount(const Kt2VertexBuffer& buffer) {
  for (int32_t i = 0; i < buffer.GetElementCount(); ++i) {
    const Kt2VertexBufferElement& e = buffer.GetElements()[i];
    if (e.usage != kKt2VertexUsageBlendweight) continue;
    const int32_t components = KtVertexFormatComponents(e.format);
    return components < 1 ? 1u : (components > 4 ? 4u : uint32_t(components));
  }
  return 0;
}

void Kt2ModelMeshDraw::_Drop(MeshData& data) {
  Kt2ModelVertexDeclarationManager* manager = Kt2ModelVertexDeclarationManager::GetInstance();
  for (auto& declaration : data.declarations) {
    if (declaration->shared != nullptr && manager != nullptr) manager->Release(declaration->shared);
  }
  data.declarations.clear();
  for (MeshData::Near& near : data.near) near = {};
  if (retired_.size() >= kRetiredKept) retired_.erase(retired_.begin());
  if (retired_buffers_.size() >= kRetiredKept) retired_buffers_.erase(retired_buffers_.begin());
  if (data.skinning != nullptr) retired_.push_back(std::move(data.skinning));
  if (data.skinned != nullptr) retired_buffers_.push_back(std::move(data.skinned));
  data.skinning_tried = false;
  data.influences = 0;
}

void Kt2ModelMeshDraw::ForgetModel(const Kt2Model& model) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second->model == &model) {
      _Drop(*it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

Kt2ModelMeshDraw::MeshData& Kt2ModelMeshDraw::_Slot(const Kt2ModelMesh* mesh) {
  // Sorted by mesh: every draw finds its mesh in one array the frame keeps
  // warm, and its data, which stays where it was made, in one read more.
  // The mesh remembers where it was found; checked here, as another drawer
  // or an entry added or removed since may have moved it.
  const size_t hint = mesh->GetDrawerHint();
  if (hint < meshes_.size() && meshes_[hint].first == mesh) return *meshes_[hint].second;
  auto it = std::lower_bound(meshes_.begin(), meshes_.end(), mesh,
                             [](const auto& entry, const Kt2ModelMesh* key) { return entry.first < key; });
  if (it == meshes_.end() || it->first != mesh) {
    it = meshes_.emplace(it, mesh, std::make_unique<MeshData>());
    it->second->model = mesh->GetModel();
  }
  mesh->SetDrawerHint(size_t(it - meshes_.begin()));
  return *it->second;
}

void Kt2ModelMeshDraw::SetBoneMatrices(const Kt2ModelMesh* mesh, const KtMatrix* matrices, uint32_t count) {
  if (mesh == nullptr || matrices == nullptr) return;
  std::lock_guard<std::mutex> lock(mutex_);
  MeshData& slot = _Slot(mesh);
  if (slot.bones.size() < count) slot.bones.resize(count, kIdentity);
  std::memcpy(slot.bones.data(), matrices, sizeof(KtMatrix) * count);
}

Kt2ModelMeshDraw::MeshData* Kt2ModelMeshDraw::_Data(Kt2ModelMesh* mesh, const Kt2VertexBuffer* buffer) {
  MeshData& slot = _Slot(mesh);
  // Another block under the mesh (a file added or removed): made again.
  if (slot.buffer != buffer) {
    _Drop(slot);
    slot.buffer = buffer;
  }
  if (!slot.skinning_tried) _MakeSkinning(slot, mesh, buffer);
  return &slot;
}

void Kt2ModelMeshDraw::_MakeSkinning(MeshData& data, Kt2ModelMesh* mesh, const Kt2VertexBuffer* buffer) {
  data.skinning_tried = true;
  const uint32_t influences = InfluenceCount(*buffer);
  if (!mesh->IsSkinned() || influences == 0) return;
  const char* name = MeshName(mesh);
  // Compute skinning reads the first stream as four-float elements (the ones
  // it moves) and the second as four weights and four bone indices.
  const int32_t streams = buffer->GetStreamCount();
  const uint32_t count = buffer->GetVertexCount();
  bool fits = streams >= 2 && buffer->GetStreams()[1].stride == 32 && buffer->GetVertexData() != nullptr;
  uint32_t elements = 0;
  for (int32_t i = 0; fits && i < buffer->GetElementCount(); ++i) {
    const Kt2VertexBufferElement& e = buffer->GetElements()[i];
    const bool moved = e.usage >= 0 && e.usage < 32 && ((kSkinnedUsages >> e.usage) & 1) != 0;
    if (moved) fits = e.stream == 0 && KtVertexFormatSize(e.format) == 16 && e.offset == elements * 16;
    if (e.stream == 0 && !moved) fits = false;
    if (moved) ++elements;
  }
  fits = fits && elements >= 1 && elements <= 7 && buffer->GetStreams()[0].stride == elements * 16;
  if (fits) {
    const uint64_t end1 = uint64_t(buffer->GetStreams()[1].offset) + uint64_t(count) * 32;
    const uint64_t end0 = uint64_t(buffer->GetStreams()[0].offset) + uint64_t(count) * elements * 16;
    fits = end0 <= buffer->GetVertexDataSize() && end1 <= buffer->GetVertexDataSize();
  }
  if (!fits) {
    KtLog(KtLogLevel::kWarning, "model: skinned mesh \"%s\" has no compute-skinning layout; drawn unskinned", name);
    return;
  }
  const Kt2Model* model = mesh->GetModel();
  auto skinned = std::make_unique<Kt2VertexBuffer>();
  const int32_t heap = model != nullptr ? int32_t(model->GetDrawWord(0)) : 2;
  const int32_t flags = model != nullptr ? int32_t(model->GetDrawWord(1)) : 1;
  if (skinned->BuildFrom(*buffer, kSkinnedUsages, 2, heap, flags) == 0 || skinned->GetStreamBuffer(0) == nullptr) {
    KtLog(KtLogLevel::kWarning, "model: skinned mesh \"%s\" got no skinned vertex buffer; drawn unskinned", name);
    return;
  }
  auto skinning = std::make_unique<Kt2ModelMeshSkinning>();
  Kt2ModelMeshSkinning::Source source{};
  source.name = name;
  source.vertex_count = count;
  source.elements = elements;
  source.influences = influences;
  source.bone_count = buffer->GetNameCount() > 0 ? uint32_t(buffer->GetNameCount()) : 1u;
  source.vertices = buffer->GetVertexData() + buffer->GetStreams()[0].offset;
  source.influence_data = buffer->GetVertexData() + buffer->GetStreams()[1].offset;
  source.output = skinned->GetStreamBuffer(0);
  if (!skinning->Create(source)) return;  // logged
  data.influences = influences;
  data.skinned = std::move(skinned);
  data.skinning = std::move(skinning);
  if (data.bones.size() < source.bone_count) data.bones.resize(source.bone_count, kIdentity);
}

const Kt2ModelMeshDraw::Declaration* Kt2ModelMeshDraw::_Declaration(MeshData& data, Kt2ModelMesh* mesh,
                                                                    const Kt2VertexBuffer* buffer, const void* vs,
                                                                    const void* ps) {
  const size_t count = data.declarations.size();
  for (size_t i = 0; i < count; ++i) {
    const Declaration* d = nullptr;
    if (i < MeshData::kNear) {
      if (data.near[i].vs == vs && data.near[i].ps == ps) d = data.near[i].declaration;
    } else if (data.declarations[i]->vs == vs && data.declarations[i]->ps == ps) {
      d = data.declarations[i].get();
    }
    if (d != nullptr) return d->Get() != nullptr ? d : nullptr;
  }
  auto made = std::make_unique<Declaration>();
  made->vs = vs;
  made->ps = ps;
  Kt2ModelVertexDeclarationManager* manager = Kt2ModelVertexDeclarationManager::GetInstance();
  const auto* vs_block = static_cast<const Kt2ResourceItem*>(vs);
  if (manager != nullptr && vs_block != nullptr && vs_block->GetTypeId() == kKt2TypeVertexShader) {
    // The layout the shader reads: its inputs matched to the buffer's elements
    // (the skinned ones from the skinning output), texture sets by the mesh's pairs.
    std::vector<Kt2ModelUvSet> uv_sets;
    const Kt2ResourceItem* block = mesh->GetResource();
    if (block != nullptr && block->GetTypeId() == kKt2TypeMesh) {
      const auto* mesh_block = static_cast<const Kt2ModelMeshData*>(block);
      for (uint32_t i = 0; i < mesh_block->GetTexturePairCount(); ++i) {
        uv_sets.push_back({mesh_block->GetTexturePairs()[i].first, mesh_block->GetTexturePairs()[i].second});
      }
    }
    const auto* ps_block = static_cast<const Kt2ResourceItem*>(ps);
    made->shared = manager->GetDeclaration(
        buffer, data.skinning != nullptr ? data.influences : 0, static_cast<const Kt2VertexShader*>(vs_block),
        ps_block != nullptr && ps_block->GetTypeId() == kKt2TypePixelShader ? static_cast<const Kt2PixelShader*>(ps_block)
                                                                            : nullptr,
        uv_sets.data(), int32_t(uv_sets.size()), data.skinning != nullptr ? data.skinned.get() : nullptr,
        made->streams, &made->stream_count);
  } else {
    // No manager (a tool without the model module): the buffer's own layout, every stream.
    made->own.reset(buffer->CreateVertexDeclaration());
    made->stream_count = buffer->GetStreamCount() < Kt2ModelVertexDeclarationManager::kMaxStreamSources
                             ? buffer->GetStreamCount()
                             : Kt2ModelVertexDeclarationManager::kMaxStreamSources;
    for (int32_t i = 0; i < made->stream_count; ++i) made->streams[i] = {buffer, i};
  }
  if (made->Get() == nullptr) {
    KtLog(KtLogLevel::kWarning, "model: mesh \"%s\" has no vertex layout for its shader; not drawn", MeshName(mesh));
  }
  auto add_stream = [&](const Kt2VertexBuffer* from, int32_t index) {
    if (made->draw_stream_count < kKtStreamSlots)
      made->draw_streams[made->draw_stream_count] = KtVertexStream{from, from->GetVertexCount(), 0, 1, uint8_t(index)};
    ++made->draw_stream_count;
  };
  if (data.skinned != nullptr && made->shared != nullptr) add_stream(data.skinned.get(), 0);
  for (int32_t i = 0; i < made->stream_count; ++i) add_stream(made->streams[i].buffer, made->streams[i].stream);
  if (count < MeshData::kNear) data.near[count] = {vs, ps, made.get()};
  data.declarations.push_back(std::move(made));
  const Declaration* d = data.declarations.back().get();
  return d->Get() != nullptr ? d : nullptr;
}

Kt2ModelMaterial* Kt2ModelMeshDraw::PickMaterial(Kt2ModelMesh* mesh, const Kt2ModelSceneTreeDrawRecord& record) {
  // Slot 0 holds the mesh's own material; the other slots are the game's
  // components' to fill, and a slot past the table has nothing to draw.
  if (record.draw_slot != 0 || record.draw_slot >= mesh->GetSlotCount()) return nullptr;
  return mesh->GetMaterial();
}

void Kt2ModelMeshDraw::DrawMesh(KtEnv* env, Kt2ModelMesh* mesh, const Kt2ModelSceneTree&,
                                const Kt2ModelSceneTreeNode& node, const Kt2ModelDrawMatrices& matrices,
                                const Kt2ModelSceneTreeDrawRecord& record) {
  if (env == nullptr || mesh == nullptr || env->current_state() == nullptr) return;
  const int32_t mask_set = record.mask_set == 0 ? 0 : 1;
  const Kt2ModelVertexBuffer* item = mesh->GetVertexBuffer();
  const Kt2ResourceItem* block = item != nullptr ? item->GetResource() : nullptr;
  Kt2ModelMaterial* material = PickMaterial(mesh, record);
  if (block == nullptr || block->GetTypeId() != kKt2TypeVertexBuffer || material == nullptr) return;
  const auto* buffer = static_cast<const Kt2VertexBuffer*>(block);
  const Kt2ResourceItem* vs = nullptr;
  const Kt2ResourceItem* ps = nullptr;
  material->GetShaderBlocks(mask_set, &vs, &ps);
  PickShaders(&vs, &ps);
  if (vs == nullptr || buffer->GetStreamCount() <= 0) return;
  KtDynamicPacket* packet = env->packet();
  if (packet == nullptr) return;

  Kt2ModelMeshSkinning* skinning = nullptr;
  const Declaration* declaration = nullptr;
  // The pose is copied out under the lock, straight into the frame's memory
  // the command's playback reads it from.
  KtMatrix* bones = nullptr;
  uint32_t bone_count = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    MeshData* data = _Data(mesh, buffer);
    declaration = _Declaration(*data, mesh, buffer, vs, ps);
    if (declaration != nullptr && data->skinning != nullptr) {
      bone_count = data->skinning->GetBoneCount();
      bones = static_cast<KtMatrix*>(packet->Alloc(uint64_t{bone_count} * sizeof(KtMatrix)));
      // Out of frame memory: the draw is refused, as its command would have been.
      if (bones == nullptr) return;
      std::memcpy(bones, data->bones.data(), size_t{bone_count} * sizeof(KtMatrix));
      skinning = data->skinning.get();
    }
  }
  if (declaration == nullptr) return;

  env->PushState();
  if (material->Apply(env, mask_set, record.user_data, record.user_data_size) == 0) {
    env->PopState();
    return;
  }
  env->SetVertexDeclaration(declaration->Get());
  // Cull mode from the model's face mode; a double-sided mesh culls nothing
  // under modes 0 and 1.
  int32_t cull = 0;
  switch (record.cull_face) {
    case 0: cull = mesh->IsDoubleSided() ? 0 : 2; break;
    case 1: cull = mesh->IsDoubleSided() ? 0 : 1; break;
    case 2: cull = 1; break;
    case 3: cull = 2; break;
    default: cull = 0; break;
  }
  env->SetCullMode(cull);
  if (!PrepareDraw(env, mesh, material, node, matrices, record)) {
    env->PopState();
    return;
  }
  KtRenderState* state = env->current_state();
  KtVertexStream** streams = state->GetWritableStreams();
  KtDrawRecord** draws = state->GetWritableDraws();
  bool ok = streams != nullptr && draws != nullptr && declaration->draw_stream_count <= kKtStreamSlots;
  int32_t next = 0;
  // The skinned positions, normals, tangents and binormals come first.
  for (int32_t i = 0; ok && i < declaration->draw_stream_count; ++i) {
    auto* stream = static_cast<KtVertexStream*>(packet->Alloc(sizeof(KtVertexStream)));
    if (stream == nullptr) {
      ok = false;
      break;
    }
    *stream = declaration->draw_streams[i];
    streams[next++] = stream;
  }
  for (int32_t i = next; ok && i < kKtStreamSlots; ++i) streams[i] = nullptr;
  auto* draw = ok ? static_cast<KtDrawRecord*>(packet->Alloc(sizeof(KtDrawRecord))) : nullptr;
  if (draw != nullptr) {
    const uint8_t primitive = uint8_t(buffer->GetPrimitiveType());
    const uint32_t level = PickIndexLevel(*buffer, record.index_level);
    if (buffer->GetIndexRecordCount() > 0 && buffer->GetIndexRecords()[level].count[0] != 0) {
      const Kt2VertexBufferIndexRecord& indices = buffer->GetIndexRecords()[level];
      const uint8_t format = (buffer->GetFlags() & Kt2VertexBuffer::kFlagIndex32) != 0 ||
                                     indices.size[0] >= indices.count[0] * 4
                                 ? 1
                                 : 0;
      *draw = KtDrawRecord{buffer, 0, indices.count[0], primitive, format, 1, uint8_t(level), {}};
    } else {
      *draw = KtDrawRecord{nullptr, 0, buffer->GetVertexCount(), primitive, 0xFF, 0, 0xFF, {}};
    }
    draws[0] = draw;
    // Sort key: the scene's word alone, or the box centre's projected depth with it as a bias.
    float key = record.depth_value;
    if ((record.flags & Kt2ModelSceneTreeDrawRecord::kSortKeyFromScene) == 0) {
      const float* c = buffer->GetBoundingBox().centre;
      const KtMatrix& m = matrices.world_view_projection;
      const float z = c[0] * m.m[0][2] + c[1] * m.m[1][2] + c[2] * m.m[2][2] + m.m[3][2];
      const float w = c[0] * m.m[0][3] + c[1] * m.m[1][3] + c[2] * m.m[2][3] + m.m[3][3];
      key += z / (w + 1.0f / 8388608.0f);
    }
    if (skinning != nullptr) env->SetDrawCallback(&SkinAndDrawCallback);
    KtDrawCommand* command = env->AddDrawCommand(nullptr, key, skinning != nullptr ? uint32_t(sizeof(SkinPayload)) : 0);
    if (command != nullptr) {
      if (skinning != nullptr) {
        auto* payload = static_cast<SkinPayload*>(command->payload());
        payload->skinning = skinning;
        payload->bones = bones;
        payload->bone_count = bone_count;
        skinned_count_.fetch_add(1, std::memory_order_relaxed);
      }
      draw_count_.fetch_add(1, std::memory_order_relaxed);
    }
  }
  env->PopState();
}
