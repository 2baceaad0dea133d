// Apart from the rest of the manager: only its callers need the resource layer.
#include "resource/resource_file.h"
#include "tables/game_resident_manager.h"

Kt2Texture* GameResidentManager::GetTexture(const char* name, int32_t i) const {
  const Kt2ResourceFile* file = GetResourceFile(name);
  if (file == nullptr || i < 0 || i >= file->GetTextureCount()) return nullptr;
  return file->GetTexture(i);
}
