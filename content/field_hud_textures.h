#pragma once
// The pictures of the exploration HUD's packages (make_flash_textures), one
// container a package, texture i filling texture slot i of its movie
// (content/flash/adv/adv_search_*.txt, adv_target_*, adv_obj_action_*,
// adv_camera*, adv_medal_get*, adv_map_*, adv_pro_guide). The HUD finds some
// of them by name ("number_007.png", "beta_night.png", "material_day_sarch.png"),
// so those carry the names it asks for.
#include <string>
#include <utility>
#include <vector>

#include "sdf_canvas.h"

struct FieldHudContainer {
  std::string file;  // "<package>.srd"
  std::vector<std::pair<std::string, sdf::Canvas>> pictures;
};

std::vector<FieldHudContainer> FieldHudContainers();

// 24 x 40: digit d as a 3 x 5 grid of rounded dots of the colour.
sdf::Canvas DotDigit(int d, sdf::Color ink);
// 24 x 40: digit d in round-capped strokes of the colour (0 an upright oval),
// for counters whose digits stand small, where a grid of dots blurs into a box.
sdf::Canvas StrokeDigit(int d, sdf::Color ink);
