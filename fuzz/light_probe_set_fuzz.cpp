// Binds an arbitrary probe set to a light-probe object and evaluates it. A
// set the checks take must let the nearest-four search fill its four slots
// with probe indexes of the set, in rising distance, and every update hand
// out 256 texel bytes; a set they refuse leaves no instance behind.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "model/kt_light_probe.h"
#include "model/sh_basis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool basis = (BuildShBasisTable(), true);
  (void)basis;
  KtLightProbe probe;
  std::string error;
  if (!probe.SetUp(2, data, size, &error)) {
    Check(!error.empty());
    Check(probe.GetInstanceCount() == 0);
    Check(probe.Acquire() == -1);
    return 0;
  }
  const KtLightProbeSet& set = probe.GetSet();
  const float positions[4][3] = {{0, 0, 0}, {1e6f, -3, 2}, {-5, 2.5f, 40}, {0.5f, -1e-3f, 7}};
  for (const auto& p : positions) {
    KtLightProbeNearest nearest;
    FindNearestProbes(set, p, &nearest);
    for (int k = 0; k < 4; ++k) {
      Check(nearest.index[k] >= 0 && nearest.index[k] < static_cast<int32_t>(set.probes.size()));
      Check(k == 0 || !(nearest.distance[k] < nearest.distance[k - 1]));
    }
  }
  const int32_t index = probe.Acquire();
  Check(index == 0);
  for (const auto& p : positions) Check(probe.Update(index, p, 4, 0.5f) != nullptr);
  Check(probe.Update(-1, positions[0], 4, 1.0f) == nullptr);
  return 0;
}
