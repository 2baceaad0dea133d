#include "model/kt2_model_mesh_draw.h"

#include "graphics/env.h"
#include "graphics/vertex_declaration.h"
#include "kernel/dynamic_packet.h"
#include "model/kt2_model_items.h"
#include "model/kt2_model_material.h"
#include "model/kt2_model_mesh.h"
#include "resource/vertex_buffer.h"

Kt2ModelMeshDraw::Kt2ModelMeshDraw() = default;
Kt2ModelMeshDraw::~Kt2ModelMeshDraw() = default;

const Kt2VertexDeclaration* Kt2ModelMeshDraw::_Declaration(const Kt2VertexBuffer* buffer) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = declarations_.find(buffer);
  if (found != declarations_.end()) return found->second.get();
  // A buffer whose layout cannot be made keeps its null entry and is not asked again.
  return declarations_.emplace(buffer, buffer->CreateVertexDeclaration()).first->second.get();
}

void Kt2ModelMeshDraw::DrawMesh(KtEnv* env, Kt2ModelMesh* mesh, const Kt2ModelSceneTree&,
                                const Kt2ModelSceneTreeNode&, const Kt2ModelDrawMatrices&,
                                const Kt2ModelSceneTreeDrawRecord& record) {
  if (env == nullptr || mesh == nullptr || env->current_state() == nullptr) return;
  const Kt2ModelVertexBuffer* item = mesh->GetVertexBuffer();
  const Kt2ResourceItem* block = item != nullptr ? item->GetResource() : nullptr;
  Kt2ModelMaterial* material = mesh->GetMaterial();
  if (block == nullptr || block->GetTypeId() != kKt2TypeVertexBuffer || material == nullptr) return;
  const auto* buffer = static_cast<const Kt2VertexBuffer*>(block);
  const Kt2VertexDeclaration* declaration = _Declaration(buffer);
  if (declaration == nullptr || buffer->GetStreamCount() <= 0) return;
  KtDynamicPacket* packet = env->packet();
  if (packet == nullptr) return;

  env->PushState();
  if (material->Apply(env, record.mask_set, record.user_data, record.user_data_size) == 0) {
    env->PopState();
    return;
  }
  env->SetVertexDeclaration(declaration);
  env->SetCullMode(mesh->IsDoubleSided() ? 0 : int32_t(record.cull_face));
  KtRenderState* state = env->current_state();
  KtVertexStream** streams = state->GetWritableStreams();
  KtDrawRecord** draws = state->GetWritableDraws();
  bool ok = streams != nullptr && draws != nullptr;
  const int32_t stream_count = buffer->GetStreamCount() < 8 ? buffer->GetStreamCount() : 8;
  for (int32_t i = 0; ok && i < stream_count; ++i) {
    auto* stream = static_cast<KtVertexStream*>(packet->Alloc(sizeof(KtVertexStream)));
    if (stream == nullptr) ok = false;
    else {
      *stream = KtVertexStream{buffer, buffer->GetVertexCount(), 0, 1, uint8_t(i)};
      streams[i] = stream;
    }
  }
  auto* draw = ok ? static_cast<KtDrawRecord*>(packet->Alloc(sizeof(KtDrawRecord))) : nullptr;
  if (draw != nullptr) {
    const uint8_t primitive = uint8_t(buffer->GetPrimitiveType());
    if (buffer->GetIndexRecordCount() > 0 && buffer->GetIndexRecords()[0].count[0] != 0) {
      const Kt2VertexBufferIndexRecord& indices = buffer->GetIndexRecords()[0];
      const uint8_t format = indices.size[0] >= indices.count[0] * 4 ? 1 : 0;
      *draw = KtDrawRecord{buffer, 0, indices.count[0], primitive, format, 1, 0, {}};
    } else {
      *draw = KtDrawRecord{nullptr, 0, buffer->GetVertexCount(), primitive, 0xFF, 0, 0xFF, {}};
    }
    draws[0] = draw;
    if (env->AddDrawCommand(nullptr, record.depth_value, 0) != nullptr) {
      draw_count_.fetch_add(1, std::memory_order_relaxed);
    }
  }
  env->PopState();
}
