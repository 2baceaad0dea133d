#include "flash/game_particle_root.h"

#include <cstdio>

GameParticleRoot::GameParticleRoot(int32_t capacity, const char* name, int32_t slot)
    : capacity_(capacity), slot_(slot) {
  std::snprintf(name_, sizeof(name_), "%s", name != nullptr ? name : kUnnamed);
}
