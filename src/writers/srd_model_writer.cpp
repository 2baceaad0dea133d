#include "writers/srd_model_writer.h"

#include <cstring>
#include <map>

namespace {

size_t RoundUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// Lays out one block's data: a fixed header at offset 0, tables appended after
// it, and the names gathered at the end (each stored once). Name and table
// offsets are written when the layout is finished, and a 16-bit field that
// cannot hold its offset is an error.
class Layout {
 public:
  explicit Layout(size_t headerSize) : bytes_(headerSize, 0) {}

  // Room for `size` zero bytes at the next multiple of `alignment`; its offset.
  size_t Table(size_t size, size_t alignment = 4) {
    bytes_.resize(RoundUp(bytes_.size(), alignment), 0);
    const size_t offset = bytes_.size();
    bytes_.resize(offset + size, 0);
    return offset;
  }

  void U8(size_t at, uint8_t value) { bytes_[at] = value; }
  void U16(size_t at, uint16_t value) { Put(at, value, 2); }
  void U32(size_t at, uint32_t value) { Put(at, value, 4); }
  void U64(size_t at, uint64_t value) { Put(at, value, 8); }
  void F32(size_t at, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    Put(at, bits, 4);
  }
  void Floats(size_t at, const float* values, size_t count) {
    for (size_t i = 0; i < count; ++i) F32(at + 4 * i, values[i]);
  }
  // A table offset in a 16- or 32-bit field.
  void Offset16(size_t at, size_t offset) { Offset(at, offset, 2); }
  void Offset32(size_t at, size_t offset) { Offset(at, offset, 4); }
  // The offset of a name, placed when the layout is finished.
  void Text16(size_t at, const std::string& text) { texts_.push_back({at, 2, text}); }
  void Text32(size_t at, const std::string& text) { texts_.push_back({at, 4, text}); }

  void Fail(const std::string& reason) {
    if (error_.empty()) error_ = reason;
  }

  bool Finish(std::vector<uint8_t>* out, std::string* error) {
    std::map<std::string, size_t> placed;
    for (const TextField& field : texts_) {
      auto found = placed.find(field.text);
      if (found == placed.end()) {
        const size_t offset = bytes_.size();
        bytes_.insert(bytes_.end(), field.text.c_str(), field.text.c_str() + field.text.size() + 1);
        found = placed.emplace(field.text, offset).first;
      }
      Offset(field.at, found->second, field.width);
    }
    if (bytes_.size() > 0xFFFFFFFFu) Fail("block data beyond 4 GB");
    if (!error_.empty()) {
      if (error) *error = error_;
      return false;
    }
    *out = std::move(bytes_);
    return true;
  }

 private:
  struct TextField {
    size_t at;
    int width;
    std::string text;
  };

  void Put(size_t at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bytes_[at + i] = uint8_t(value >> (8 * i));
  }
  void Offset(size_t at, size_t offset, int width) {
    if (width == 2 && offset > 0xFFFF) Fail("an offset does not fit its 16-bit field");
    Put(at, offset, width);
  }

  std::vector<uint8_t> bytes_;
  std::vector<TextField> texts_;
  std::string error_;
};

bool Refuse(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

// Stored depth steps: each record's depth minus the next one's; the last record
// closes the tree (its step leads to depth -1).
template <typename Record>
bool DepthSteps(const std::vector<Record>& records, std::vector<int8_t>* steps, std::string* error) {
  steps->clear();
  for (size_t i = 0; i < records.size(); ++i) {
    const int32_t next = i + 1 < records.size() ? int32_t(records[i + 1].depth) : -1;
    const int32_t step = int32_t(records[i].depth) - next;
    if (step < -128 || step > 127) return Refuse(error, "a depth step does not fit a signed byte");
    steps->push_back(int8_t(step));
  }
  return true;
}

bool AddBuilt(SrdWriter* writer, uint32_t tag, const SrdInfo& info, bool built, std::vector<uint8_t>* data) {
  if (!built) return false;
  writer->AddItem(tag, std::move(*data), info);
  return true;
}

}  // namespace

bool SrdModelWriter::BuildTextureInfo(const SrdModelTextureInfo& item, std::vector<uint8_t>* data, std::string* error) {
  if (item.textures.size() > 255) return Refuse(error, "more than 255 texture names");
  Layout layout(16);
  layout.U32(0, item.unused_word);
  const size_t table = layout.Table(item.textures.size() * 4);
  layout.Offset32(4, table);
  layout.F32(8, item.mip_lod_bias);
  layout.U8(12, uint8_t(item.textures.size()));
  layout.U8(13, item.address_u);
  layout.U8(14, item.address_v);
  layout.U8(15, item.max_anisotropy);
  for (size_t i = 0; i < item.textures.size(); ++i) layout.Text32(table + 4 * i, item.textures[i]);
  return layout.Finish(data, error);
}

bool SrdModelWriter::BuildMaterial(const SrdModelMaterial& item, std::vector<uint8_t>* data, std::string* error) {
  if (item.textures.size() > 255) return Refuse(error, "more than 255 texture pairs");
  Layout layout(24);
  for (int32_t i = 0; i < 3; ++i) layout.U32(4 + 4 * i, item.header_words[i]);
  layout.Text16(16, item.vertex_shader);
  layout.Text16(18, item.pixel_shader);
  const size_t table = layout.Table(item.textures.size() * 4);
  layout.Offset16(20, table);
  layout.U8(22, uint8_t(item.textures.size()));
  for (size_t i = 0; i < item.textures.size(); ++i) {
    layout.Text16(table + 4 * i, item.textures[i].first);
    layout.Text16(table + 4 * i + 2, item.textures[i].second);
  }
  return layout.Finish(data, error);
}

bool SrdModelWriter::BuildMesh(const SrdModelMesh& item, std::vector<uint8_t>* data, std::string* error) {
  if (item.texture_names.size() > 255 || item.second_names.size() > 255 || item.texture_pairs.size() > 255) {
    return Refuse(error, "a mesh list holds more than 255 entries");
  }
  Layout layout(20);
  layout.Text16(4, item.vertex_buffer);
  layout.Text16(6, item.material);
  layout.Text16(8, item.mask_group);
  const size_t list_a = layout.Table(item.texture_names.size() * 2, 2);
  const size_t list_b = layout.Table(item.second_names.size() * 2, 2);
  const size_t list_c = layout.Table(item.texture_pairs.size() * 4, 2);
  layout.Offset16(10, list_a);
  layout.Offset16(12, list_b);
  layout.Offset16(14, list_c);
  layout.U8(16, uint8_t(item.texture_names.size()));
  layout.U8(17, uint8_t(item.second_names.size()));
  layout.U8(18, uint8_t(item.texture_pairs.size()));
  layout.U8(19, item.flags);
  for (size_t i = 0; i < item.texture_names.size(); ++i) layout.Text16(list_a + 2 * i, item.texture_names[i]);
  for (size_t i = 0; i < item.second_names.size(); ++i) layout.Text16(list_b + 2 * i, item.second_names[i]);
  for (size_t i = 0; i < item.texture_pairs.size(); ++i) {
    layout.Text16(list_c + 4 * i, item.texture_pairs[i].first);
    layout.Text16(list_c + 4 * i + 2, item.texture_pairs[i].second);
  }
  return layout.Finish(data, error);
}

bool SrdModelWriter::BuildScene(const SrdModelScene& item, std::vector<uint8_t>* data, std::string* error) {
  if (item.first.size() > 0xFFFF || item.second.size() > 0xFFFF) return Refuse(error, "a scene list is too long");
  Layout layout(12);
  const size_t first = layout.Table(item.first.size() * 2, 2);
  const size_t second = layout.Table(item.second.size() * 2, 2);
  layout.Offset16(4, first);
  layout.U16(6, uint16_t(item.first.size()));
  layout.Offset16(8, second);
  layout.U16(10, uint16_t(item.second.size()));
  for (size_t i = 0; i < item.first.size(); ++i) layout.Text16(first + 2 * i, item.first[i]);
  for (size_t i = 0; i < item.second.size(); ++i) layout.Text16(second + 2 * i, item.second[i]);
  return layout.Finish(data, error);
}

bool SrdModelWriter::BuildSceneTree(const SrdModelSceneTree& item, std::vector<uint8_t>* data, std::string* error) {
  const size_t count = item.nodes.size();
  if (count > 0xFFFF) return Refuse(error, "more than 65535 nodes");
  std::vector<int8_t> steps;
  if (!DepthSteps(item.nodes, &steps, error)) return false;
  size_t link_total = 0;
  int32_t deepest = 0;
  for (const SrdModelSceneTree::Node& node : item.nodes) {
    if (node.links.size() > 255) return Refuse(error, "a node with more than 255 links");
    link_total += node.links.size();
    if (node.depth > deepest) deepest = node.depth;
  }
  if (link_total > 0xFFFF) return Refuse(error, "more than 65535 links");
  if (item.deepest_level >= 0) deepest = item.deepest_level;

  Layout layout(16);
  const size_t nodes = layout.Table(count * 16);
  layout.Offset16(4, nodes);
  layout.U16(6, uint16_t(count));
  layout.U16(8, uint16_t(deepest));
  layout.U16(10, uint16_t(link_total));
  for (size_t i = 0; i < count; ++i) {
    const SrdModelSceneTree::Node& node = item.nodes[i];
    const size_t entry = nodes + 16 * i;
    const size_t links = layout.Table(node.links.size() * 8);
    layout.Text32(entry, node.name);
    layout.Offset32(entry + 4, links);
    layout.U8(entry + 8, uint8_t(node.links.size()));
    layout.U8(entry + 9, node.depth);
    layout.U8(entry + 10, uint8_t(steps[i]));
    layout.U8(entry + 11, node.flags);
    layout.U32(entry + 12, uint32_t(i));  // one matrix per node
    for (size_t k = 0; k < node.links.size(); ++k) {
      layout.Text32(links + 8 * k, node.links[k].target);
      layout.U8(links + 8 * k + 4, node.links[k].kind);
    }
  }
  const size_t matrices = layout.Table(count * 64, 16);
  layout.Offset32(12, matrices);
  for (size_t i = 0; i < count; ++i) layout.Floats(matrices + 64 * i, item.nodes[i].matrix.data(), 16);
  return layout.Finish(data, error);
}

bool SrdModelWriter::BuildSkeleton(const SrdModelSkeleton& item, std::vector<uint8_t>* data, std::string* error) {
  const size_t count = item.bones.size();
  if (count > 0xFFFF) return Refuse(error, "more than 65535 bones");
  int32_t max_depth = 0;
  for (const SrdModelSkeleton::Bone& bone : item.bones) max_depth = bone.depth > max_depth ? bone.depth : max_depth;
  if (item.max_depth >= 0) max_depth = item.max_depth;

  Layout layout(16);
  const size_t bones = layout.Table(count * 128, 16);
  layout.Offset16(4, bones);
  layout.U16(6, uint16_t(count));
  layout.U16(8, uint16_t(max_depth));
  layout.Text16(10, item.attach_name);
  for (size_t i = 0; i < count; ++i) {
    const SrdModelSkeleton::Bone& bone = item.bones[i];
    const size_t entry = bones + 128 * i;
    layout.Text16(entry, bone.name);
    layout.U8(entry + 5, bone.depth);
    layout.U8(entry + 6, bone.branch_end);
    layout.U8(entry + 7, bone.kind);
    layout.Floats(entry + 8, bone.bind_local.data(), 12);
    layout.Floats(entry + 56, bone.inverse_bind.data(), 12);
    layout.Floats(entry + 104, bone.rotation_limits.data(), 6);
  }
  return layout.Finish(data, error);
}

bool SrdModelWriter::BuildAnimation(const SrdModelAnimation& item, std::vector<uint8_t>* data, std::string* error) {
  // The track tables in block order: kinds 0, 1, 3, 2.
  static constexpr int32_t kBlockKinds[4] = {0, 1, 3, 2};
  for (const std::vector<SrdModelAnimation::Track>& tracks : item.tracks) {
    if (tracks.size() > 0xFFFF) return Refuse(error, "more than 65535 tracks of one kind");
    for (const SrdModelAnimation::Track& track : tracks) {
      if (track.translations.size() != track.times[0].size() || track.rotations.size() != track.times[1].size() ||
          track.scales.size() != track.times[2].size()) {
        return Refuse(error, "track " + track.name + ": key values and key times differ in number");
      }
    }
  }
  if (item.value_tracks.size() > 0xFFFF) return Refuse(error, "more than 65535 value tracks");
  for (const SrdModelAnimation::ValueTrack& track : item.value_tracks) {
    if (track.values.size() != track.times.size()) {
      return Refuse(error, "value track " + track.name + ": key values and key times differ in number");
    }
  }

  Layout layout(40);
  layout.F32(4, item.duration);
  // Keys, each array at its own alignment; an empty one stores offset 0.
  auto keys = [&layout](const void* values, size_t count, size_t size, size_t alignment) -> size_t {
    if (count == 0) return 0;
    const size_t offset = layout.Table(count * size, alignment);
    const auto* bytes = static_cast<const uint8_t*>(values);
    for (size_t i = 0; i < count * size; ++i) layout.U8(offset + i, bytes[i]);
    return offset;
  };
  for (int32_t b = 0; b < 4; ++b) {
    const std::vector<SrdModelAnimation::Track>& tracks = item.tracks[kBlockKinds[b]];
    const size_t table = layout.Table(tracks.size() * 40);
    layout.Offset32(8 + 4 * b, table);
    layout.U16(28 + 2 * b, uint16_t(tracks.size()));
    for (size_t i = 0; i < tracks.size(); ++i) {
      const SrdModelAnimation::Track& track = tracks[i];
      const size_t entry = table + 40 * i;
      layout.Text32(entry, track.name);
      for (int32_t c = 0; c < 3; ++c) {
        layout.U32(entry + 4 + 4 * c, uint32_t(track.times[c].size()));
        layout.Offset32(entry + 16 + 4 * c, keys(track.times[c].data(), track.times[c].size(), 4, 4));
      }
      layout.Offset32(entry + 28, keys(track.translations.data(), track.translations.size(), 16, 16));
      layout.Offset32(entry + 32, keys(track.rotations.data(), track.rotations.size(), 8, 8));
      layout.Offset32(entry + 36, keys(track.scales.data(), track.scales.size(), 16, 16));
    }
  }
  const size_t events = layout.Table(item.value_tracks.size() * 24);
  layout.Offset32(24, events);
  layout.U16(36, uint16_t(item.value_tracks.size()));
  for (size_t i = 0; i < item.value_tracks.size(); ++i) {
    const SrdModelAnimation::ValueTrack& track = item.value_tracks[i];
    const size_t entry = events + 24 * i;
    layout.Text32(entry, track.name);
    layout.U8(entry + 4, track.code);
    layout.U32(entry + 8, uint32_t(track.times.size()));
    layout.Offset32(entry + 12, keys(track.times.data(), track.times.size(), 4, 4));
    layout.Offset32(entry + 16, keys(track.values.data(), track.values.size(), 4, 4));
    layout.F32(entry + 20, track.default_value);
  }
  return layout.Finish(data, error);
}

bool SrdModelWriter::BuildCollisionMesh(const SrdModelCollisionMesh& item, std::vector<uint8_t>* data,
                                        std::string* error) {
  const size_t count = item.shapes.size();
  if (count > 0xFFFF) return Refuse(error, "more than 65535 shapes");
  std::vector<int8_t> steps;
  if (!DepthSteps(item.shapes, &steps, error)) return false;
  size_t mesh_count = 0;
  for (const SrdModelCollisionMesh::Shape& shape : item.shapes) {
    if (!shape.has_mesh) continue;
    ++mesh_count;
    if (shape.indices.size() > 0xFFFF || shape.points.size() > 0xFFFF) return Refuse(error, "a mesh is too large");
  }

  Layout layout(24);
  const size_t shapes = layout.Table(count * 32);
  layout.Offset32(4, shapes);
  layout.U16(8, uint16_t(count));
  layout.U16(10, uint16_t(mesh_count));
  layout.U8(12, item.kind);
  layout.U32(16, item.value_a);
  layout.U32(20, item.value_b);
  for (size_t i = 0; i < count; ++i) {
    const SrdModelCollisionMesh::Shape& shape = item.shapes[i];
    const size_t entry = shapes + 32 * i;
    layout.Floats(entry, shape.minimum.data(), 3);
    layout.Floats(entry + 12, shape.maximum.data(), 3);
    layout.U8(entry + 28, shape.value);
    layout.U8(entry + 29, uint8_t(steps[i]));
    if (!shape.has_mesh) continue;
    const size_t record = layout.Table(12);
    const size_t indices = layout.Table(shape.indices.size() * 2, 2);
    for (size_t k = 0; k < shape.indices.size(); ++k) layout.U16(indices + 2 * k, shape.indices[k]);
    const size_t points = layout.Table(shape.points.size() * 16, 16);
    for (size_t k = 0; k < shape.points.size(); ++k) layout.Floats(points + 16 * k, shape.points[k].data(), 4);
    layout.Offset32(entry + 24, record);
    layout.Offset32(record, indices);
    layout.Offset32(record + 4, points);
    layout.U16(record + 8, uint16_t(shape.indices.size()));
    layout.U16(record + 10, uint16_t(shape.points.size()));
  }
  return layout.Finish(data, error);
}

bool SrdModelWriter::BuildLight(const SrdModelLight& item, std::vector<uint8_t>* data, std::string* error) {
  Layout layout(32);
  for (int32_t i = 0; i < 3; ++i) layout.U8(4 + i, item.color[i]);
  layout.F32(8, item.intensity);
  layout.Floats(12, item.attenuation, 4);
  const size_t cone = layout.Table(4);
  layout.F32(cone, item.cone_angle);
  layout.Offset16(28, cone);
  layout.U8(30, item.kind);
  return layout.Finish(data, error);
}

bool SrdModelWriter::BuildCloth(const SrdModelCloth& item, std::vector<uint8_t>* data, std::string* error) {
  if (item.particles.size() != size_t(item.columns) * item.rows) {
    return Refuse(error, "the cloth needs one particle per column and row");
  }
  if (item.collisions.size() > 255) return Refuse(error, "more than 255 cloth collisions");
  Layout layout(88);
  layout.U8(8, item.columns);
  layout.U8(9, item.rows);
  layout.U8(10, uint8_t(item.collisions.size()));
  layout.U8(11, item.flags);
  layout.Floats(12, item.d, 6);
  layout.Text32(44, item.root_bone);
  layout.Floats(48, item.box, 6);
  layout.Floats(72, item.e, 3);
  layout.Text32(84, item.attach_name);
  const size_t particles = layout.Table(item.particles.size() * 12);
  layout.Offset32(36, particles);
  for (size_t i = 0; i < item.particles.size(); ++i) {
    layout.Text32(particles + 12 * i, item.particles[i].bone);
    layout.F32(particles + 12 * i + 4, item.particles[i].mobility);
    layout.F32(particles + 12 * i + 8, item.particles[i].max_distance);
  }
  const size_t collisions = layout.Table(item.collisions.size() * 24);
  layout.Offset32(40, collisions);
  for (size_t i = 0; i < item.collisions.size(); ++i) {
    const SrdModelCloth::Collision& collision = item.collisions[i];
    const size_t entry = collisions + 24 * i;
    layout.Text32(entry, collision.bone_a);
    layout.Text32(entry + 4, collision.bone_b);
    layout.F32(entry + 8, collision.radius);
    layout.F32(entry + 12, collision.extension_a);
    layout.F32(entry + 16, collision.extension_b);
  }
  return layout.Finish(data, error);
}

bool SrdModelWriter::BuildVolumeTree(const SrdModelVolumeTree& item, std::vector<uint8_t>* data, std::string* error) {
  std::vector<int8_t> steps;
  if (!DepthSteps(item.nodes, &steps, error)) return false;
  uint32_t links = 0;
  for (const SrdModelVolumeTree::Node& node : item.nodes) links += !node.collision_mesh.empty();
  Layout layout(16);
  const size_t nodes = layout.Table(item.nodes.size() * 36);
  layout.Offset32(4, nodes);
  layout.U32(8, uint32_t(item.nodes.size()));
  layout.U32(12, item.link_count >= 0 ? uint32_t(item.link_count) : links);
  for (size_t i = 0; i < item.nodes.size(); ++i) {
    const SrdModelVolumeTree::Node& node = item.nodes[i];
    const size_t entry = nodes + 36 * i;
    layout.Floats(entry, node.minimum.data(), 3);
    layout.Floats(entry + 12, node.maximum.data(), 3);
    if (!node.scene_node.empty()) layout.Text32(entry + 24, node.scene_node);
    if (!node.collision_mesh.empty()) layout.Text32(entry + 28, node.collision_mesh);
    layout.U8(entry + 32, node.value);
    layout.U8(entry + 33, uint8_t(steps[i]));
  }
  return layout.Finish(data, error);
}

// ---------------------------------------------------------------------------

bool SrdModelWriter::AddTextureInfo(SrdWriter* writer, const SrdInfo& info, const SrdModelTextureInfo& item,
                                    std::string* error) {
  std::vector<uint8_t> data;
  return AddBuilt(writer, kKt2TagTextureInfo, info, BuildTextureInfo(item, &data, error), &data);
}

bool SrdModelWriter::AddMaterial(SrdWriter* writer, const SrdInfo& info, const SrdModelMaterial& item,
                                 std::string* error) {
  std::vector<uint8_t> data;
  return AddBuilt(writer, kKt2TagMaterial, info, BuildMaterial(item, &data, error), &data);
}

bool SrdModelWriter::AddMesh(SrdWriter* writer, const SrdInfo& info, const SrdModelMesh& item, std::string* error) {
  std::vector<uint8_t> data;
  return AddBuilt(writer, kKt2TagMesh, info, BuildMesh(item, &data, error), &data);
}

bool SrdModelWriter::AddScene(SrdWriter* writer, const SrdInfo& info, const SrdModelScene& item, std::string* error) {
  std::vector<uint8_t> data;
  return AddBuilt(writer, kKt2TagScene, info, BuildScene(item, &data, error), &data);
}

bool SrdModelWriter::AddSceneTree(SrdWriter* writer, const SrdInfo& info, const SrdModelSceneTree& item,
                                  std::string* error) {
  std::vector<uint8_t> data;
  return AddBuilt(writer, kKt2TagSceneTree, info, BuildSceneTree(item, &data, error), &data);
}

bool SrdModelWriter::AddSkeleton(SrdWriter* writer, const SrdInfo& info, const SrdModelSkeleton& item,
                                 std::string* error) {
  std::vector<uint8_t> data;
  return AddBuilt(writer, kKt2TagSkeleton, info, BuildSkeleton(item, &data, error), &data);
}

bool SrdModelWriter::AddAnimation(SrdWriter* writer, const SrdInfo& info, const SrdModelAnimation& item,
                                  std::string* error) {
  std::vector<uint8_t> data;
  return AddBuilt(writer, kKt2TagAnimation, info, BuildAnimation(item, &data, error), &data);
}

bool SrdModelWriter::AddCollisionMesh(SrdWriter* writer, const SrdInfo& info, const SrdModelCollisionMesh& item,
                                      std::string* error) {
  std::vector<uint8_t> data;
  return AddBuilt(writer, kKt2TagCollisionMesh, info, BuildCollisionMesh(item, &data, error), &data);
}

bool SrdModelWriter::AddLight(SrdWriter* writer, const SrdInfo& info, const SrdModelLight& item, std::string* error) {
  std::vector<uint8_t> data;
  return AddBuilt(writer, kKt2TagLight, info, BuildLight(item, &data, error), &data);
}

bool SrdModelWriter::AddCloth(SrdWriter* writer, const SrdInfo& info, const SrdModelCloth& item, std::string* error) {
  std::vector<uint8_t> data;
  return AddBuilt(writer, kKt2TagCloth, info, BuildCloth(item, &data, error), &data);
}

bool SrdModelWriter::AddVolumeTree(SrdWriter* writer, const SrdInfo& info, const SrdModelVolumeTree& item,
                                   std::string* error) {
  std::vector<uint8_t> data;
  return AddBuilt(writer, kKt2TagVolumeTree, info, BuildVolumeTree(item, &data, error), &data);
}

bool SrdModelWriter::WriteAnimationFile(const SrdInfo& info, const SrdModelAnimation& item, std::vector<uint8_t>* out,
                                        std::string* error) {
  SrdWriterOptions options;
  options.header_block = false;
  SrdWriter writer(options);
  if (!AddAnimation(&writer, info, item, error)) return false;
  SrdImages images;
  if (!writer.Finish(&images, error)) return false;
  *out = std::move(images.srd);
  return true;
}
