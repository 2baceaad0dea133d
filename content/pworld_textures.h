#pragma once
// The pictures of the program world's packages (make_flash_textures), one
// container a package, texture i filling texture slot i of its movie
// (content/flash/p_world/: the message plate and its name base, the name
// plate, the speaker's icon frame, the page mark, the music display and its
// bars, the frame and the zoom ring).
#include <string>
#include <utility>
#include <vector>

#include "sdf_canvas.h"

struct PWorldContainer {
  std::string file;  // "<package>.srd"
  std::vector<std::pair<std::string, sdf::Canvas>> pictures;
};

std::vector<PWorldContainer> PWorldContainers();
