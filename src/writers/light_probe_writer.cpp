#include "writers/light_probe_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr size_t kHeaderSize = 16;
constexpr size_t kProbeSize = 208;
constexpr size_t kNodeSize = 20;

struct TreeNode {
  float split = 0.0f;
  int16_t probe = -1;
  int16_t below = -1;  // taken when split > q: the lower side
  int16_t above = -1;  // taken when split <= q: the upper side
  uint16_t size = 1;
  uint16_t probes = 0;
  uint8_t axis = 0;
  int8_t depth = 0;
  uint8_t side = 0;
};

class TreeBuilder {
 public:
  explicit TreeBuilder(const std::vector<LightProbeSource>& probes) : probes_(probes) {}

  int32_t Build(std::vector<int32_t> members, int32_t depth, uint8_t side) {
    const int32_t index = static_cast<int32_t>(nodes_.size());
    nodes_.emplace_back();
    nodes_[index].depth = static_cast<int8_t>(depth);
    nodes_[index].side = side;
    nodes_[index].probes = static_cast<uint16_t>(members.size());
    if (members.size() == 1) {
      nodes_[index].probe = static_cast<int16_t>(members[0]);
      return index;
    }
    // The widest axis, split at the median: halves of nearly equal size.
    int32_t axis = 0;
    float widest = -1.0f;
    for (int32_t a = 0; a < 3; ++a) {
      float lo = probes_[members[0]].position[a], hi = lo;
      for (int32_t m : members) {
        lo = std::min(lo, probes_[m].position[a]);
        hi = std::max(hi, probes_[m].position[a]);
      }
      if (hi - lo > widest) widest = hi - lo, axis = a;
    }
    std::stable_sort(members.begin(), members.end(),
                     [&](int32_t a, int32_t b) { return probes_[a].position[axis] < probes_[b].position[axis]; });
    const size_t half = members.size() / 2;
    // Lower side: coordinates at or below the split; upper: at or above.
    const float split = probes_[members[half]].position[axis];
    nodes_[index].axis = static_cast<uint8_t>(axis);
    nodes_[index].split = split;
    const int32_t below = Build(std::vector<int32_t>(members.begin(), members.begin() + half), depth + 1, 0);
    const int32_t above = Build(std::vector<int32_t>(members.begin() + half, members.end()), depth + 1, 1);
    nodes_[index].below = static_cast<int16_t>(below);
    nodes_[index].above = static_cast<int16_t>(above);
    nodes_[index].size = static_cast<uint16_t>(nodes_.size() - index);
    return index;
  }

  const std::vector<TreeNode>& nodes() const { return nodes_; }

 private:
  const std::vector<LightProbeSource>& probes_;
  std::vector<TreeNode> nodes_;
};

template <typename T>
void Put(std::vector<uint8_t>* out, size_t offset, T value) {
  std::memcpy(out->data() + offset, &value, sizeof(T));
}

}  // namespace

bool BuildLightProbeSet(const std::vector<LightProbeSource>& probes, std::vector<uint8_t>* out, std::string* error) {
  if (probes.size() < 4) {
    *error = "a probe set needs at least 4 probes (" + std::to_string(probes.size()) + " given)";
    return false;
  }
  // 2n - 1 nodes must fit the tree's signed 16-bit node indexes.
  if (probes.size() > 16384) {
    *error = "at most 16384 probes fit one set (" + std::to_string(probes.size()) + " given)";
    return false;
  }
  for (size_t i = 0; i < probes.size(); ++i) {
    bool finite = true;
    for (float v : probes[i].position) finite = finite && std::isfinite(v);
    for (float v : probes[i].sh) finite = finite && std::isfinite(v);
    if (!finite) {
      *error = "probe " + std::to_string(i) + ": a position or coefficient that is not a finite number";
      return false;
    }
  }
  std::vector<int32_t> members(probes.size());
  for (size_t i = 0; i < probes.size(); ++i) members[i] = static_cast<int32_t>(i);
  TreeBuilder builder(probes);
  builder.Build(members, 0, 0);
  const std::vector<TreeNode>& nodes = builder.nodes();
  const size_t tree_offset = kHeaderSize + probes.size() * kProbeSize;
  out->assign(tree_offset + nodes.size() * kNodeSize, 0);
  std::memcpy(out->data(), "LPS\0", 4);
  Put<uint32_t>(out, 4, static_cast<uint32_t>(kHeaderSize));
  Put<uint32_t>(out, 8, static_cast<uint32_t>(tree_offset));
  Put<uint16_t>(out, 12, static_cast<uint16_t>(probes.size()));
  for (size_t i = 0; i < probes.size(); ++i) {
    const size_t at = kHeaderSize + i * kProbeSize;
    for (int32_t a = 0; a < 3; ++a) Put<float>(out, at + 4 * a, probes[i].position[a]);
    Put<float>(out, at + 12, 1.0f);
    for (int32_t k = 0; k < 48; ++k) Put<float>(out, at + 16 + 4 * k, probes[i].sh[k]);
  }
  for (size_t i = 0; i < nodes.size(); ++i) {
    const TreeNode& n = nodes[i];
    const size_t at = tree_offset + i * kNodeSize;
    Put<float>(out, at, n.split);
    Put<int16_t>(out, at + 4, n.probe);
    Put<int16_t>(out, at + 6, n.below);
    Put<int16_t>(out, at + 8, n.above);
    Put<uint16_t>(out, at + 10, n.size);
    Put<uint16_t>(out, at + 12, n.probes);
    (*out)[at + 14] = n.axis;
    (*out)[at + 15] = static_cast<uint8_t>(n.depth);
    // This node's depth minus the next node's (the last is followed by depth 0).
    const int32_t next_depth = i + 1 < nodes.size() ? nodes[i + 1].depth : 0;
    (*out)[at + 16] = static_cast<uint8_t>(static_cast<int8_t>(n.depth - next_depth));
    (*out)[at + 17] = n.side;
  }
  return true;
}
