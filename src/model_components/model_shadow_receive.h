#pragma once
// Op::ModelShadowReceive: the shadow-receiving side of a game model's colour
// pass. Per node the draw hooks call SetNodeConstants: the receiver's matrices
// of the shadow server's cascades and the model's shadow colour.
#include <cstdint>

#include "kernel/engine_math.h"

struct KtEnv;

namespace Op {

struct ModelNodeRecord;

class ModelShadowReceive {
 public:
  ModelShadowReceive() = default;
  ModelShadowReceive(const ModelShadowReceive&) = delete;
  ModelShadowReceive& operator=(const ModelShadowReceive&) = delete;

  int32_t IsEnabled() const { return enabled_; }
  void SetEnabled(int32_t on) { enabled_ = on; }
  // Packed: red in the low byte, alpha in the high one (black, alpha 1).
  uint32_t GetShadowColor() const { return shadow_color_; }
  void SetShadowColor(uint32_t packed) { shadow_color_ = packed; }

  // Nothing for a node that receives no shadow. Otherwise each cascade's
  // matrix (`light_matrices`: the draw block's two, cascade i's in i) times
  // `parent`, the one cascade of single-map mode or of a one-cascade server
  // serving as both; then "shadowColor", also without a shadow server.
  void SetNodeConstants(KtEnv& env, const ModelNodeRecord& node, const KtMatrix light_matrices[2],
                        const KtMatrix* parent) const;

 private:
  int32_t enabled_ = 1;
  uint32_t shadow_color_ = 0xFF000000u;
};

}  // namespace Op
