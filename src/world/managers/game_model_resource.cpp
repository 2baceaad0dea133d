#include "world/managers/game_model_resource.h"

GameModelResource::GameModelResource(Kt2ResourceFile* shader_file, Kt2ResourceFile* model_file) {
  files_[kShaderSlot] = shader_file;
  files_[kModelSlot] = model_file;
}
