#include "model/light_module.h"

#include "model/kt2_light.h"
#include "model/kt2_light_resource.h"

namespace {

// By engine kind: ambient, directional, point, spot, cylinder, directional
// radial, spot projector.
Kt2LightResource* g_resources[7] = {};

constexpr int32_t kSegments = 6;

}  // namespace

void LightModuleSoftInit() {
  LightModuleSoftFinal();
  CreateLightScreenGeometry();
  g_resources[kKt2LightAmbient] = new Kt2LightAmbientResource();
  g_resources[kKt2LightDirectional] = new Kt2LightDirectionalResource();
  g_resources[kKt2LightPoint] = new Kt2LightPointResource(kSegments, kSegments);
  g_resources[kKt2LightSpot] = new Kt2LightSpotResource(kSegments);
  g_resources[kKt2LightSpotProjector] = new Kt2LightSpotProjectorResource(kSegments);
  g_resources[kKt2LightCylinder] = new Kt2LightCylinderResource(kSegments);
  g_resources[kKt2LightDirectionalRadial] = new Kt2LightDirectionalRadialResource(kSegments);
}

void LightModuleSoftFinal() {
  for (int32_t kind : {kKt2LightDirectionalRadial, kKt2LightCylinder, kKt2LightSpotProjector, kKt2LightSpot,
                       kKt2LightPoint, kKt2LightDirectional, kKt2LightAmbient}) {
    delete g_resources[kind];
    g_resources[kind] = nullptr;
  }
  DestroyLightScreenGeometry();
  DestroyLightShaders();
}

Kt2LightResource* GetLightResource(int32_t kind) { return kind >= 0 && kind < 7 ? g_resources[kind] : nullptr; }
