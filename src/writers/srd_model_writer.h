#pragma once
// Writes the model data items of a resource container (read by
// resource/model_data.h) through SrdWriter: texture information,
// materials, meshes, scenes, scene trees, skeletons, animations, collision
// meshes, lights, cloth and volume trees. For tests, q7tool and the sample game.
//
//   SrdWriter writer;
//   SrdModelSkeleton skeleton;
//   skeleton.bones = {{"ROOT", 0}, {"WAIST", 1}};
//   if (!SrdModelWriter::AddSkeleton(&writer, SrdInfo("body_skl"), skeleton, &error)) ...
//
// The Build* functions give an item's block data alone, so that tests can damage
// a field before placing it with SrdWriter::AddItem. Depth steps, link totals,
// mesh-record counts and largest depths are derived from the records.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "writers/srd_writer.h"

struct SrdNamePair {
  std::string first;
  std::string second;
};

struct SrdModelTextureInfo {
  std::vector<std::string> textures;  // at most 255
  uint8_t address_u = 0;
  uint8_t address_v = 0;
  float mip_lod_bias = 0.0f;
  uint8_t max_anisotropy = 1;
  uint32_t unused_word = 0;  // offset 0, not read
};

struct SrdModelMaterial {
  uint32_t header_words[3] = {0, 0, 0};
  std::string vertex_shader;
  std::string pixel_shader;
  std::vector<SrdNamePair> textures;  // (texture-information name, sampler name), at most 255
};

struct SrdModelMesh {
  std::string vertex_buffer;
  std::string material;
  std::string mask_group;
  std::vector<std::string> texture_names;  // each list at most 255
  std::vector<std::string> second_names;
  std::vector<SrdNamePair> texture_pairs;  // (texture name, texture-coordinate set name)
  uint8_t flags = 0;
};

struct SrdModelScene {
  std::vector<std::string> first;
  std::vector<std::string> second;
};

struct SrdModelSceneTree {
  struct Link {
    std::string target;
    uint8_t kind = 1;  // 1 mesh, 2 collision mesh, 3 light
  };
  struct Node {
    std::string name;
    uint8_t depth = 0;
    uint8_t flags = 1;
    std::array<float, 16> matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<Link> links;  // at most 255
  };
  std::vector<Node> nodes;
  int32_t deepest_level = -1;  // -1: the largest node depth
};

struct SrdModelSkeleton {
  struct Bone {
    std::string name;
    uint8_t depth = 0;
    uint8_t branch_end = 0;
    uint8_t kind = 1;
    std::array<float, 12> bind_local = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::array<float, 12> inverse_bind = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::array<float, 6> rotation_limits = {0, 0, 0, 0, 0, 0};
  };
  std::vector<Bone> bones;
  std::string attach_name;
  int32_t max_depth = -1;  // -1: the largest bone depth
};

struct SrdModelAnimation {
  using Key4 = std::array<float, 4>;
  struct Track {
    std::string name;
    // Channels translation, rotation, scale: their key times; each needs as many values.
    std::vector<float> times[3];
    std::vector<Key4> translations;
    std::vector<uint64_t> rotations;  // packed quaternions
    std::vector<Key4> scales;
  };
  struct ValueTrack {
    std::string name;
    uint8_t code = 0;  // 0-4 as they are, 59 + group for the others
    std::vector<float> times;
    std::vector<float> values;
    float default_value = 0.0f;
  };
  float duration = 0.0f;
  std::vector<Track> tracks[4];  // by kind 0-3
  std::vector<ValueTrack> value_tracks;
};

struct SrdModelCollisionMesh {
  struct Shape {
    std::array<float, 3> minimum = {0, 0, 0};
    std::array<float, 3> maximum = {0, 0, 0};
    uint8_t value = 0;
    uint8_t depth = 0;  // the stored step is this depth minus the next shape's
    bool has_mesh = false;
    std::vector<uint16_t> indices;  // 0xFFFF restarts a strip
    std::vector<std::array<float, 4>> points;
  };
  uint8_t kind = 1;
  uint32_t value_a = 0;
  uint32_t value_b = 0;
  std::vector<Shape> shapes;
};

struct SrdModelLight {
  uint8_t kind = 1;  // 1 ambient, 2 directional, 3 point, 4 spot
  uint8_t color[3] = {255, 255, 255};
  float intensity = 1.0f;
  float attenuation[4] = {0, 0, 0, 0};
  float cone_angle = 0.0f;  // written for every kind, read for spot lights
};

struct SrdModelCloth {
  struct Particle {
    std::string bone;
    float mobility = 1.0f;
    float max_distance = 0.0f;
  };
  struct Collision {
    std::string bone_a;
    std::string bone_b;
    float radius = 0.0f;
    float extension_a = 0.0f;
    float extension_b = 0.0f;
  };
  uint8_t columns = 0;
  uint8_t rows = 0;
  uint8_t flags = 0;
  std::vector<Particle> particles;    // columns x rows, column + row x columns
  std::vector<Collision> collisions;  // at most 255
  float d[6] = {0, 0, 0, 0, 0, 0};
  std::string root_bone;
  float box[6] = {0, 0, 0, 0, 0, 0};
  float e[3] = {0, 1, 0};
  std::string attach_name;
};

struct SrdModelVolumeTree {
  struct Node {
    std::array<float, 3> minimum = {0, 0, 0};
    std::array<float, 3> maximum = {0, 0, 0};
    std::string scene_node;      // empty: none
    std::string collision_mesh;  // empty: none
    uint8_t value = 0;
    uint8_t depth = 0;  // the stored step is this depth minus the next node's
  };
  std::vector<Node> nodes;
  int64_t link_count = -1;  // -1: the number of nodes naming a collision mesh
};

class SrdModelWriter {
 public:
  // Block data of each kind. False with a reason when a count or an offset does not fit its field.
  static bool BuildTextureInfo(const SrdModelTextureInfo& item, std::vector<uint8_t>* data, std::string* error);
  static bool BuildMaterial(const SrdModelMaterial& item, std::vector<uint8_t>* data, std::string* error);
  static bool BuildMesh(const SrdModelMesh& item, std::vector<uint8_t>* data, std::string* error);
  static bool BuildScene(const SrdModelScene& item, std::vector<uint8_t>* data, std::string* error);
  static bool BuildSceneTree(const SrdModelSceneTree& item, std::vector<uint8_t>* data, std::string* error);
  static bool BuildSkeleton(const SrdModelSkeleton& item, std::vector<uint8_t>* data, std::string* error);
  static bool BuildAnimation(const SrdModelAnimation& item, std::vector<uint8_t>* data, std::string* error);
  static bool BuildCollisionMesh(const SrdModelCollisionMesh& item, std::vector<uint8_t>* data, std::string* error);
  static bool BuildLight(const SrdModelLight& item, std::vector<uint8_t>* data, std::string* error);
  static bool BuildCloth(const SrdModelCloth& item, std::vector<uint8_t>* data, std::string* error);
  static bool BuildVolumeTree(const SrdModelVolumeTree& item, std::vector<uint8_t>* data, std::string* error);

  // The same, placed at the top level of `writer` with the item's "$RSI" from `info`.
  static bool AddTextureInfo(SrdWriter* writer, const SrdInfo& info, const SrdModelTextureInfo& item,
                             std::string* error);
  static bool AddMaterial(SrdWriter* writer, const SrdInfo& info, const SrdModelMaterial& item, std::string* error);
  static bool AddMesh(SrdWriter* writer, const SrdInfo& info, const SrdModelMesh& item, std::string* error);
  static bool AddScene(SrdWriter* writer, const SrdInfo& info, const SrdModelScene& item, std::string* error);
  static bool AddSceneTree(SrdWriter* writer, const SrdInfo& info, const SrdModelSceneTree& item, std::string* error);
  static bool AddSkeleton(SrdWriter* writer, const SrdInfo& info, const SrdModelSkeleton& item, std::string* error);
  static bool AddAnimation(SrdWriter* writer, const SrdInfo& info, const SrdModelAnimation& item, std::string* error);
  static bool AddCollisionMesh(SrdWriter* writer, const SrdInfo& info, const SrdModelCollisionMesh& item,
                               std::string* error);
  static bool AddLight(SrdWriter* writer, const SrdInfo& info, const SrdModelLight& item, std::string* error);
  static bool AddCloth(SrdWriter* writer, const SrdInfo& info, const SrdModelCloth& item, std::string* error);
  static bool AddVolumeTree(SrdWriter* writer, const SrdInfo& info, const SrdModelVolumeTree& item, std::string* error);

  // A ".san" animation file: "$CFH", the "$ANM" item, "$CT0".
  static bool WriteAnimationFile(const SrdInfo& info, const SrdModelAnimation& item, std::vector<uint8_t>* out,
                                 std::string* error);
};
