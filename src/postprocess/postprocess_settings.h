#pragma once
// Settings shared by every postprocess pass: the defaults a full-screen pass
// takes for each field it does not set, as one current record over a stack of
// saved ones (window thread).
#include <cstdint>

struct KtPassNode;
struct KtRenderTarget;

struct KtPostprocessPassDefaults {
  KtRenderTarget* source = nullptr;
  KtRenderTarget* destination = nullptr;
  KtRenderTarget* depth_stencil = nullptr;
  KtPassNode* pass_node = nullptr;
  int32_t stencil_test = 0;  // 0: off
  int32_t stencil_mode = 0;  // the compare function while on (kKtPostprocessStencil*)
  int32_t stencil_reference = 0;
  float sort_key = 0.0f;
};

// The stencil compare functions the passes use.
enum : int32_t { kKtPostprocessStencilAlways = 7, kKtPostprocessStencilEqual = 2 };

// The current record.
KtPostprocessPassDefaults& KtGetPostprocessPassDefaults();
// Saves the current record and makes `defaults` current; false (nothing
// changed) when the stack is full.
bool KtPushPassDefaults(const KtPostprocessPassDefaults& defaults);
// The current record with the depth-stencil target and the stencil test set,
// pushed (the view's region: a pass keeps to the pixels of its reference).
bool KtPushRegionPassDefaults(KtRenderTarget* depth_stencil, int32_t stencil_test, int32_t stencil_mode,
                              int32_t stencil_reference);
// Restores the record saved last; false when nothing was saved.
bool KtPopPassDefaults();
// A pass record to fill: a copy of the current one.
KtPostprocessPassDefaults KtInitPassRecord();
// Records saved now.
int32_t KtPassDefaultsDepth();

// The "Postprocess" module's hard-init hook: every setting back to its
// default, the stack empty.
void KtPostprocessResetSettings();
// Its soft hooks. They do nothing: the FXAA pass makes its shaders at its
// first draw and gives them up itself (postprocess_fxaa.h).
void KtPostprocessCreateShaders();
void KtPostprocessReleaseShaders();
