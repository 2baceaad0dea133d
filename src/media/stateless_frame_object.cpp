#include "media/stateless_frame_object.h"

namespace {
StatelessFrameObject* g_instance = nullptr;
}

StatelessFrameObject* StatelessFrameObject::Create() {
  if (g_instance == nullptr) g_instance = new StatelessFrameObject();
  return g_instance;
}

StatelessFrameObject* StatelessFrameObject::GetInstance() { return g_instance; }

void StatelessFrameObject::Destroy() {
  delete g_instance;
  g_instance = nullptr;
}
