#pragma once
// Op::ModelMonitorDrawCopier: the monitor manager's copy recorded into a
// render environment: one quad over the whole monitor target textured with
// the source (built-in vertex shader 2, pixel shader 10: the texture times
// "_kt_color"), without depth or blend. The argument is the source's filter
// (0 point, anything else linear), the value the brightness the picture is
// multiplied by (1 as it is; clamped to 0-1). Window thread.
#include <cstdint>

#include "model_components/model_screen_passes.h"

struct KtEnv;
struct KtPassNode;

namespace Op {

class ModelMonitorDrawCopier : public ModelMonitorCopier {
 public:
  // The copy is a command of `node` (null: the env's current node).
  ModelMonitorDrawCopier(KtEnv& env, KtPassNode* node) : env_(env), node_(node) {}
  // False (nothing recorded) without a target, a source or the built-in shaders.
  bool DrawTextureToTarget(KtRenderTarget* target, const Kt2Texture* source, int32_t argument, float value) override;

 private:
  KtEnv& env_;
  KtPassNode* node_;
};

}  // namespace Op
