// Readers of the hierarchical model data blocks: scene trees, skeletons,
// collision meshes and volume trees. Their records are stored depth-first; the
// depths are checked here so that nothing built on them later steps outside a
// stack or links a node to a parent it does not have.
#include <cstring>

#include "resource/model_block_data.h"
#include "resource/model_data.h"
#include "kernel/byte_order.h"
#include "kernel/string_hash.h"

namespace {

// Depth-first order: the first record is a root and each record lies at most one
// level below the one before it.
bool IsNextDepthValid(int32_t depth, int32_t previous, bool first) {
  if (depth < 0) return false;
  return first ? depth == 0 : depth <= previous + 1;
}

// Collision meshes and volume trees store only a signed step per record (its depth
// minus the next one's). Walks the depths of `count` records of `stride` bytes whose
// step byte lies at `stepOffset`.
bool AreDepthStepsValid(const ModelBlockData& d, uint32_t table, uint32_t count, uint32_t stride, uint32_t stepOffset) {
  int32_t depth = 0;
  for (uint32_t i = 0; i + 1 < count; ++i) {
    const int32_t next = depth - int8_t(d.U8(table + uint64_t(i) * stride + stepOffset));
    if (!IsNextDepthValid(next, depth, false)) return false;
    depth = next;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Scene tree ("$TRE")

Kt2ModelSceneTreeData::Kt2ModelSceneTreeData() : Kt2ResourceItem(kKt2TypeSceneTree) {}

Kt2ModelSceneTreeData::~Kt2ModelSceneTreeData() { _Clear(); }

void Kt2ModelSceneTreeData::_Clear() {
  delete[] nodes_;
  delete[] links_;
  nodes_ = nullptr;
  links_ = nullptr;
  node_count_ = deepest_level_ = link_total_ = 0;
  mesh_link_count_ = light_link_count_ = static_node_count_ = static_shared_node_count_ = 0;
}

bool Kt2ModelSceneTreeData::ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) {
  _Clear();
  ModelBlockData d;
  if (!d.Begin(this, block, end, bases, 16)) return false;
  const uint32_t table = d.U16(4);
  const uint32_t count = d.U16(6);
  const uint32_t deepest = d.U16(8);
  const uint32_t link_total = d.U16(10);
  const uint32_t matrices = d.U32(12);
  if (!d.Fits(table, count, 16)) return false;

  // The links of all nodes share one array, so their sum must be the stored total.
  uint32_t link_sum = 0;
  for (uint32_t i = 0; i < count; ++i) link_sum += d.U8(table + i * 16 + 8);
  if (link_sum != link_total) return false;

  SceneTreeNode* nodes = ModelAllocArray<SceneTreeNode>(count);
  SceneTreeLink* links = ModelAllocArray<SceneTreeLink>(link_total);
  if ((count != 0 && nodes == nullptr) || (link_total != 0 && links == nullptr)) {
    delete[] nodes;
    delete[] links;
    return false;
  }
  uint32_t mesh_links = 0, light_links = 0, static_nodes = 0, static_shared_nodes = 0;
  uint32_t next_link = 0;
  bool valid = true;
  for (uint32_t i = 0; i < count && valid; ++i) {
    const uint8_t* entry = d.At(table + i * 16);
    SceneTreeNode& node = nodes[i];
    node.index = i;
    node.name = d.Text(ReadLe32(entry));
    node.link_count = entry[8];
    node.depth = entry[9];
    node.depth_step = int8_t(entry[10]);
    node.flags = entry[11] & SceneTreeNode::kFlagMask;
    node.owner = this;
    const uint32_t link_table = ReadLe32(entry + 4);
    const uint64_t matrix = matrices + uint64_t(ReadLe32(entry + 12)) * 64;
    valid = node.name != nullptr && d.Fits(link_table, node.link_count, 8) && d.Fits(matrix, 64) && d.FloatsAt(matrix) &&
            node.depth <= deepest && IsNextDepthValid(node.depth, i ? nodes[i - 1].depth : 0, i == 0);
    // The step of every node but the last is its depth minus the next one's.
    if (valid && i + 1 < count) valid = node.depth - int32_t(d.U8(table + (i + 1) * 16 + 9)) == node.depth_step;
    if (!valid) break;
    node.name_hash = KtStringHash(node.name);
    node.matrix = reinterpret_cast<const float*>(d.At(matrix));
    node.links = links != nullptr ? links + next_link : nullptr;
    for (uint32_t k = 0; k < node.link_count && valid; ++k) {
      SceneTreeLink& link = links[next_link++];
      link.target = d.Text(d.U32(link_table + k * 8));
      const uint8_t kind = d.U8(link_table + k * 8 + 4);
      link.kind =
          kind >= SceneTreeLink::kMesh && kind <= SceneTreeLink::kLight ? int32_t(kind) : int32_t(SceneTreeLink::kNone);
      valid = link.target != nullptr;
      if (link.kind == SceneTreeLink::kMesh) ++mesh_links;
      if (link.kind == SceneTreeLink::kLight) ++light_links;
    }
    if (node.flags & SceneTreeNode::kFlagStaticLocal) {
      ++static_nodes;
      if (node.flags & SceneTreeNode::kFlagSharedWorld) ++static_shared_nodes;
    }
  }
  if (!valid) {
    delete[] nodes;
    delete[] links;
    return false;
  }
  nodes_ = nodes;
  node_count_ = count;
  deepest_level_ = deepest;
  links_ = links;
  link_total_ = link_total;
  mesh_link_count_ = mesh_links;
  light_link_count_ = light_links;
  static_node_count_ = static_nodes;
  static_shared_node_count_ = static_shared_nodes;
  return true;
}

// ---------------------------------------------------------------------------
// Skeleton ("$SKL")

Kt2ModelSkeletonData::Kt2ModelSkeletonData() : Kt2ResourceItem(kKt2TypeSkeleton) {}

Kt2ModelSkeletonData::~Kt2ModelSkeletonData() { _Clear(); }

void Kt2ModelSkeletonData::_Clear() {
  delete[] bones_;
  bones_ = nullptr;
  bone_count_ = 0;
  max_depth_ = 0;
  attach_name_ = nullptr;
}

bool Kt2ModelSkeletonData::ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) {
  _Clear();
  ModelBlockData d;
  if (!d.Begin(this, block, end, bases, 12)) return false;
  const uint32_t table = d.U16(4);
  const uint32_t count = d.U16(6);
  const uint32_t max_depth = d.U16(8);
  const char* attach_name = d.Text(d.U16(10));
  if (attach_name == nullptr || !d.Fits(table, count, 128) || (count != 0 && !d.FloatsAt(table))) return false;

  SkeletonBone* bones = ModelAllocArray<SkeletonBone>(count);
  // The last bone seen at each depth; entry depth + 1 is cleared after each bone.
  SkeletonBone** stack = count != 0 ? ModelAllocArray<SkeletonBone*>(max_depth + 2) : nullptr;
  bool valid = count == 0 || (bones != nullptr && stack != nullptr);
  for (uint32_t i = 0; i < count && valid; ++i) {
    const uint8_t* entry = d.At(table + i * 128);
    SkeletonBone& bone = bones[i];
    bone.index = i;
    bone.name = d.Text(ReadLe16(entry));
    bone.depth = entry[5];
    bone.branch_end = entry[6];
    bone.kind =
        entry[7] >= 1 && entry[7] <= SkeletonBone::kKindMax ? int32_t(entry[7]) : int32_t(SkeletonBone::kKindNone);
    bone.owner = this;
    bone.bind_local = reinterpret_cast<const float*>(entry + 8);
    bone.inverse_bind = reinterpret_cast<const float*>(entry + 56);
    bone.rotation_limits = reinterpret_cast<const float*>(entry + 104);
    valid = bone.name != nullptr && bone.depth <= max_depth &&
            IsNextDepthValid(bone.depth, i ? bones[i - 1].depth : 0, i == 0);
    if (!valid) break;
    const uint32_t e = bone.depth;
    if (e > 0) {
      bone.parent = stack[e - 1];
      if (bone.parent->first_child == nullptr) bone.parent->first_child = &bone;
    }
    if (stack[e] != nullptr) stack[e]->next_sibling = &bone;
    stack[e + 1] = nullptr;
    stack[e] = &bone;
  }
  delete[] stack;
  if (!valid) {
    delete[] bones;
    return false;
  }
  bones_ = bones;
  bone_count_ = count;
  max_depth_ = max_depth;
  attach_name_ = attach_name;
  return true;
}

// ---------------------------------------------------------------------------
// Collision mesh ("$COL")

Kt2ModelCollisionMeshData::Kt2ModelCollisionMeshData() : Kt2ResourceItem(kKt2TypeCollisionMesh) {}

Kt2ModelCollisionMeshData::~Kt2ModelCollisionMeshData() { _Clear(); }

void Kt2ModelCollisionMeshData::_Clear() {
  delete[] shapes_;
  delete[] meshes_;
  shapes_ = nullptr;
  meshes_ = nullptr;
  shape_count_ = mesh_count_ = 0;
  kind_ = 0;
  value_a_ = value_b_ = 0;
}

bool Kt2ModelCollisionMeshData::ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) {
  _Clear();
  ModelBlockData d;
  if (!d.Begin(this, block, end, bases, 24)) return false;
  const uint32_t table = d.U32(4);
  const uint32_t count = d.U16(8);
  const uint32_t mesh_count = d.U16(10);
  if (!d.Fits(table, count, 32) || (count != 0 && !d.FloatsAt(table)) || !AreDepthStepsValid(d, table, count, 32, 29)) {
    return false;
  }
  // Mesh records go to the shapes that have one, in shape order: exactly the stored number.
  uint32_t with_mesh = 0;
  for (uint32_t i = 0; i < count; ++i) with_mesh += d.U32(table + i * 32 + 24) != 0;
  if (with_mesh != mesh_count) return false;

  CollisionMeshShape* shapes = ModelAllocArray<CollisionMeshShape>(count);
  CollisionMeshRecord* meshes = ModelAllocArray<CollisionMeshRecord>(mesh_count);
  bool valid = (count == 0 || shapes != nullptr) && (mesh_count == 0 || meshes != nullptr);
  uint32_t next_mesh = 0;
  for (uint32_t i = 0; i < count && valid; ++i) {
    const uint8_t* entry = d.At(table + i * 32);
    CollisionMeshShape& shape = shapes[i];
    shape.minimum = reinterpret_cast<const float*>(entry);
    shape.maximum = reinterpret_cast<const float*>(entry + 12);
    shape.value = entry[28];
    shape.depth_step = int8_t(entry[29]);
    const uint32_t record = ReadLe32(entry + 24);
    if (record == 0) continue;
    if (!d.Fits(record, 12)) {
      valid = false;
      break;
    }
    // Index list of 16-bit indices (0xFFFF restarts a strip) over a point array of four floats each.
    const uint32_t indices = d.U32(record), points = d.U32(record + 4);
    const uint32_t index_count = d.U16(record + 8), point_count = d.U16(record + 10);
    valid = d.Fits(indices, index_count, 2) && d.Fits(points, point_count, 16);
    for (uint32_t k = 0; k < index_count && valid; ++k) {
      const uint16_t index = d.U16(indices + uint64_t(k) * 2);
      valid = index == 0xFFFF || index < point_count;
    }
    if (!valid) break;
    CollisionMeshRecord& mesh = meshes[next_mesh++];
    mesh.indices = reinterpret_cast<const uint16_t*>(d.At(indices));
    mesh.index_count = index_count;
    mesh.points = reinterpret_cast<const KtVector*>(d.At(points));
    mesh.point_count = point_count;
    shape.mesh = &mesh;
  }
  if (!valid) {
    delete[] shapes;
    delete[] meshes;
    return false;
  }
  const uint8_t kind = d.U8(12);
  kind_ = kind >= 1 && kind <= 30 ? kind : 0;
  value_a_ = d.U32(16);
  value_b_ = d.U32(20);
  shapes_ = shapes;
  shape_count_ = count;
  meshes_ = meshes;
  mesh_count_ = mesh_count;
  return true;
}

// ---------------------------------------------------------------------------
// Volume tree ("$VTR")

Kt2ModelVolumeTreeData::Kt2ModelVolumeTreeData() : Kt2ResourceItem(kKt2TypeVolumeTree) {}

Kt2ModelVolumeTreeData::~Kt2ModelVolumeTreeData() { _Clear(); }

void Kt2ModelVolumeTreeData::_Clear() {
  delete[] nodes_;
  nodes_ = nullptr;
  node_count_ = 0;
  link_count_ = 0;
}

bool Kt2ModelVolumeTreeData::ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) {
  _Clear();
  ModelBlockData d;
  if (!d.Begin(this, block, end, bases, 16)) return false;
  const uint32_t table = d.U32(4);
  const uint32_t count = d.U32(8);
  const uint32_t link_count = d.U32(12);
  if (!d.Fits(table, count, 36) || !AreDepthStepsValid(d, table, count, 36, 33)) return false;

  VolumeTreeNode* nodes = ModelAllocArray<VolumeTreeNode>(count);
  bool valid = count == 0 || nodes != nullptr;
  uint32_t links = 0;
  for (uint32_t i = 0; i < count && valid; ++i) {
    const uint8_t* entry = d.At(uint64_t(table) + uint64_t(i) * 36);
    VolumeTreeNode& node = nodes[i];
    float corners[6];
    std::memcpy(corners, entry, sizeof(corners));
    node.minimum = {corners[0], corners[1], corners[2], 1.0f};
    node.maximum = {corners[3], corners[4], corners[5], 1.0f};
    const uint32_t offset_a = ReadLe32(entry + 24);
    const uint32_t offset_b = ReadLe32(entry + 28);
    node.scene_node_name = offset_a != 0 ? d.Text(offset_a) : nullptr;
    node.collision_mesh_name = offset_b != 0 ? d.Text(offset_b) : nullptr;
    node.value = entry[32];
    node.depth_step = int8_t(entry[33]);
    valid =
        (offset_a == 0 || node.scene_node_name != nullptr) && (offset_b == 0 || node.collision_mesh_name != nullptr);
    links += offset_b != 0;
  }
  // Every node that names a collision mesh becomes one link of a table sized by the stored count.
  if (!valid || links > link_count) {
    delete[] nodes;
    return false;
  }
  nodes_ = nodes;
  node_count_ = count;
  link_count_ = link_count;
  return true;
}
