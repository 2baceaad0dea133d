#pragma once
// Settings shared by every postprocess pass: the defaults a full-screen pass
// takes for each field it does not set.
#include <cstdint>

struct KtPassNode;
struct KtRenderTarget;

struct KtPostprocessPassDefaults {
  KtRenderTarget* source = nullptr;
  KtRenderTarget* destination = nullptr;
  KtRenderTarget* depth_stencil = nullptr;
  KtPassNode* pass_node = nullptr;
  int32_t stencil_test = 0;  // 0: off
  int32_t stencil_reference = 0;
  float sort_key = 0.0f;
};

KtPostprocessPassDefaults& KtGetPostprocessPassDefaults();

// The "Postprocess" module's hard-init hook: every setting back to its default.
void KtPostprocessResetSettings();
// Its soft hooks. They do nothing: the FXAA pass makes its shaders at its
// first draw and gives them up itself (postprocess_fxaa.h).
void KtPostprocessCreateShaders();
void KtPostprocessReleaseShaders();
