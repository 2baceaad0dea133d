#include "postprocess/postprocess_settings.h"

namespace {

constexpr int32_t kStackCapacity = 16;

struct PassDefaultsStack {
  KtPostprocessPassDefaults current;
  KtPostprocessPassDefaults saved[kStackCapacity];
  int32_t depth = 0;
};

PassDefaultsStack& Stack() {
  static PassDefaultsStack stack;
  return stack;
}

}  // namespace

KtPostprocessPassDefaults& KtGetPostprocessPassDefaults() { return Stack().current; }

bool KtPushPassDefaults(const KtPostprocessPassDefaults& defaults) {
  PassDefaultsStack& stack = Stack();
  if (stack.depth >= kStackCapacity) return false;
  stack.saved[stack.depth++] = stack.current;
  stack.current = defaults;
  return true;
}

bool KtPushRegionPassDefaults(KtRenderTarget* depth_stencil, int32_t stencil_test, int32_t stencil_mode,
                              int32_t stencil_reference) {
  KtPostprocessPassDefaults defaults = KtInitPassRecord();
  defaults.depth_stencil = depth_stencil;
  defaults.stencil_test = stencil_test;
  defaults.stencil_mode = stencil_mode;
  defaults.stencil_reference = stencil_reference;
  return KtPushPassDefaults(defaults);
}

bool KtPopPassDefaults() {
  PassDefaultsStack& stack = Stack();
  if (stack.depth == 0) return false;
  stack.current = stack.saved[--stack.depth];
  return true;
}

KtPostprocessPassDefaults KtInitPassRecord() { return Stack().current; }

int32_t KtPassDefaultsDepth() { return Stack().depth; }

void KtPostprocessResetSettings() { Stack() = PassDefaultsStack{}; }

void KtPostprocessCreateShaders() {}

void KtPostprocessReleaseShaders() {}
