#include "kernel/engine_bridge.h"

KtEngineBridge& KtGetEngineBridge() {
  static KtEngineBridge bridge;
  return bridge;
}
