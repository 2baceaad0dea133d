#include "collision/world/narrow_phase/narrow_phase_reports.h"

int32_t ReportForwarder::OnEntry(const KtTreeQueryShape&, KtCollisionTreeNode* cell, int32_t entry_index,
                                 int32_t position) {
  if (shape_callback == nullptr) return 0;
  ++reported;
  return shape_callback->OnEntry(shape, cell, entry_index, position);
}

int32_t ReportForwarder::OnElement(const KtStripMesh& mesh, int32_t position_a, const KtTransform* placement,
                                   KtCollisionTreeNode* cell, int32_t entry_index, int32_t position_b) {
  return ForwardMeshPairSwapped(*this, mesh, position_a, placement, cell, entry_index, position_b);
}

int32_t ForwardMeshPairSwapped(ReportForwarder& forwarder, const KtStripMesh&, int32_t position_a,
                               const KtTransform*, KtCollisionTreeNode* cell, int32_t entry_index,
                               int32_t position_b) {
  if (forwarder.mesh_callback == nullptr || forwarder.mesh_a == nullptr) return 0;
  ++forwarder.reported;
  return forwarder.mesh_callback->OnElement(*forwarder.mesh_a, position_b, forwarder.second, cell, entry_index,
                                            position_a);
}
