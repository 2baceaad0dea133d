#include "model/kt_light_probe.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "kernel/byte_order.h"
#include "model/sh_basis.h"

namespace {

constexpr size_t kProbeSize = 208;
constexpr size_t kNodeSize = 20;

// The byte of a texel value: its integer part of 0 to 1 times 255. Finite
// coefficients can still sum past the float range, and infinity times the
// scale 0 is no number: such a value gives 0, one past 1 gives 255.
uint8_t TexelByte(float value) {
  if (!(value > 0.0f)) return 0;
  return value < 1.0f ? static_cast<uint8_t>(value * 255.0f) : uint8_t{255};
}

void InsertNearest(const KtLightProbeSet& set, const float q[3], int32_t probe, KtLightProbeNearest* out) {
  const float* p = set.probes[probe].position;
  const float dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
  const float squared = dx * dx + dy * dy + dz * dz;
  const float distance = squared > 0.0f ? std::sqrt(squared) : 0.0f;
  for (int32_t slot = 0; slot < 4; ++slot) {
    // An empty slot takes any probe: probes far enough apart for the squared
    // distance to pass the float range still fill the four.
    if (out->index[slot] >= 0 && out->distance[slot] <= distance) continue;
    for (int32_t k = 3; k > slot; --k) {
      out->distance[k] = out->distance[k - 1];
      out->index[k] = out->index[k - 1];
    }
    out->distance[slot] = distance;
    out->index[slot] = probe;
    return;
  }
}

// Offers every probe of the subtree at `root`; inner nodes whose side of the
// parent's split lies farther than the current fourth distance are skipped
// with their subtree. `prune` is false for the subtree the descent ended in.
void VisitSubtree(const KtLightProbeSet& set, const float q[3], int32_t root, bool prune, KtLightProbeNearest* out) {
  const int32_t end = root + set.nodes[root].size;
  for (int32_t i = root; i < end;) {
    const KtLightProbeNode& node = set.nodes[i];
    if (node.probe >= 0) {
      InsertNearest(set, q, node.probe, out);
      ++i;
      continue;
    }
    if (prune && i != root) {
      // The parent is the nearest earlier node one level up.
      int32_t parent = i - 1;
      while (parent > root && set.nodes[parent].depth >= node.depth) --parent;
      const KtLightProbeNode& up = set.nodes[parent];
      const float r = out->distance[3];
      const float c = q[up.axis];
      const bool far = node.side == 0 ? up.split <= c - r : c + r <= up.split;
      if (far) {
        i += node.size;
        continue;
      }
    }
    ++i;
  }
}

// The search walks a subtree as the run of nodes it spans and skips one by
// its size, so the stored tree must be laid out depth first: a node's
// children follow it, the first right after it, the second right after the
// first's subtree, and the two fill its subtree with nothing shared or left
// over; a node without children spans itself alone. Each child lies on the
// side of the split it is taken for, the probe counts are those below, and
// every probe sits in one node. Otherwise a probe could be offered twice, or
// a pruned walk skip the nearest (the wrong light).
bool CheckTreeShape(const KtLightProbeSet* set, std::string* error) {
  const int32_t count = static_cast<int32_t>(set->nodes.size());
  std::vector<int32_t> holder(set->probes.size(), -1);
  // Probes below each node, summed from the last node back (children follow their parent).
  std::vector<uint32_t> below(set->nodes.size(), 0);
  for (int32_t i = count - 1; i >= 0; --i) {
    const KtLightProbeNode& n = set->nodes[i];
    const std::string at = "tree node " + std::to_string(i) + ": ";
    int32_t next = i + 1;  // where the next child must start
    uint32_t probes = n.probe >= 0 ? 1 : 0;
    const int32_t children[2] = {n.below, n.above};
    const bool belowFirst = n.above < 0 || (n.below >= 0 && n.below < n.above);
    for (int32_t k = 0; k < 2; ++k) {
      const int32_t child = children[belowFirst ? k : 1 - k];
      if (child < 0) continue;
      if (child != next) {
        *error = at + "child " + std::to_string(child) +
                 (child < next ? " overlaps another subtree" : " leaves a gap") + " (its place is node " +
                 std::to_string(next) + ")";
        return false;
      }
      probes += below[child];
      next = child + set->nodes[child].size;
    }
    for (int32_t side = 0; side < 2; ++side) {
      if (children[side] >= 0 && set->nodes[children[side]].side != side) {
        *error = at + "child " + std::to_string(children[side]) + " is marked for the other side of the split";
        return false;
      }
    }
    if (next != i + n.size) {
      *error = at + "its children span " + std::to_string(next - i - 1) + " of the " + std::to_string(n.size - 1) +
               " nodes below it";
      return false;
    }
    if (probes != n.probes) {
      *error = at + "counts " + std::to_string(n.probes) + " probes below it, it has " + std::to_string(probes);
      return false;
    }
    below[i] = probes;
    if (n.probe >= 0) {
      if (holder[n.probe] >= 0) {
        *error = at + "probe " + std::to_string(n.probe) + " sits in node " + std::to_string(holder[n.probe]) + " too";
        return false;
      }
      holder[n.probe] = i;
    }
  }
  // A probe the tree leaves out is never found: the nearest four could not
  // be filled from a tree of fewer.
  if (count > 0 && below[0] != set->probes.size()) {
    *error = "the tree holds " + std::to_string(below[0]) + " of the " + std::to_string(set->probes.size()) + " probes";
    return false;
  }
  return true;
}

}  // namespace

bool ReadLightProbeSet(const uint8_t* bytes, size_t size, KtLightProbeSet* set, std::string* error) {
  *set = KtLightProbeSet{};
  if (bytes == nullptr || size < 16) {
    *error = "probe set shorter than its 16-byte header";
    return false;
  }
  const uint32_t probe_offset = ReadLe<uint32_t>(bytes + 4);
  const uint32_t tree_offset = ReadLe<uint32_t>(bytes + 8);
  const uint16_t count = ReadLe<uint16_t>(bytes + 12);
  if (count < 4) {
    *error = "probe set has " + std::to_string(count) + " probes (at least 4 needed)";
    return false;
  }
  if (uint64_t{probe_offset} + uint64_t{count} * kProbeSize > size) {
    *error = "probe records (" + std::to_string(count) + " at offset " + std::to_string(probe_offset) +
             ") run past the set's " + std::to_string(size) + " bytes";
    return false;
  }
  if (uint64_t{tree_offset} + kNodeSize > size) {
    *error = "tree offset " + std::to_string(tree_offset) + " leaves no room for the root";
    return false;
  }
  const uint16_t node_count = ReadLe<uint16_t>(bytes + tree_offset + 10);
  if (node_count == 0 || uint64_t{tree_offset} + uint64_t{node_count} * kNodeSize > size) {
    *error = "tree of " + std::to_string(node_count) + " nodes runs past the set's bytes";
    return false;
  }
  set->probes.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = bytes + probe_offset + i * kProbeSize;
    KtLightProbeRecord& probe = set->probes[i];
    std::memcpy(probe.position, p, 16);
    std::memcpy(probe.sh, p + 16, 192);
    // A value that is no number would make every distance or light it meets
    // none either.
    for (int32_t a = 0; a < 3; ++a) {
      if (!std::isfinite(probe.position[a])) {
        *error = "probe " + std::to_string(i) + ": position " + "xyz"[a] + " is not a finite number";
        return false;
      }
    }
    for (int32_t k = 0; k < 48; ++k) {
      if (!std::isfinite(probe.sh[k])) {
        *error = "probe " + std::to_string(i) + ": coefficient " + std::to_string(k) + " is not a finite number";
        return false;
      }
    }
  }
  set->nodes.resize(node_count);
  for (uint32_t i = 0; i < node_count; ++i) {
    const uint8_t* p = bytes + tree_offset + i * kNodeSize;
    KtLightProbeNode& n = set->nodes[i];
    n = KtLightProbeNode{ReadLe<float>(p), ReadLe<int16_t>(p + 4), ReadLe<int16_t>(p + 6), ReadLe<int16_t>(p + 8),
                         ReadLe<uint16_t>(p + 10), ReadLe<uint16_t>(p + 12), p[14], static_cast<int8_t>(p[15]),
                         static_cast<int8_t>(p[16]), p[17]};
  }
  // Every index the search follows stays inside the set: children after
  // their parent and inside its subtree, subtrees inside the tree, probes
  // among the records, axes 0-2.
  for (uint32_t i = 0; i < node_count; ++i) {
    const KtLightProbeNode& n = set->nodes[i];
    const std::string at = "tree node " + std::to_string(i) + ": ";
    if (n.size == 0 || i + n.size > node_count) {
      *error = at + "subtree of " + std::to_string(n.size) + " nodes runs past the tree";
      return false;
    }
    if (n.axis > 2) {
      *error = at + "split axis " + std::to_string(n.axis);
      return false;
    }
    if (n.probe < -1 || n.probe >= count) {
      *error = at + "probe index " + std::to_string(n.probe) + " of " + std::to_string(count);
      return false;
    }
    if (n.probes < 1 || n.probes > count) {
      *error = at + "counts " + std::to_string(n.probes) + " probes below it";
      return false;
    }
    for (int16_t child : {n.below, n.above}) {
      if (child == -1) continue;
      if (child <= static_cast<int32_t>(i) || child >= static_cast<int32_t>(i + n.size) ||
          child + set->nodes[child].size > static_cast<int32_t>(i + n.size)) {
        *error = at + "child " + std::to_string(child) + " outside its subtree";
        return false;
      }
      if (set->nodes[child].depth != n.depth + 1) {
        *error = at + "child " + std::to_string(child) + " is not one level down";
        return false;
      }
    }
    if (i > 0 && n.depth <= 0) {
      *error = at + "depth " + std::to_string(n.depth) + " below the root";
      return false;
    }
  }
  if (set->nodes[0].size != node_count || set->nodes[0].depth != 0) {
    *error = "the root does not span the tree";
    return false;
  }
  return CheckTreeShape(set, error);
}

void FindNearestProbes(const KtLightProbeSet& set, const float q[3], KtLightProbeNearest* out) {
  for (int32_t k = 0; k < 4; ++k) {
    out->distance[k] = 3.4028235e38f;
    out->index[k] = -1;
  }
  // Descend while the chosen side still holds four probes. The lists keep
  // their room on the thread: each character's light asks every frame.
  thread_local std::vector<int32_t> path;
  thread_local std::vector<int32_t> other;
  path.clear();
  other.clear();
  int32_t node = 0;
  for (;;) {
    const KtLightProbeNode& n = set.nodes[node];
    const int32_t take = n.split > q[n.axis] ? n.below : n.above;
    const int32_t skip = take == n.below ? n.above : n.below;
    if (take < 0 || set.nodes[take].probes < 4) break;
    path.push_back(node);
    other.push_back(skip);
    node = take;
  }
  VisitSubtree(set, q, node, false, out);
  for (size_t k = path.size(); k-- > 0;) {
    if (other[k] < 0) continue;
    const KtLightProbeNode& n = set.nodes[path[k]];
    const float r = out->distance[3];
    const float c = q[n.axis];
    const bool within = n.split <= c ? c - r < n.split : n.split < c + r;
    if (within) VisitSubtree(set, q, other[k], true, out);
  }
}

void EvaluateLightProbe(const KtLightProbeSet& set, const float* basis, const float position[3], int32_t bands,
                        float rate, float history[48], uint8_t texels[256]) {
  bands = bands <= 0 ? 1 : (bands > 4 ? 4 : bands);
  const int32_t used = bands * bands;
  KtLightProbeNearest nearest;
  FindNearestProbes(set, position, &nearest);
  float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
  if (!(nearest.distance[0] < 0.0001f)) {
    float sum = 0.0f;
    float inverse[4];
    for (int32_t k = 0; k < 4; ++k) sum += inverse[k] = 1.0f / std::sqrt(nearest.distance[k]);
    // Probes all out of the float range weigh nothing: the nearest one lights
    // alone rather than every weight becoming no number.
    if (sum > 0.0f && std::isfinite(sum)) {
      for (int32_t k = 0; k < 4; ++k) weights[k] = inverse[k] / sum;
    }
  }
  for (int32_t c = 0; c < 48; ++c) {
    float blended = 0.0f;
    for (int32_t k = 0; k < 4; ++k) {
      if (nearest.index[k] >= 0) blended += weights[k] * set.probes[nearest.index[k]].sh[c];
    }
    history[c] = rate * blended + (1.0f - rate) * history[c];
  }
  for (int32_t t = 0; t < 64; ++t) {
    const float* b = basis + t * kKtShCoefficients;
    float value[3];
    for (int32_t c = 0; c < 3; ++c) {
      float sum = 0.0f;
      for (int32_t k = 0; k < used; ++k) sum += b[k] * history[16 * c + k];
      value[c] = sum;
    }
    const float m = std::max({value[0], value[1], value[2]});
    const float d = 1.0f / std::max(m, 1.0f);
    texels[t * 4 + 0] = TexelByte(value[2] * d);
    texels[t * 4 + 1] = TexelByte(value[1] * d);
    texels[t * 4 + 2] = TexelByte(value[0] * d);
    texels[t * 4 + 3] = TexelByte(d);
  }
}

KtJobLightProbe::KtJobLightProbe() : KtJob("KtJobLightProbe", kKtJobKindDeferred, kKtJobClassLow, 0) {}

KtJobLightProbe::~KtJobLightProbe() { Wait(1); }

void KtJobLightProbe::Execute() {
  settled = false;
  if (set == nullptr || basis == nullptr || history == nullptr || output == nullptr) return;
  float before[48];
  std::memcpy(before, history, sizeof(before));
  EvaluateLightProbe(*set, basis, position, bands, rate, history, output);
  settled = std::memcmp(before, history, sizeof(before)) == 0;
}

KtLightProbe::~KtLightProbe() { _Release(); }

void KtLightProbe::_Release() {
  // Jobs wait for themselves as they go.
  instances_.clear();
  set_ = KtLightProbeSet{};
}

bool KtLightProbe::SetUp(int32_t count, const uint8_t* bytes, size_t size, std::string* error) {
  _Release();
  if (!ReadLightProbeSet(bytes, size, &set_, error)) {
    set_ = KtLightProbeSet{};
    return false;
  }
  const int32_t instances = std::max(count, 1);
  for (int32_t i = 0; i < instances; ++i) {
    auto instance = std::make_unique<Instance>();
    for (KtJobLightProbe& job : instance->jobs) {
      job.set = &set_;
      job.basis = KtGetShBasisTable();
      job.history = instance->history;
    }
    instances_.push_back(std::move(instance));
  }
  return true;
}

int32_t KtLightProbe::Acquire() {
  for (size_t i = 0; i < instances_.size(); ++i) {
    if ((instances_[i]->in_use & 1u) != 0) continue;
    instances_[i]->in_use |= 1u;
    return static_cast<int32_t>(i);
  }
  return -1;
}

void KtLightProbe::Release(int32_t index) {
  if (index >= 0 && index < GetInstanceCount()) instances_[index]->in_use &= ~1u;
}

const uint8_t* KtLightProbe::Update(int32_t index, const float position[3], int32_t bands, float rate) {
  if (index < 0 || index >= GetInstanceCount()) return nullptr;
  Instance& in = *instances_[index];
  // Both jobs of an instance smooth into one history: the one in flight is
  // waited for before the next starts, so they never run together.
  for (KtJobLightProbe& job : in.jobs) job.Wait(1);
  if (in.in_flight >= 0) {
    in.finished = in.in_flight;
    in.finished_job = static_cast<int32_t>(in.job_toggle ^ 1u);
    in.in_flight = -1;
  }
  if (in.finished >= 0 && in.finished_job >= 0) {
    // Compared bit for bit: equal inputs give equal results, nothing less does.
    const KtJobLightProbe& last = in.jobs[in.finished_job];
    if (last.settled && last.bands == bands && std::memcmp(&last.rate, &rate, sizeof(rate)) == 0 &&
        std::memcmp(last.position, position, sizeof(last.position)) == 0)
      return in.texels[in.finished].data();
  }
  in.buffer_bit ^= 1u;
  KtJobLightProbe& job = in.jobs[in.job_toggle];
  std::memcpy(job.position, position, sizeof(job.position));
  job.output = in.texels[in.buffer_bit].data();
  job.bands = bands;
  job.rate = rate;
  in.position[0] = position[0];
  in.position[1] = position[1];
  in.position[2] = position[2];
  KtJobPush(&job, 0, 0);
  in.job_toggle ^= 1u;
  in.in_flight = static_cast<int32_t>(in.buffer_bit);
  // Without a job server the push ran the job already.
  if (!job.IsPending()) {
    in.finished = in.in_flight;
    in.finished_job = static_cast<int32_t>(in.job_toggle ^ 1u);
    in.in_flight = -1;
  }
  return in.finished >= 0 ? in.texels[in.finished].data() : nullptr;
}
