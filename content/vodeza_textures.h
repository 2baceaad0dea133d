#pragma once
// The pictures of the date mode's packages (make_flash_textures), one
// container a package, texture i filling texture slot i of its movie and
// entry i of the texture list the screens index (content/flash/vodeza/:
// the three-way answers, the destination list over its dotted filter and
// the place's view, the diagnosis and its card, the day banner).
#include <string>
#include <utility>
#include <vector>

#include "sdf_canvas.h"

struct VodezaContainer {
  std::string file;  // "<package>.srd"
  std::vector<std::pair<std::string, sdf::Canvas>> pictures;
};

std::vector<VodezaContainer> VodezaContainers();
