// The program world's field values as a continued game's restore puts them
// back: until the field scrolls, the world keeps them.
#include "world/prog_world/prog_world_manager.h"

void ProgWorldManager::ApplyField(int32_t a, int32_t b) {
  field_[0] = a;
  field_[1] = b;
}
