#include "model/kt2_model_mesh.h"

#include "model/kt2_model.h"
#include "model/kt2_model_items.h"
#include "model/kt2_model_scene.h"
#include "resource/model_data.h"
#include "resource/vertex_buffer.h"

void Kt2ModelMesh::SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem*) {
  vertex_buffer_ = nullptr;
  material_ = nullptr;
  double_sided_ = false;
  if (resource == nullptr || resource->GetTypeId() != kKt2TypeMesh) return;
  const auto* data = static_cast<const Kt2ModelMeshData*>(resource);
  double_sided_ = data->IsDoubleSided();
  Kt2Model* model = GetModel();
  if (model == nullptr) return;
  // Bound by name: the buffer's and material's blocks may come later in the file, or from a later file.
  vertex_buffer_ = model->FindOrCreateVertexBuffer(data->GetVertexBufferName(), 0);
  material_ = model->FindOrCreateMaterial(data->GetMaterialName(), 0);
  group_ = model->GetModelScene()->RegisterMaskGroup(data->GetMaskGroupName());
}

void Kt2ModelMesh::Finish(int32_t) {
  skinned_ = false;
  const Kt2ResourceItem* resource = vertex_buffer_ != nullptr ? vertex_buffer_->GetResource() : nullptr;
  if (resource == nullptr || resource->GetTypeId() != kKt2TypeVertexBuffer) return;
  const auto* buffer = static_cast<const Kt2VertexBuffer*>(resource);
  // Blend weights (usage 7) or blend indices (usage 8) make a skinned mesh.
  for (int32_t i = 0; i < buffer->GetElementCount(); ++i) {
    const uint32_t usage = buffer->GetElements()[i].usage;
    if (usage == 7 || usage == 8) skinned_ = true;
  }
}

bool Kt2ModelMesh::GetWorldBox(KtObb* out) const {
  const Kt2ResourceItem* resource = vertex_buffer_ != nullptr ? vertex_buffer_->GetResource() : nullptr;
  if (resource == nullptr || resource->GetTypeId() != kKt2TypeVertexBuffer) return false;
  const Kt2BoundingBox& box = static_cast<const Kt2VertexBuffer*>(resource)->GetBoundingBox();
  // The local box's axes and centre moved by the world matrix; half extents kept.
  const KtMatrix& m = world_;
  for (int32_t i = 0; i < 3; ++i) {
    const float* a = box.axes[i];
    out->axes[i] = KtVector{a[0] * m.m[0][0] + a[1] * m.m[1][0] + a[2] * m.m[2][0],
                            a[0] * m.m[0][1] + a[1] * m.m[1][1] + a[2] * m.m[2][1],
                            a[0] * m.m[0][2] + a[1] * m.m[1][2] + a[2] * m.m[2][2], 0.0f};
  }
  const float* c = box.centre;
  out->center = KtVector{c[0] * m.m[0][0] + c[1] * m.m[1][0] + c[2] * m.m[2][0] + m.m[3][0],
                         c[0] * m.m[0][1] + c[1] * m.m[1][1] + c[2] * m.m[2][1] + m.m[3][1],
                         c[0] * m.m[0][2] + c[1] * m.m[1][2] + c[2] * m.m[2][2] + m.m[3][2], 1.0f};
  out->half_extents = KtVector{box.half_extents[0], box.half_extents[1], box.half_extents[2], 0.0f};
  return true;
}

Kt2IModelMeshDrawer& Kt2GetNullMeshDrawer() {
  static Kt2IModelMeshDrawer drawer;
  return drawer;
}
