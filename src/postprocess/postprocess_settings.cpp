#include "postprocess/postprocess_settings.h"

KtPostprocessPassDefaults& KtGetPostprocessPassDefaults() {
  static KtPostprocessPassDefaults defaults;
  return defaults;
}

void KtPostprocessResetSettings() { KtGetPostprocessPassDefaults() = KtPostprocessPassDefaults{}; }

void KtPostprocessCreateShaders() {}

void KtPostprocessReleaseShaders() {}
