#pragma once
// Light probes: a set of probe positions with spherical-harmonics lighting and
// a k-d tree over them (see writers/light_probe_writer.h for the bytes).
// Each model that wants probe lighting acquires an instance and asks every
// frame for its position: a job finds the four nearest probes, blends them by
// distance, smooths the result over time and evaluates it into 8 x 8 texels
// of directions (BGRA bytes, alpha the scale), which the model's shader reads.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/job.h"

struct KtLightProbeRecord {
  float position[4];
  float sh[48];  // 16 coefficients per channel, channel 0 first
};

struct KtLightProbeNode {
  float split;
  int16_t probe;  // -1: no probe
  int16_t below;  // taken when split > q
  int16_t above;  // taken when split <= q
  uint16_t size;  // nodes in the subtree, itself included
  uint16_t probes;
  uint8_t axis;
  int8_t depth;
  int8_t depth_step;
  uint8_t side;  // 0: on the lower side of the parent's split
};

// A probe set read from its bytes and checked: offsets, counts, child and
// probe indexes, axes and subtree bounds, so the search never leaves it; a
// depth-first tree (sibling subtrees side by side, filling their parent's,
// each probe in one node), so it finds the nearest four; positions and
// coefficients finite numbers. False with a one-line reason.
struct KtLightProbeSet {
  std::vector<KtLightProbeRecord> probes;
  std::vector<KtLightProbeNode> nodes;
};
bool ReadLightProbeSet(const uint8_t* bytes, size_t size, KtLightProbeSet* set, std::string* error);

// The four nearest probes of a position: distances rising, indexes (-1 unused).
struct KtLightProbeNearest {
  float distance[4];
  int32_t index[4];
};
void FindNearestProbes(const KtLightProbeSet& set, const float position[3], KtLightProbeNearest* out);

// One evaluation: blend, smooth into `history`, write the 256 texel bytes.
void EvaluateLightProbe(const KtLightProbeSet& set, const float* basis, const float position[3], int32_t bands,
                        float rate, float history[48], uint8_t texels[256]);

class KtJobLightProbe : public KtJob {
 public:
  KtJobLightProbe();
  ~KtJobLightProbe() override;
  void Execute() override;

  const KtLightProbeSet* set = nullptr;
  const float* basis = nullptr;
  float* history = nullptr;
  float position[3] = {0.0f, 0.0f, 0.0f};
  uint8_t* output = nullptr;
  int32_t bands = 4;
  float rate = 1.0f;
  // Set by the evaluation: the history came out bit for bit as it went in, so
  // another evaluation with the same inputs gives the same history and texels.
  bool settled = false;
};

class KtLightProbe {
 public:
  KtLightProbe() = default;
  virtual ~KtLightProbe();
  KtLightProbe(const KtLightProbe&) = delete;
  KtLightProbe& operator=(const KtLightProbe&) = delete;

  // Binds a set (copied) with `count` instances (at least 1). A set that
  // fails its checks, or has fewer than 4 probes, leaves the object empty:
  // false with the reason.
  bool SetUp(int32_t count, const uint8_t* bytes, size_t size, std::string* error);
  // A free instance, marked used; -1 when none.
  int32_t Acquire();
  void Release(int32_t index);
  // Starts this frame's evaluation at `position` and returns the texels of
  // the last evaluation that has finished (never the buffer a job is still
  // writing); null before the first has finished, or for an index that is
  // not an instance (-1 included). When the last finished evaluation had the
  // same position, bands and rate and left the history as it found it, no job
  // is started: it would give the texels already handed out, and a model
  // standing still would wake a worker every frame for nothing.
  const uint8_t* Update(int32_t index, const float position[3], int32_t bands, float rate);
  int32_t GetInstanceCount() const { return static_cast<int32_t>(instances_.size()); }
  const KtLightProbeSet& GetSet() const { return set_; }

 private:
  struct Instance {
    float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t in_use = 0;
    uint32_t buffer_bit = 0;
    alignas(128) std::array<std::array<uint8_t, 256>, 2> texels{};
    float history[48] = {};
    KtJobLightProbe jobs[2];
    uint32_t job_toggle = 0;
    int32_t in_flight = -1;  // buffer of the job pushed last, until it is known finished
    int32_t finished = -1;   // buffer of the last finished evaluation
    int32_t finished_job = -1;  // the job that wrote it (its inputs are kept until it is pushed again)
  };
  void _Release();

  KtLightProbeSet set_;
  std::vector<std::unique_ptr<Instance>> instances_;
};
