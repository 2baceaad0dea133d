#include "writers/model_description.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "kernel/engine_math.h"
#include "kernel/matrix_functions.h"
#include "writers/model_description_samplers.h"
#include "writers/srd_model_writer.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_vertex_writer.h"
#include "writers/volume_tree_writer.h"

namespace {

constexpr float kPi = 3.14159265358979f;

struct Material {
  std::string name;
  float color[4] = {1, 1, 1, 1};
  std::string texture;  // picture path; empty for a colour
  std::string vertex_shader = "model_default_vs";
  std::string pixel_shader = "model_default_ps";
};

struct Mesh {
  std::string name;
  std::vector<float> positions, normals, uvs;  // 3, 3, 2 per vertex
  std::vector<uint16_t> indices;
  std::string material;
  std::string group = "default";
  bool double_sided = false;
  std::string joint_a, joint_b;
  int along = 0;              // the axis the weights of joints A B run along
  std::string cloth;          // a cloth mesh: the piece whose particles it follows
  float cloth_width = 0.05f;  // a one-column piece's ribbon width
};

struct Joint {
  std::string name, parent;
  float at[3] = {0, 0, 0};
  size_t skeleton = 0;
  // Full range unless the description narrows it (radians).
  float limits[6] = {-3.1415927f, 3.1415927f, -3.1415927f, 3.1415927f, -3.1415927f, 3.1415927f};
};

struct Skeleton {
  std::string name, attach;
};

struct Cloth {
  SrdModelCloth data;
  std::string name;
};

struct Node {
  std::string name, parent;
  float translate[3] = {0, 0, 0}, rotate[3] = {0, 0, 0}, scale[3] = {1, 1, 1};
  bool hidden = false, is_static = false, shared = false;
  std::vector<SrdModelSceneTree::Link> links;
  int line = 0;
};

struct Tree {
  std::string name, attach;
  std::vector<Node> nodes;
  int line = 0;
};

struct Key {
  int channel;  // 0 translation, 1 rotation, 2 scale
  float time;
  float v[3];
};

struct Description {
  std::vector<Material> materials;
  std::vector<Mesh> meshes;
  std::vector<Joint> joints;
  std::vector<std::pair<std::string, SrdModelLight>> lights;
  std::vector<Tree> trees;
  std::vector<std::string> groups;
  bool has_animation = false;
  float duration = 0;
  std::map<std::string, std::vector<Key>> keys;  // by node or joint
  std::map<std::string, std::vector<std::pair<float, float>>> visibility;
  std::vector<Skeleton> skeletons = {Skeleton{"skeleton", ""}};
  std::vector<Cloth> cloths;
  // Game attributes: of an item (a material, a tree or "scene"), and of a node.
  struct ItemAttribute {
    int line;
    std::string item, name;
    std::vector<std::string> words;
  };
  std::vector<ItemAttribute> item_attributes;
  struct NodeAttribute {
    int line;
    std::string node, name;
    std::vector<int32_t> values;
  };
  std::vector<NodeAttribute> node_attributes;
  std::vector<SrdVolumeTree> volume_trees;
  // Collision meshes by name, each a list of shapes (boxes and planes).
  struct CollisionShape {
    bool box = true;
    float size[3] = {0, 0, 0};
    float at[3] = {0, 0, 0};
    float turn = 0;  // degrees about the vertical through `at`, as a node's rotate turns
    bool has_flags = false;
    uint32_t flags = 0;  // the mesh's flags word (its surface kind)
  };
  std::vector<std::pair<std::string, std::vector<CollisionShape>>> collision_meshes;
  // Textures under sampler names of their own, and the keys stepping their pictures.
  ModelDescriptionSamplers samplers;
};


class Parser {
 public:
  Parser(int line, std::vector<std::string> words) : line_(line), words_(std::move(words)) {}
  bool Done() const { return at_ >= words_.size(); }
  const std::string& Peek() const { return words_[at_]; }
  bool Word(std::string* out) {
    if (Done()) return Fail("a word is missing");
    *out = words_[at_++];
    return true;
  }
  bool Float(float* out) {
    if (Done()) return Fail("a number is missing");
    const std::string& w = words_[at_];
    char* end = nullptr;
    const float v = std::strtof(w.c_str(), &end);
    if (end == w.c_str() || *end != '\0' || !std::isfinite(v)) return Fail("\"" + w + "\" is not a number");
    *out = v;
    ++at_;
    return true;
  }
  bool Floats(float* out, int count) {
    for (int i = 0; i < count; ++i) {
      if (!Float(&out[i])) return false;
    }
    return true;
  }
  bool Int(int64_t lo, int64_t hi, int64_t* out) {
    float v;
    if (!Float(&v)) return false;
    if (v != std::floor(v) || v < float(lo) || v > float(hi)) {
      return Fail("\"" + words_[at_ - 1] + "\" is not a whole number from " + std::to_string(lo) + " to " +
                  std::to_string(hi));
    }
    *out = int64_t(v);
    return true;
  }
  bool Fail(const std::string& what) {
    if (error_.empty()) error_ = "line " + std::to_string(line_) + ": " + what;
    return false;
  }
  const std::string& error() const { return error_; }
  int line() const { return line_; }

 private:
  int line_;
  std::vector<std::string> words_;
  size_t at_ = 0;
  std::string error_;
};

Cloth* FindCloth(Description* d, const std::string& name) {
  for (Cloth& c : d->cloths) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// attribute ITEM NAME WORD...; node-attribute NODE NAME VALUE... (see the header).
bool ParseAttributeLine(Parser& p, const std::string& verb, Description* d) {
  std::string owner, name;
  if (!p.Word(&owner) || !p.Word(&name)) return false;
  if (verb == "attribute") {
    Description::ItemAttribute a{p.line(), owner, name, {}};
    while (!p.Done()) {
      std::string w;
      p.Word(&w);
      a.words.push_back(w);
    }
    d->item_attributes.push_back(a);
    return true;
  }
  Description::NodeAttribute a{p.line(), owner, name, {}};
  while (!p.Done()) {
    std::string w;
    p.Word(&w);
    char* end = nullptr;
    const long long v = std::strtoll(w.c_str(), &end, 0);
    if (end == w.c_str() || *end != '\0' || v < -2147483648LL || v > 4294967295LL) {
      return p.Fail("\"" + w + "\" is not a 32-bit whole number");
    }
    a.values.push_back(int32_t(uint32_t(v)));
  }
  if (a.values.empty() || a.values.size() > 2) return p.Fail("a node attribute has one value (two for a light map)");
  d->node_attributes.push_back(a);
  return true;
}

// skeleton NAME [attach JOINT]; cloth ...; pin ...; capsule ... (see the header).
bool ParseSkeletonLine(Parser& p, const std::string& verb, Description* d) {
  if (verb == "skeleton") {
    Skeleton s;
    if (!p.Word(&s.name)) return false;
    while (!p.Done()) {
      std::string option;
      p.Word(&option);
      if (option == "attach") {
        if (!p.Word(&s.attach)) return false;
      } else {
        return p.Fail("unknown skeleton option \"" + option + "\"");
      }
    }
    // The first statement names the skeleton the joints before it went to.
    if (d->skeletons.size() == 1 && d->joints.empty()) {
      d->skeletons[0] = s;
    } else {
      d->skeletons.push_back(s);
    }
    return true;
  }
  if (verb == "cloth") {
    Cloth c;
    int64_t columns = 0, rows = 0;
    if (!p.Word(&c.name) || !p.Int(1, 255, &columns) || !p.Int(1, 255, &rows)) return false;
    if (FindCloth(d, c.name) != nullptr) return p.Fail("cloth \"" + c.name + "\" is declared twice");
    SrdModelCloth& x = c.data;
    x.columns = uint8_t(columns);
    x.rows = uint8_t(rows);
    x.particles.assign(size_t(columns * rows), SrdModelCloth::Particle{});
    x.d[0] = 0.02f;   // thickness
    x.d[1] = 0.95f;   // damping
    x.d[2] = 1.0f;    // gravity scale
    x.d[3] = x.d[4] = x.d[5] = 0.5f;  // bend, shear, structural stiffness
    x.e[0] = 0.5f;    // root share
    x.e[1] = 1.0f;    // wind scale
    x.e[2] = 0.0f;    // wind floor
    while (!p.Done()) {
      std::string option;
      p.Word(&option);
      if (option == "root") {
        if (!p.Word(&x.root_bone)) return false;
      } else if (option == "ring") {
        x.flags |= 1;
      } else if (option == "identity-rotations") {
        x.flags |= 2;
      } else if (option == "attach") {
        if (!p.Word(&x.attach_name)) return false;
      } else if (option == "thickness") {
        if (!p.Float(&x.d[0])) return false;
      } else if (option == "damping") {
        if (!p.Float(&x.d[1])) return false;
      } else if (option == "gravity") {
        if (!p.Float(&x.d[2])) return false;
      } else if (option == "stiffness") {
        if (!p.Floats(&x.d[3], 3)) return false;
      } else if (option == "root-share") {
        if (!p.Float(&x.e[0])) return false;
      } else if (option == "wind") {
        if (!p.Floats(&x.e[1], 2)) return false;
      } else if (option == "box") {
        if (!p.Floats(x.box, 6)) return false;
      } else {
        return p.Fail("unknown cloth option \"" + option + "\"");
      }
    }
    if (x.root_bone.empty()) return p.Fail("cloth \"" + c.name + "\" names no root joint");
    d->cloths.push_back(std::move(c));
    return true;
  }
  if (verb == "pin") {
    std::string name, joint;
    int64_t column = 0, row = 0;
    if (!p.Word(&name)) return false;
    Cloth* c = FindCloth(d, name);
    if (c == nullptr) return p.Fail("pin names the unknown cloth \"" + name + "\"");
    if (!p.Int(0, c->data.columns - 1, &column) || !p.Int(0, c->data.rows - 1, &row) || !p.Word(&joint)) {
      return false;
    }
    SrdModelCloth::Particle& particle = c->data.particles[size_t(column + row * c->data.columns)];
    particle.bone = joint == "-" ? "" : joint;
    while (!p.Done()) {
      std::string option;
      p.Word(&option);
      if (option == "mobility") {
        if (!p.Float(&particle.mobility)) return false;
      } else if (option == "distance") {
        if (!p.Float(&particle.max_distance)) return false;
      } else {
        return p.Fail("unknown pin option \"" + option + "\"");
      }
    }
    return true;
  }
  if (verb == "capsule") {
    std::string name;
    SrdModelCloth::Collision collision;
    if (!p.Word(&name)) return false;
    Cloth* c = FindCloth(d, name);
    if (c == nullptr) return p.Fail("capsule names the unknown cloth \"" + name + "\"");
    if (!p.Word(&collision.bone_a) || !p.Word(&collision.bone_b) || !p.Float(&collision.radius)) return false;
    while (!p.Done()) {
      std::string option;
      p.Word(&option);
      if (option == "extend") {
        if (!p.Float(&collision.extension_a) || !p.Float(&collision.extension_b)) return false;
      } else {
        return p.Fail("unknown capsule option \"" + option + "\"");
      }
    }
    if (c->data.collisions.size() >= 255) return p.Fail("cloth \"" + name + "\" has 255 capsules already");
    c->data.collisions.push_back(collision);
    return true;
  }
  if (verb == "attribute" || verb == "node-attribute") return ParseAttributeLine(p, verb, d);
  return p.Fail("unknown statement \"" + verb + "\"");
}

void AddVertex(Mesh* mesh, float x, float y, float z, float nx, float ny, float nz, float u, float v) {
  mesh->positions.insert(mesh->positions.end(), {x, y, z});
  mesh->normals.insert(mesh->normals.end(), {nx, ny, nz});
  mesh->uvs.insert(mesh->uvs.end(), {u, v});
}

void MakeBox(Mesh* mesh, float sx, float sy, float sz) {
  const float h[3] = {sx / 2, sy / 2, sz / 2};
  // Each face: its normal axis and sign; corners in counter-clockwise order seen from outside.
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign = -1; sign <= 1; sign += 2) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      const uint16_t first = uint16_t(mesh->positions.size() / 3);
      const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (int c = 0; c < 4; ++c) {
        float p[3], n[3] = {0, 0, 0};
        p[axis] = sign * h[axis];
        p[u] = corners[c][0] * h[u] * float(sign);
        p[v] = corners[c][1] * h[v];
        n[axis] = float(sign);
        AddVertex(mesh, p[0], p[1], p[2], n[0], n[1], n[2], (corners[c][0] + 1) / 2, (1 - corners[c][1]) / 2);
      }
      mesh->indices.insert(mesh->indices.end(), {first, uint16_t(first + 1), uint16_t(first + 2), first,
                                                 uint16_t(first + 2), uint16_t(first + 3)});
    }
  }
}

void MakeSphere(Mesh* mesh, float radius, int segments) {
  const int rings = segments / 2;
  for (int r = 0; r <= rings; ++r) {
    const float theta = kPi * float(r) / float(rings);
    for (int s = 0; s <= segments; ++s) {
      const float phi = 2 * kPi * float(s) / float(segments);
      const float nx = std::sin(theta) * std::cos(phi), ny = std::cos(theta), nz = std::sin(theta) * std::sin(phi);
      AddVertex(mesh, nx * radius, ny * radius, nz * radius, nx, ny, nz, float(s) / float(segments),
                float(r) / float(rings));
    }
  }
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const uint16_t a = uint16_t(r * (segments + 1) + s), b = uint16_t(a + segments + 1);
      mesh->indices.insert(mesh->indices.end(), {a, uint16_t(a + 1), b, uint16_t(a + 1), uint16_t(b + 1), b});
    }
  }
}

void MakePlane(Mesh* mesh, float sx, float sz) {
  const float x = sx / 2, z = sz / 2;
  AddVertex(mesh, -x, 0, -z, 0, 1, 0, 0, 0);
  AddVertex(mesh, -x, 0, z, 0, 1, 0, 0, 1);
  AddVertex(mesh, x, 0, z, 0, 1, 0, 1, 1);
  AddVertex(mesh, x, 0, -z, 0, 1, 0, 1, 0);
  mesh->indices.insert(mesh->indices.end(), {0, 1, 2, 0, 2, 3});
}

void MakeStrip(Mesh* mesh, float length, float width, int segments) {
  for (int s = 0; s <= segments; ++s) {
    const float x = length * float(s) / float(segments), u = float(s) / float(segments);
    AddVertex(mesh, x, 0, -width / 2, 0, 1, 0, u, 0);
    AddVertex(mesh, x, 0, width / 2, 0, 1, 0, u, 1);
  }
  for (int s = 0; s < segments; ++s) {
    const uint16_t a = uint16_t(s * 2);
    mesh->indices.insert(mesh->indices.end(), {a, uint16_t(a + 1), uint16_t(a + 3), a, uint16_t(a + 3),
                                               uint16_t(a + 2)});
  }
}

// Row-vector local matrix: scale, then the rotations about x, y and z, then the translation.
void ComposeMatrix(const float t[3], const float r[3], const float s[3], KtMatrix* out) {
  MatrixIdentity(out);
  out->m[0][0] = s[0];
  out->m[1][1] = s[1];
  out->m[2][2] = s[2];
  const float rad = kPi / 180.0f;
  MatrixRotateX(out, out, std::sin(r[0] * rad), std::cos(r[0] * rad));
  MatrixRotateY(out, out, std::sin(r[1] * rad), std::cos(r[1] * rad));
  MatrixRotateZ(out, out, std::sin(r[2] * rad), std::cos(r[2] * rad));
  out->m[3][0] = t[0];
  out->m[3][1] = t[1];
  out->m[3][2] = t[2];
}

// Depth-first order of items given by name and parent name; false (with the
// faulty name) for an unknown parent or a loop.
template <typename T>
bool DepthFirst(const std::vector<T>& items, std::vector<std::pair<size_t, uint8_t>>* order, std::string* bad) {
  std::map<std::string, size_t> index;
  for (size_t i = 0; i < items.size(); ++i) index[items[i].name] = i;
  std::vector<std::vector<size_t>> children(items.size());
  std::vector<size_t> roots;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].parent.empty()) {
      roots.push_back(i);
      continue;
    }
    auto it = index.find(items[i].parent);
    if (it == index.end() || it->second == i) {
      *bad = items[i].name;
      return false;
    }
    children[it->second].push_back(i);
  }
  std::vector<std::pair<size_t, uint32_t>> stack;
  for (size_t r = roots.size(); r-- > 0;) stack.push_back({roots[r], 0});
  while (!stack.empty()) {
    auto [i, depth] = stack.back();
    stack.pop_back();
    if (depth > 255) {
      *bad = items[i].name;
      return false;
    }
    order->push_back({i, uint8_t(depth)});
    for (size_t c = children[i].size(); c-- > 0;) stack.push_back({children[i][c], depth + 1});
  }
  if (order->size() != items.size()) {  // a loop leaves nodes unreached
    for (size_t i = 0; i < items.size(); ++i) {
      bool seen = false;
      for (auto& o : *order) seen = seen || o.first == i;
      if (!seen) {
        *bad = items[i].name;
        return false;
      }
    }
  }
  return true;
}

// A collision-mesh statement: one more box or plane of the named mesh.
bool ParseCollisionLine(Parser& p, Description* d) {
  std::string name, shape;
  Description::CollisionShape c;
  if (!p.Word(&name) || !p.Word(&shape)) return false;
  if (shape == "box") {
    if (!p.Floats(c.size, 3)) return false;
  } else if (shape == "plane") {
    c.box = false;
    if (!p.Float(&c.size[0]) || !p.Float(&c.size[2])) return false;
  } else {
    return p.Fail("a collision shape is a box or a plane, not \"" + shape + "\"");
  }
  if (!(c.size[0] > 0 && c.size[2] > 0 && (!c.box || c.size[1] > 0))) return p.Fail("a collision shape has a size above 0");
  bool has_at = false, has_turn = false;
  while (!p.Done()) {
    std::string option;
    if (!p.Word(&option)) return false;
    if (option == "flags" && !c.has_flags) {
      std::string word;
      if (!p.Word(&word)) return false;
      char* end = nullptr;
      const unsigned long long v = std::strtoull(word.c_str(), &end, 0);
      if (end == word.c_str() || *end != '\0' || word[0] == '-' || v > 0xFFFFFFFFull) {
        return p.Fail("collision flags are a word (0x...), not \"" + word + "\"");
      }
      c.flags = uint32_t(v);
      c.has_flags = true;
    } else if (option == "flags") {
      return p.Fail("a collision shape has one \"flags\"");
    } else if (option == "at" && !has_at) {
      if (!p.Floats(c.at, 3)) return false;
      has_at = true;
    } else if (option == "turn" && !has_turn) {
      if (!p.Float(&c.turn)) return false;
      has_turn = true;
    } else if (option == "at" || option == "turn") {
      return p.Fail("a collision shape has one \"" + option + "\"");
    } else {
      return p.Fail("unknown collision option \"" + option + "\"");
    }
  }
  for (auto& [mesh, shapes] : d->collision_meshes) {
    if (mesh != name) continue;
    // The root entry and one per shape: the cell of a mesh holds at most 16.
    if (shapes.size() >= 15) return p.Fail("collision mesh \"" + name + "\" has 15 shapes already");
    // The flags are the mesh's: its lines agree on them.
    for (const Description::CollisionShape& other : shapes) {
      if (c.has_flags && other.has_flags && other.flags != c.flags) {
        char given[16];
        std::snprintf(given, sizeof given, "0x%x", other.flags);
        return p.Fail("collision mesh \"" + name + "\" has flags " + given + " already");
      }
    }
    shapes.push_back(c);
    return true;
  }
  d->collision_meshes.push_back({name, {c}});
  return true;
}

// A collision mesh's entries: a root around every shape, then each shape
// one level below it with its triangles as strips (a box's six faces, a
// plane's one, each a strip of two triangles).
SrdModelCollisionMesh MakeCollisionMesh(const std::vector<Description::CollisionShape>& shapes) {
  SrdModelCollisionMesh mesh;
  SrdModelCollisionMesh::Shape root;
  root.minimum = {3.4e38f, 3.4e38f, 3.4e38f};
  root.maximum = {-3.4e38f, -3.4e38f, -3.4e38f};
  mesh.shapes.push_back(root);
  for (const Description::CollisionShape& c : shapes) {
    SrdModelCollisionMesh::Shape s;
    s.depth = 1;
    s.has_mesh = true;
    const float half[3] = {c.size[0] * 0.5f, c.box ? c.size[1] * 0.5f : 0.0f, c.size[2] * 0.5f};
    // The turn about the vertical, as a node's matrix turns a point (row
    // vectors: x' = x cos + z sin, z' = z cos - x sin).
    const float radians = c.turn * 3.14159265f / 180.0f;
    const float cs = std::cos(radians), sn = std::sin(radians);
    auto place = [&](float x, float y, float z) {
      return std::array<float, 4>{c.at[0] + x * cs + z * sn, c.at[1] + y, c.at[2] + z * cs - x * sn, 1.0f};
    };
    if (c.box) {
      // Corner i: bit 0 high x, bit 1 high y, bit 2 high z.
      for (int i = 0; i < 8; ++i) {
        s.points.push_back(place((i & 1) != 0 ? half[0] : -half[0], (i & 2) != 0 ? half[1] : -half[1],
                                 (i & 4) != 0 ? half[2] : -half[2]));
      }
      static const uint16_t kFaces[6][4] = {{0, 2, 4, 6}, {1, 3, 5, 7}, {0, 1, 4, 5},
                                            {2, 3, 6, 7}, {0, 1, 2, 3}, {4, 5, 6, 7}};
      for (int f = 0; f < 6; ++f) {
        if (f != 0) s.indices.push_back(0xFFFF);
        s.indices.insert(s.indices.end(), kFaces[f], kFaces[f] + 4);
      }
    } else {
      for (int i = 0; i < 4; ++i) {
        s.points.push_back(place((i & 1) != 0 ? half[0] : -half[0], 0.0f, (i & 2) != 0 ? half[2] : -half[2]));
      }
      s.indices = {0, 1, 2, 3};
    }
    for (int k = 0; k < 3; ++k) {
      s.minimum[size_t(k)] = s.maximum[size_t(k)] = s.points[0][size_t(k)];
      for (const auto& point : s.points) {
        s.minimum[size_t(k)] = std::min(s.minimum[size_t(k)], point[size_t(k)]);
        s.maximum[size_t(k)] = std::max(s.maximum[size_t(k)], point[size_t(k)]);
      }
      mesh.shapes[0].minimum[size_t(k)] = std::min(mesh.shapes[0].minimum[size_t(k)], s.minimum[size_t(k)]);
      mesh.shapes[0].maximum[size_t(k)] = std::max(mesh.shapes[0].maximum[size_t(k)], s.maximum[size_t(k)]);
    }
    mesh.shapes.push_back(s);
  }
  return mesh;
}

// The volume-tree statements: a tree, then its nodes and entries.
bool ParseVolumeTreeLine(Parser& p, const std::string& verb, Description* d) {
  if (verb == "volumetree") {
    SrdVolumeTree tree;
    if (!p.Word(&tree.name)) return false;
    while (!p.Done()) {
      std::string option;
      int64_t value = 0;
      if (!p.Word(&option)) return false;
      if (option != "depth") return p.Fail("unknown volume tree option \"" + option + "\"");
      if (!p.Int(0, 65535, &value)) return false;
      tree.depth_count = int32_t(value);
    }
    d->volume_trees.push_back(tree);
    return true;
  }
  if (d->volume_trees.empty()) return p.Fail("a " + verb + " comes after a volumetree line");
  SrdVolumeTree& tree = d->volume_trees.back();
  if (verb == "volumenode") {
    SrdVolumeTree::Node node;
    int64_t level = 0;
    if (!p.Int(0, 65535, &level)) return false;
    node.level = uint16_t(level);
    const int32_t previous = tree.nodes.empty() ? -1 : tree.nodes.back().level;
    if (level > previous + 1) return p.Fail("a volume node is at most one level below the one before");
    while (!p.Done()) {
      std::string option;
      int64_t count = 0;
      if (!p.Word(&option)) return false;
      if (option != "items") return p.Fail("unknown volume node option \"" + option + "\"");
      if (!p.Int(0, 255, &count)) return false;
      node.item_count = uint16_t(count);
    }
    tree.nodes.push_back(node);
    return true;
  }
  SrdVolumeTree::Entry entry;
  if (!p.Word(&entry.name)) return false;
  while (!p.Done()) {
    std::string option;
    if (!p.Word(&option)) return false;
    if (option != "second") return p.Fail("unknown volume entry option \"" + option + "\"");
    if (!p.Word(&entry.second_name)) return false;
  }
  tree.entries.push_back(entry);
  return true;
}

// sampler ...; pattern ... (model_description_samplers.h).
bool ParseSamplerLine(Parser& p, const std::string& verb, Description* d) {
  std::vector<std::string> words;
  for (std::string w; !p.Done();) {
    p.Word(&w);
    words.push_back(w);
  }
  std::string error;
  return d->samplers.Parse(p.line(), verb, words, d->has_animation, &error) || p.Fail(error.substr(error.find(": ") + 2));
}

bool ParseLine(Parser& p, Description* d, Tree** tree, const std::map<std::string, int>& names_seen) {
  (void)names_seen;
  std::string verb;
  p.Word(&verb);
  if (verb == "material") {
    Material m;
    std::string kind;
    if (!p.Word(&m.name) || !p.Word(&kind)) return false;
    if (kind == "color") {
      if (!p.Floats(m.color, 3)) return false;
      if (!p.Done() && p.Peek() != "shaders" && !p.Float(&m.color[3])) return false;
    } else if (kind == "texture") {
      if (!p.Word(&m.texture)) return false;
    } else {
      return p.Fail("a material is \"color\" or \"texture\", not \"" + kind + "\"");
    }
    while (!p.Done()) {
      std::string option;
      p.Word(&option);
      if (option != "shaders") return p.Fail("unknown material option \"" + option + "\"");
      if (!p.Word(&m.vertex_shader) || !p.Word(&m.pixel_shader)) return false;
    }
    d->materials.push_back(m);
    return true;
  }
  if (verb == "mesh") {
    Mesh m;
    std::string shape;
    if (!p.Word(&m.name) || !p.Word(&shape)) return false;
    if (shape == "box") {
      float s[3];
      if (!p.Floats(s, 3)) return false;
      MakeBox(&m, s[0], s[1], s[2]);
    } else if (shape == "sphere") {
      float radius;
      int64_t segments = 16;
      if (!p.Float(&radius)) return false;
      if (!p.Done() && std::isdigit(static_cast<unsigned char>(p.Peek()[0])) && !p.Int(4, 64, &segments)) {
        return false;
      }
      MakeSphere(&m, radius, int(segments));
    } else if (shape == "plane") {
      float s[2];
      if (!p.Floats(s, 2)) return false;
      MakePlane(&m, s[0], s[1]);
    } else if (shape == "strip") {
      float s[2];
      int64_t segments;
      if (!p.Floats(s, 2) || !p.Int(1, 1000, &segments)) return false;
      MakeStrip(&m, s[0], s[1], int(segments));
    } else if (shape == "cloth") {
      // Made at the build, when the piece and its joints are known.
      if (!p.Word(&m.cloth)) return false;
    } else if (shape == "vertices") {
      int64_t count;
      if (!p.Int(3, 30000, &count)) return false;
      if (count % 3 != 0) return p.Fail("a vertex list is whole triangles: " + std::to_string(count) + " points");
      for (int64_t i = 0; i < count; i += 3) {
        float v[9];
        if (!p.Floats(v, 9)) return false;
        const float e1[3] = {v[3] - v[0], v[4] - v[1], v[5] - v[2]}, e2[3] = {v[6] - v[0], v[7] - v[1], v[8] - v[2]};
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& c : n) c = length > 0 ? c / length : 0;
        for (int k = 0; k < 3; ++k) {
          m.indices.push_back(uint16_t(m.positions.size() / 3));
          AddVertex(&m, v[k * 3], v[k * 3 + 1], v[k * 3 + 2], n[0], n[1], n[2], 0, 0);
        }
      }
    } else {
      return p.Fail("a mesh is a box, sphere, plane, strip or vertices, not \"" + shape + "\"");
    }
    while (!p.Done()) {
      std::string option;
      p.Word(&option);
      if (option == "material") {
        if (!p.Word(&m.material)) return false;
      } else if (option == "group") {
        if (!p.Word(&m.group)) return false;
      } else if (option == "double-sided") {
        m.double_sided = true;
      } else if (option == "joints") {
        if (!p.Word(&m.joint_a) || !p.Word(&m.joint_b)) return false;
      } else if (option == "along") {
        std::string axis;
        if (!p.Word(&axis)) return false;
        if (axis != "x" && axis != "y" && axis != "z") return p.Fail("along takes x, y or z, not \"" + axis + "\"");
        m.along = axis[0] - 'x';
      } else if (option == "at") {
        float at[3];
        if (!p.Floats(at, 3)) return false;
        for (size_t v = 0; v < m.positions.size(); ++v) m.positions[v] += at[v % 3];
      } else if (option == "width" && !m.cloth.empty()) {
        if (!p.Float(&m.cloth_width)) return false;
      } else {
        return p.Fail("unknown mesh option \"" + option + "\"");
      }
    }
    if (!m.cloth.empty() && !m.joint_a.empty()) return p.Fail("a cloth mesh follows its particles' joints, not joints A B");
    d->meshes.push_back(std::move(m));
    return true;
  }
  if (verb == "joint") {
    Joint j;
    if (!p.Word(&j.name)) return false;
    while (!p.Done()) {
      std::string option;
      p.Word(&option);
      if (option == "parent") {
        if (!p.Word(&j.parent)) return false;
      } else if (option == "at") {
        if (!p.Floats(j.at, 3)) return false;
      } else if (option == "limits") {
        // Degrees: minimum and maximum about x, then y, then z.
        if (!p.Floats(j.limits, 6)) return false;
        for (float& l : j.limits) l *= 3.1415927f / 180.0f;
      } else {
        return p.Fail("unknown joint option \"" + option + "\"");
      }
    }
    j.skeleton = d->skeletons.size() - 1;
    d->joints.push_back(j);
    return true;
  }
  if (verb == "light") {
    std::string name, kind;
    SrdModelLight light;
    if (!p.Word(&name) || !p.Word(&kind)) return false;
    const char* kinds[] = {"ambient", "directional", "point", "spot"};
    light.kind = 0;
    for (int k = 0; k < 4; ++k) light.kind = kind == kinds[k] ? uint8_t(k + 1) : light.kind;
    if (light.kind == 0) return p.Fail("a light is ambient, directional, point or spot, not \"" + kind + "\"");
    while (!p.Done()) {
      std::string option;
      p.Word(&option);
      float v[3];
      if (option == "color") {
        if (!p.Floats(v, 3)) return false;
        for (int k = 0; k < 3; ++k) light.color[k] = uint8_t(std::lround(std::fmin(std::fmax(v[k], 0.f), 1.f) * 255));
      } else if (option == "intensity") {
        if (!p.Float(&light.intensity)) return false;
      } else if (option == "range") {
        if (!p.Floats(light.attenuation, 2)) return false;
      } else if (option == "cone") {
        if (!p.Float(&light.cone_angle)) return false;
      } else {
        return p.Fail("unknown light option \"" + option + "\"");
      }
    }
    d->lights.push_back({name, light});
    return true;
  }
  if (verb == "tree") {
    Tree t;
    t.line = p.line();
    if (!p.Word(&t.name)) return false;
    while (!p.Done()) {
      std::string option;
      p.Word(&option);
      if (option != "attach") return p.Fail("unknown tree option \"" + option + "\"");
      if (!p.Word(&t.attach)) return false;
    }
    d->trees.push_back(t);
    *tree = &d->trees.back();
    return true;
  }
  if (verb == "node") {
    Node n;
    n.line = p.line();
    if (!p.Word(&n.name)) return false;
    while (!p.Done()) {
      std::string option;
      p.Word(&option);
      if (option == "parent") {
        if (!p.Word(&n.parent)) return false;
      } else if (option == "translate") {
        if (!p.Floats(n.translate, 3)) return false;
      } else if (option == "rotate") {
        if (!p.Floats(n.rotate, 3)) return false;
      } else if (option == "scale") {
        if (!p.Floats(n.scale, 3)) return false;
      } else if (option == "hidden") {
        n.hidden = true;
      } else if (option == "static") {
        n.is_static = true;
      } else if (option == "shared") {
        n.is_static = n.shared = true;
      } else if (option == "mesh" || option == "collision" || option == "light") {
        SrdModelSceneTree::Link link;
        link.kind = option == "mesh" ? 1 : option == "collision" ? 2 : 3;
        if (!p.Word(&link.target)) return false;
        if (n.links.size() >= 255) return p.Fail("a node holds at most 255 attachments");
        n.links.push_back(link);
      } else {
        return p.Fail("unknown node option \"" + option + "\"");
      }
    }
    if (*tree == nullptr) {
      d->trees.push_back(Tree{"scene", "", {}, p.line()});
      *tree = &d->trees.back();
    }
    (*tree)->nodes.push_back(n);
    return true;
  }
  if (verb == "group") {
    std::string name;
    if (!p.Word(&name)) return false;
    d->groups.push_back(name);
    return p.Done() || p.Fail("a group line names one group");
  }
  if (verb == "animation") {
    if (!p.Float(&d->duration)) return false;
    if (d->duration <= 0) return p.Fail("an animation lasts more than 0 frames");
    d->has_animation = true;
    return p.Done() || p.Fail("an animation line gives its duration only");
  }
  if (verb == "key") {
    if (!d->has_animation) return p.Fail("a key comes after an animation line");
    std::string node, channel;
    Key key{};
    if (!p.Word(&node) || !p.Float(&key.time) || !p.Word(&channel)) return false;
    key.channel = channel == "translate" ? 0 : channel == "rotate" ? 1 : channel == "scale" ? 2 : -1;
    if (key.channel < 0) return p.Fail("a key moves translate, rotate or scale, not \"" + channel + "\"");
    if (!p.Floats(key.v, 3)) return false;
    std::vector<Key>& keys = d->keys[node];
    for (const Key& k : keys) {
      if (k.channel == key.channel && k.time >= key.time) return p.Fail("keys of a channel go in rising time order");
    }
    keys.push_back(key);
    return p.Done() || p.Fail("too many words after a key");
  }
  if (verb == "visible") {
    if (!d->has_animation) return p.Fail("a key comes after an animation line");
    std::string node;
    float time, value;
    if (!p.Word(&node) || !p.Float(&time) || !p.Float(&value)) return false;
    auto& keys = d->visibility[node];
    if (!keys.empty() && keys.back().first >= time) return p.Fail("keys of a channel go in rising time order");
    keys.push_back({time, value});
    return p.Done() || p.Fail("too many words after a key");
  }
  if (verb == "volumetree" || verb == "volumenode" || verb == "volumeentry") return ParseVolumeTreeLine(p, verb, d);
  if (verb == "collision") return ParseCollisionLine(p, d);
  if (verb == "sampler" || verb == "pattern") return ParseSamplerLine(p, verb, d);
  return ParseSkeletonLine(p, verb, d);
}

bool Parse(const std::string& text, Description* d, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  Tree* tree = nullptr;
  std::map<std::string, int> names;
  while (std::getline(in, line)) {
    ++number;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> list;
    for (std::string w; words >> w;) list.push_back(w);
    if (list.empty()) continue;
    // Trees keep pointers into the list of trees: reserve so adding one never moves them.
    if (d->trees.capacity() == d->trees.size()) {
      const size_t at = tree != nullptr ? size_t(tree - d->trees.data()) : 0;
      d->trees.reserve(d->trees.size() * 2 + 4);
      if (tree != nullptr) tree = &d->trees[at];
    }
    Parser p(number, list);
    if (!ParseLine(p, d, &tree, names)) {
      *error = p.error();
      return false;
    }
  }
  return true;
}

template <typename T>
const T* FindNamed(const std::vector<T>& items, const std::string& name) {
  for (const T& item : items) {
    if (item.name == name) return &item;
  }
  return nullptr;
}

void PutFloat(std::vector<uint8_t>* out, float v) {
  uint8_t b[4];
  std::memcpy(b, &v, 4);
  out->insert(out->end(), b, b + 4);
}

// A cloth mesh: a vertex on each particle's joint (its bind position), wholly
// weighted to that joint, so the skinning lays the mesh onto the solved
// particles; neighbouring rows and columns make its triangles (a ring closes
// its last column onto the first). A one-column piece (a strand) is a ribbon
// of the mesh's width across x.
bool MakeClothMesh(const Description& d, Mesh* m, std::vector<std::string>* names,
                   std::vector<std::array<float, 4>>* weights, std::vector<std::array<uint32_t, 4>>* bones,
                   std::string* error) {
  const Cloth* cloth = nullptr;
  for (const Cloth& c : d.cloths) cloth = c.name == m->cloth ? &c : cloth;
  if (cloth == nullptr) {
    *error = "mesh \"" + m->name + "\" follows the unknown cloth \"" + m->cloth + "\"";
    return false;
  }
  const int columns = cloth->data.columns, rows = cloth->data.rows;
  const bool ring = (cloth->data.flags & 1) != 0 && columns > 2;
  const bool strand = columns == 1;
  std::vector<const Joint*> joints;
  float centre[3] = {0, 0, 0};
  for (const SrdModelCloth::Particle& particle : cloth->data.particles) {
    const Joint* j = FindNamed(d.joints, particle.bone);
    if (j == nullptr) {
      *error = "mesh \"" + m->name + "\": a particle of cloth \"" + m->cloth + "\" has no joint to follow";
      return false;
    }
    joints.push_back(j);
    for (int k = 0; k < 3; ++k) centre[k] += j->at[k] / float(cloth->data.particles.size());
    if (std::find(names->begin(), names->end(), j->name) == names->end()) names->push_back(j->name);
  }
  auto bone_of = [&](const Joint* j) {
    return uint32_t(std::find(names->begin(), names->end(), j->name) - names->begin());
  };
  const int across = strand ? 2 : columns;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < across; ++c) {
      const Joint* j = joints[size_t((strand ? 0 : c) + r * columns)];
      float p[3] = {j->at[0], j->at[1], j->at[2]};
      float n[3] = {0, 0, -1};
      if (strand) {
        p[0] += (c == 0 ? -0.5f : 0.5f) * m->cloth_width;
      } else {
        n[0] = p[0] - centre[0], n[1] = 0, n[2] = p[2] - centre[2];
        const float l = std::sqrt(n[0] * n[0] + n[2] * n[2]);
        if (l > 0) n[0] /= l, n[2] /= l;
      }
      AddVertex(m, p[0], p[1], p[2], n[0], n[1], n[2], float(c) / float(across > 1 ? across - 1 : 1),
                float(r) / float(rows > 1 ? rows - 1 : 1));
      weights->push_back({1.0f, 0.0f, 0.0f, 0.0f});
      bones->push_back({bone_of(j), 0u, 0u, 0u});
    }
  }
  const int spans = ring ? across : across - 1;
  for (int r = 0; r + 1 < rows; ++r) {
    for (int c = 0; c < spans; ++c) {
      const int c1 = (c + 1) % across;
      const uint16_t a = uint16_t(c + r * across), b = uint16_t(c1 + r * across);
      const uint16_t e = uint16_t(c + (r + 1) * across), f = uint16_t(c1 + (r + 1) * across);
      m->indices.insert(m->indices.end(), {a, b, e, b, f, e});
    }
  }
  if (m->indices.empty()) {
    *error = "mesh \"" + m->name + "\": cloth \"" + m->cloth + "\" has too few rows or columns for a surface";
    return false;
  }
  return true;
}

}  // namespace

uint64_t PackModelQuaternion(float x, float y, float z, float w) {
  float q[4] = {x, y, z, w};
  int largest = 0;
  for (int i = 1; i < 4; ++i) largest = std::fabs(q[i]) > std::fabs(q[largest]) ? i : largest;
  if (q[largest] < 0) {
    for (float& c : q) c = -c;
  }
  uint64_t packed = uint64_t(largest) << 60;
  int field = 0;
  for (int i = 0; i < 4; ++i) {
    if (i == largest) continue;
    float v = (q[i] / 1.4142135f + 0.5f) * 1048575.0f;
    v = std::fmin(std::fmax(v, 0.0f), 1048575.0f);
    packed |= uint64_t(std::lround(v)) << (20 * field++);
  }
  return packed;
}

// The attributes a description gives `item`: integers (decimal or 0x) and
// floats (with a '.') as 4 bytes each, "@TEXT" as a pointer to the text and
// "@" as a null pointer (8 bytes each).
bool AddItemAttributes(const Description& d, const std::string& item, SrdInfo* info, std::string* error) {
  for (const Description::ItemAttribute& a : d.item_attributes) {
    if (a.item != item) continue;
    std::vector<uint8_t> value;
    std::vector<std::pair<uint32_t, std::string>> texts;
    for (const std::string& w : a.words) {
      if (w[0] == '@') {
        if (w.size() > 1) texts.push_back({uint32_t(value.size()), w.substr(1)});
        value.resize(value.size() + 8, 0);
        continue;
      }
      char* end = nullptr;
      if (w.find('.') != std::string::npos) {
        const float f = std::strtof(w.c_str(), &end);
        if (end != w.c_str() && *end == '\0') {
          PutFloat(&value, f);
          continue;
        }
      } else {
        const long long v = std::strtoll(w.c_str(), &end, 0);
        if (end != w.c_str() && *end == '\0' && v >= -2147483648LL && v <= 4294967295LL) {
          const uint32_t u = uint32_t(v);
          for (int k = 0; k < 4; ++k) value.push_back(uint8_t(u >> (8 * k)));
          continue;
        }
      }
      *error = "line " + std::to_string(a.line) + ": \"" + w + "\" is not a number, \"@TEXT\" or \"@\"";
      return false;
    }
    const int32_t index = info->AddAttribute(a.name, value);
    for (const auto& [offset, text] : texts) {
      std::vector<uint8_t> bytes(text.begin(), text.end());
      bytes.push_back(0);
      info->AddAttributeRelocation(index, offset, info->AddChunk(bytes), 0);
    }
  }
  return true;
}

// One word per node in tree order for every node attribute named in the
// tree; a node without a value takes what the game reads when the attribute
// is absent ("OpbbLighMapData" has a second word after a non-zero first).
void AddNodeAttributes(const Description& d, const std::vector<std::string>& nodes, SrdInfo* info) {
  std::vector<std::string> names;
  for (const Description::NodeAttribute& a : d.node_attributes) {
    if (std::find(nodes.begin(), nodes.end(), a.node) == nodes.end()) continue;
    if (std::find(names.begin(), names.end(), a.name) == names.end()) names.push_back(a.name);
  }
  for (const std::string& name : names) {
    std::vector<uint8_t> value;
    const auto put = [&](int32_t v) {
      for (int k = 0; k < 4; ++k) value.push_back(uint8_t(uint32_t(v) >> (8 * k)));
    };
    const bool light_map = name == "OpbbLighMapData";
    for (const std::string& node : nodes) {
      const Description::NodeAttribute* given = nullptr;
      for (const Description::NodeAttribute& a : d.node_attributes) {
        if (a.node == node && a.name == name) given = &a;
      }
      const int32_t absent = name == "Op2EdgeChangeType" ? -1 : name == "OpbbShadowReceiverAlphaTest" ? 127 : 0;
      const int32_t first = given != nullptr ? given->values[0] : absent;
      put(first);
      if (light_map && first != 0) put(given->values.size() > 1 ? given->values[1] : 0);
    }
    info->AddAttribute(name, value);
  }
}

bool BuildModelFromDescription(const std::string& text, const std::string& base_directory,
                               const ModelPictureReader& read_picture, SrdImages* out, std::string* error) {
  Description d;
  if (!Parse(text, &d, error)) return false;
  SrdWriter writer;
  for (const Description::ItemAttribute& a : d.item_attributes) {
    const bool known = a.item == "scene" || FindNamed(d.materials, a.item) != nullptr ||
                       std::any_of(d.trees.begin(), d.trees.end(), [&](const Tree& t) { return t.name == a.item; });
    if (!known) {
      *error = "line " + std::to_string(a.line) + ": attribute of the unknown material or tree \"" + a.item + "\"";
      return false;
    }
  }
  for (const Description::NodeAttribute& a : d.node_attributes) {
    const bool known =
        std::any_of(d.trees.begin(), d.trees.end(), [&](const Tree& t) { return FindNamed(t.nodes, a.node); });
    if (!known) {
      *error = "line " + std::to_string(a.line) + ": attribute of the unknown node \"" + a.node + "\"";
      return false;
    }
  }

  std::vector<std::string> material_names;
  for (const Material& m : d.materials) material_names.push_back(m.name);
  if (!d.samplers.Check(material_names, error)) return false;

  // Joints first: meshes refer to them by index.
  std::vector<std::pair<size_t, uint8_t>> joint_order;
  std::string bad;
  if (!DepthFirst(d.joints, &joint_order, &bad)) {
    *error = "joint \"" + bad + "\" has an unknown parent or lies in a loop";
    return false;
  }

  for (const Material& m : d.materials) {
    SrdModelMaterial material;
    material.vertex_shader = m.vertex_shader;
    material.pixel_shader = m.pixel_shader;
    if (m.texture.empty()) {
      // A colour is drawn by the default shaders, which sample their colour
      // map: an 8 x 8 picture of it, its rim a quarter darker so that the
      // faces of a box stand apart without lighting.
      std::vector<uint8_t> rgba;
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          const float shade = x == 0 || y == 0 || x == 7 || y == 7 ? 0.75f : 1.0f;
          for (int k = 0; k < 3; ++k)
            rgba.push_back(uint8_t(std::lround(std::fmin(std::fmax(m.color[k] * shade, 0.f), 1.f) * 255)));
          rgba.push_back(uint8_t(std::lround(std::fmin(std::fmax(m.color[3], 0.f), 1.f) * 255)));
        }
      }
      SrdTexture texture;
      if (!BuildSrdTexture(m.name + "_tex", rgba.data(), 8, 8, SrdTextureEncoding::kRgba8, true, &texture, error) ||
          !AddSrdTexture(&writer, texture, error)) {
        return false;
      }
      SrdModelTextureInfo info;
      info.textures = {m.name + "_tex"};
      if (!SrdModelWriter::AddTextureInfo(&writer, SrdInfo(m.name + "_txi"), info, error)) return false;
      material.textures.push_back({m.name + "_txi", "colorMap"});
    }
    if (!m.texture.empty()) {
      const std::string path =
          m.texture[0] == '/' || base_directory.empty() ? m.texture : base_directory + "/" + m.texture;
      uint32_t width = 0, height = 0;
      std::vector<uint8_t> rgba;
      std::string reason;
      if (!read_picture || !read_picture(path, &width, &height, &rgba, &reason)) {
        *error = "material \"" + m.name + "\": cannot read " + path + (reason.empty() ? "" : ": " + reason);
        return false;
      }
      SrdTexture texture;
      if (!BuildSrdTexture(m.name + "_tex", rgba.data(), width, height, SrdTextureEncoding::kRgba8, true, &texture,
                           error) ||
          !AddSrdTexture(&writer, texture, error)) {
        return false;
      }
      SrdModelTextureInfo info;
      info.textures = {m.name + "_tex"};
      if (!SrdModelWriter::AddTextureInfo(&writer, SrdInfo(m.name + "_txi"), info, error)) return false;
      material.textures.push_back({m.name + "_txi", "colorMap"});
    }
    SrdInfo info(m.name);
    std::vector<uint8_t> color;
    for (float c : m.color) PutFloat(&color, c);
    info.AddAttribute("Color", color);
    if (!AddItemAttributes(d, m.name, &info, error)) return false;
    if (!d.samplers.Write(&writer, m.name, base_directory, read_picture, &material.textures, error)) return false;
    if (!SrdModelWriter::AddMaterial(&writer, info, material, error)) return false;
  }

  for (const Mesh& declared : d.meshes) {
    Mesh m = declared;
    // Per vertex: four weights and four indexes into the bone names.
    std::vector<std::string> bone_names;
    std::vector<std::array<float, 4>> weights;
    std::vector<std::array<uint32_t, 4>> bones;
    if (!m.cloth.empty() && !MakeClothMesh(d, &m, &bone_names, &weights, &bones, error)) return false;
    if (!m.material.empty() && FindNamed(d.materials, m.material) == nullptr) {
      *error = "mesh \"" + m.name + "\" names the unknown material \"" + m.material + "\"";
      return false;
    }
    if (!m.joint_a.empty() && (FindNamed(d.joints, m.joint_a) == nullptr || FindNamed(d.joints, m.joint_b) == nullptr)) {
      *error = "mesh \"" + m.name + "\" names an unknown joint";
      return false;
    }
    const bool skinned = !m.joint_a.empty() || !bone_names.empty();
    const size_t count = m.positions.size() / 3;
    if (count > 65535) {
      *error = "mesh \"" + m.name + "\" has more than 65535 vertices";
      return false;
    }
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (size_t v = 0; v < count; ++v) {
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::fmin(lo[k], m.positions[v * 3 + k]);
        hi[k] = std::fmax(hi[k], m.positions[v * 3 + k]);
      }
    }
    SrdVertexBuffer vb;
    vb.name = m.name + "_vb";
    vb.vertex_count = uint32_t(count);
    if (!skinned) {
      vb.elements = {{"", 0, 0, 1, 0, 3}, {"", 12, 0, 2, 0, 3}, {"", 24, 0, 4, 0, 2}};
      vb.streams = {{0, 32}};
      for (size_t v = 0; v < count; ++v) {
        for (int k = 0; k < 3; ++k) PutFloat(&vb.vertex_data, m.positions[v * 3 + k]);
        for (int k = 0; k < 3; ++k) PutFloat(&vb.vertex_data, m.normals[v * 3 + k]);
        for (int k = 0; k < 2; ++k) PutFloat(&vb.vertex_data, m.uvs[v * 2 + k]);
      }
    } else {
      // The layout compute skinning reads: the moved elements as four floats
      // in the first stream, four weights and four 32-bit bone indices in the
      // second, the rest after them.
      vb.elements = {{"", 0, 0, 1, 0, 4}, {"", 16, 0, 2, 0, 4}, {"", 0, 1, 7, 0, 4}, {"", 16, 1, 8, 0, 44},
                     {"", 0, 2, 4, 0, 2}};
      if (bone_names.empty()) {
        // Joints A B: the weights run from A at the low end of the axis to B at the high end.
        bone_names = {m.joint_a, m.joint_b};
        const int a = m.along;
        const float span = hi[a] - lo[a];
        for (size_t v = 0; v < count; ++v) {
          const float b = span > 0 ? (m.positions[v * 3 + size_t(a)] - lo[a]) / span : 0.0f;
          weights.push_back({1.0f - b, b, 0.0f, 0.0f});
          bones.push_back({0u, 1u, 0u, 0u});
        }
      }
      vb.names = bone_names;
      const uint32_t n = uint32_t(count);
      vb.streams = {{0, 32}, {n * 32, 32}, {n * 64, 8}};
      for (size_t v = 0; v < count; ++v) {
        for (int k = 0; k < 3; ++k) PutFloat(&vb.vertex_data, m.positions[v * 3 + k]);
        PutFloat(&vb.vertex_data, 1.0f);
        for (int k = 0; k < 3; ++k) PutFloat(&vb.vertex_data, m.normals[v * 3 + k]);
        PutFloat(&vb.vertex_data, 0.0f);
      }
      for (size_t v = 0; v < count; ++v) {
        for (float c : weights[v]) PutFloat(&vb.vertex_data, c);
        for (uint32_t index : bones[v]) {
          for (int byte = 0; byte < 4; ++byte) vb.vertex_data.push_back(uint8_t(index >> (8 * byte)));
        }
      }
      for (size_t v = 0; v < count; ++v) {
        for (int k = 0; k < 2; ++k) PutFloat(&vb.vertex_data, m.uvs[v * 2 + k]);
      }
    }
    vb.index_lists = {{SrdIndexBytes16(m.indices), {}}};
    vb.box = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2, 1, 0, 0, 0, 1, 0, 0, 0, 1,
              (hi[0] - lo[0]) / 2, (hi[1] - lo[1]) / 2, (hi[2] - lo[2]) / 2};
    if (!AddSrdVertexBuffer(&writer, vb, error)) return false;
    SrdModelMesh mesh;
    mesh.vertex_buffer = vb.name;
    mesh.material = m.material;
    mesh.mask_group = m.group;
    mesh.flags = m.double_sided ? 1 : 0;
    if (!SrdModelWriter::AddMesh(&writer, SrdInfo(m.name), mesh, error)) return false;
  }

  SrdModelScene scene;
  for (const Tree& t : d.trees) scene.first.push_back(t.name);
  SrdInfo scene_info("scene");
  if (!AddItemAttributes(d, "scene", &scene_info, error)) return false;
  if (!d.trees.empty() && !SrdModelWriter::AddScene(&writer, scene_info, scene, error)) return false;

  for (const Tree& t : d.trees) {
    std::vector<std::pair<size_t, uint8_t>> order;
    if (!DepthFirst(t.nodes, &order, &bad)) {
      *error = "tree \"" + t.name + "\": node \"" + bad + "\" has an unknown parent or lies in a loop";
      return false;
    }
    int roots = 0;
    for (const Node& n : t.nodes) roots += n.parent.empty();
    if (roots != 1) {
      *error = "tree \"" + t.name + "\" has " + std::to_string(roots) + " root nodes (one is needed)";
      return false;
    }
    SrdModelSceneTree tree;
    for (auto [i, depth] : order) {
      const Node& n = t.nodes[i];
      for (const auto& link : n.links) {
        const bool known = link.kind == 1   ? FindNamed(d.meshes, link.target) != nullptr
                           : link.kind == 3 ? std::any_of(d.lights.begin(), d.lights.end(),
                                                          [&](const auto& l) { return l.first == link.target; })
                                            : true;
        if (!known) {
          *error = "line " + std::to_string(n.line) + ": node \"" + n.name + "\" names the unknown " +
                   (link.kind == 1 ? "mesh" : "light") + " \"" + link.target + "\"";
          return false;
        }
      }
      SrdModelSceneTree::Node node;
      node.name = n.name;
      node.depth = depth;
      node.flags = uint8_t((n.hidden ? 0 : 1) | (n.is_static ? 2 : 0) | (n.shared ? 4 : 0));
      KtMatrix m;
      ComposeMatrix(n.translate, n.rotate, n.scale, &m);
      std::memcpy(node.matrix.data(), &m, 64);
      node.links = n.links;
      tree.nodes.push_back(node);
    }
    SrdInfo info(t.name);
    if (!t.attach.empty()) {
      std::vector<uint8_t> value(t.attach.begin(), t.attach.end());
      value.push_back(0);
      info.AddAttribute("AttachName", value);
    }
    std::vector<std::string> node_names;
    for (auto [i, depth] : order) node_names.push_back(t.nodes[i].name);
    AddNodeAttributes(d, node_names, &info);
    if (!AddItemAttributes(d, t.name, &info, error)) return false;
    if (!SrdModelWriter::AddSceneTree(&writer, info, tree, error)) return false;
  }

  for (size_t s = 0; s < d.skeletons.size(); ++s) {
    const Skeleton& decl = d.skeletons[s];
    SrdModelSkeleton skeleton;
    skeleton.attach_name = decl.attach;
    const Joint* attach = decl.attach.empty() ? nullptr : FindNamed(d.joints, decl.attach);
    for (auto [i, depth] : joint_order) {
      const Joint& j = d.joints[i];
      if (j.skeleton != s) continue;
      if (!j.parent.empty() && FindNamed(d.joints, j.parent)->skeleton != s) {
        *error = "joint \"" + j.name + "\" has its parent in another skeleton (use skeleton ... attach)";
        return false;
      }
      SrdModelSkeleton::Bone bone;
      bone.name = j.name;
      bone.depth = depth;
      const Joint* parent = j.parent.empty() ? attach : FindNamed(d.joints, j.parent);
      for (int k = 0; k < 3; ++k) {
        bone.bind_local[9 + k] = j.at[k] - (parent != nullptr ? parent->at[k] : 0.0f);
        bone.inverse_bind[9 + k] = -j.at[k];
      }
      for (int k = 0; k < 6; ++k) bone.rotation_limits[size_t(k)] = j.limits[k];
      skeleton.bones.push_back(bone);
    }
    if (skeleton.bones.empty()) continue;
    // Hierarchy codes: -1 (255) when the next joint is a child, else the
    // number of levels the next joint's parent lies up (the last joint
    // returns to the top).
    for (size_t b = 0; b < skeleton.bones.size(); ++b) {
      const int32_t depth = skeleton.bones[b].depth;
      const int32_t next = b + 1 < skeleton.bones.size() ? skeleton.bones[b + 1].depth : 0;
      skeleton.bones[b].branch_end = uint8_t(next > depth ? 255 : depth - next);
    }
    if (!SrdModelWriter::AddSkeleton(&writer, SrdInfo(decl.name), skeleton, error)) return false;
  }

  for (const Cloth& c : d.cloths) {
    for (const SrdModelCloth::Particle& particle : c.data.particles) {
      if (!particle.bone.empty() && FindNamed(d.joints, particle.bone) == nullptr) {
        *error = "cloth \"" + c.name + "\" pins the unknown joint \"" + particle.bone + "\"";
        return false;
      }
    }
    for (const SrdModelCloth::Collision& collision : c.data.collisions) {
      if (FindNamed(d.joints, collision.bone_a) == nullptr || FindNamed(d.joints, collision.bone_b) == nullptr) {
        *error = "cloth \"" + c.name + "\" has a capsule on an unknown joint";
        return false;
      }
    }
    if (FindNamed(d.joints, c.data.root_bone) == nullptr) {
      *error = "cloth \"" + c.name + "\" hangs from the unknown joint \"" + c.data.root_bone + "\"";
      return false;
    }
    if (!SrdModelWriter::AddCloth(&writer, SrdInfo(c.name), c.data, error)) return false;
  }

  for (const auto& [name, light] : d.lights) {
    if (!SrdModelWriter::AddLight(&writer, SrdInfo(name), light, error)) return false;
  }

  if (d.has_animation) {
    SrdModelAnimation animation;
    animation.duration = d.duration;
    for (const auto& [name, keys] : d.keys) {
      SrdModelAnimation::Track track;
      track.name = name;
      std::vector<Key> all = keys;
      const Joint* joint_pose = FindNamed(d.joints, name);
      const Node* node_pose = nullptr;
      for (const Tree& t : d.trees) {
        if (node_pose == nullptr) node_pose = FindNamed(t.nodes, name);
      }
      const bool joint = joint_pose != nullptr;
      const bool node = node_pose != nullptr;
      if (!joint && !node) {
        *error = "animation keys name \"" + name + "\", which is neither a node nor a joint";
        return false;
      }
      // A channel the description does not key holds the node's own pose:
      // one key of it, as exported animations carry every channel of a node
      // they move (a channel without keys plays as zero translation, no
      // rotation and unit scale). A joint's channels are relative to its bind
      // pose, so a joint's rest is that identity.
      for (int channel = 0; channel < 3; ++channel) {
        bool keyed = false;
        for (const Key& k : keys) keyed = keyed || k.channel == channel;
        if (keyed) continue;
        Key rest{};
        rest.channel = channel;
        const float* pose = channel == 0 ? (joint ? nullptr : node_pose->translate)
                            : channel == 1 ? (joint ? nullptr : node_pose->rotate)
                                           : (joint ? nullptr : node_pose->scale);
        for (int k = 0; k < 3; ++k) rest.v[k] = pose != nullptr ? pose[k] : (channel == 2 ? 1.0f : 0.0f);
        all.push_back(rest);
      }
      for (const Key& k : all) {
        track.times[k.channel].push_back(k.time);
        if (k.channel == 0) track.translations.push_back({k.v[0], k.v[1], k.v[2], 1.0f});
        if (k.channel == 2) track.scales.push_back({k.v[0], k.v[1], k.v[2], 0.0f});
        if (k.channel == 1) track.rotations.push_back(PackModelRotationDegrees(k.v));
      }
      animation.tracks[joint ? 0 : 1].push_back(track);
    }
    for (const auto& [name, keys] : d.visibility) {
      SrdModelAnimation::ValueTrack track;
      track.name = name;
      track.code = 0;
      track.default_value = 1.0f;
      for (const auto& [time, value] : keys) {
        track.times.push_back(time);
        track.values.push_back(value);
      }
      animation.value_tracks.push_back(track);
    }
    if (!d.samplers.AddPatternTracks(&animation, error)) return false;
    if (!SrdModelWriter::AddAnimation(&writer, SrdInfo("animation"), animation, error)) return false;
  }
  for (const SrdVolumeTree& tree : d.volume_trees) {
    if (!AddSrdVolumeTree(&writer, tree, error)) return false;
  }
  for (const auto& [name, shapes] : d.collision_meshes) {
    SrdInfo info(name);
    // The flags word the game's collision mesh reads (its map collision parameter).
    for (const Description::CollisionShape& c : shapes) {
      if (!c.has_flags) continue;
      std::vector<uint8_t> word;
      for (int k = 0; k < 4; ++k) word.push_back(uint8_t(c.flags >> (8 * k)));
      info.AddAttribute("Op2MapCollisionParameter", word);
      break;
    }
    if (!SrdModelWriter::AddCollisionMesh(&writer, info, MakeCollisionMesh(shapes), error)) return false;
  }
  return writer.Finish(out, error);
}

uint64_t PackModelRotationDegrees(const float (&degrees)[3]) {
  const float zero[3] = {0, 0, 0}, one[3] = {1, 1, 1};
  KtMatrix m;
  ComposeMatrix(zero, degrees, one, &m);
  KtQuaternion q;
  QuaternionFromMatrix(&q, &m);
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return PackModelQuaternion(q.x / length, q.y / length, q.z / length, q.w / length);
}
