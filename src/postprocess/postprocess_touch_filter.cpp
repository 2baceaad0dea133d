#include "postprocess/postprocess_touch_filter.h"

TouchFilterTextures* TouchFilterTextures::GetInstance() {
  static TouchFilterTextures instance;
  return &instance;
}
