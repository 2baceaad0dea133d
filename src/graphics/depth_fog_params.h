#pragma once
// The parameter record of the depth-fog postprocess: a fog curve through three
// control points (distance from the eye, fog amount) and the fog colour.
// SetDefaults gives the curve the effect starts with and returns to on reset.
#include <cstdint>

struct KtDepthFogParams {
  int32_t mode;
  float near_distance, near_value;
  float middle_distance, middle_value;
  float far_distance, far_value;
  uint32_t color;  // packed, red in the lowest byte
  uint32_t extra;  // one further word, kept with the record

  // Mode 0; points (0, 0), (100, 0.5), (200, 1); white; extra all ones.
  void SetDefaults() {
    mode = 0;
    near_distance = 0.0f, near_value = 0.0f;
    middle_distance = 100.0f, middle_value = 0.5f;
    far_distance = 200.0f, far_value = 1.0f;
    color = 0xFFFFFFFFu;
    extra = 0xFFFFFFFFu;
  }
};
static_assert(sizeof(KtDepthFogParams) == 36, "nine 32-bit fields in order");
