#include "collision/tests/collision_install.h"

#include "collision/tests/segment_closest_points.h"
#include "kernel/module.h"

void KtCollisionInstall() {
  KtModuleSetHooks("Collision", &CollisionModuleHardInit, &CollisionModuleHardFinal, nullptr, nullptr);
}
