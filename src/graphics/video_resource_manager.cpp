#include "graphics/video_resource_manager.h"

KtVideoResourceManager* KtVideoResourceManager::GetInstance() {
  static KtVideoResourceManager manager;
  return &manager;
}
