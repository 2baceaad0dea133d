#pragma once
// The pictures of the story's program layers and status displays
// (make_flash_textures): one container a package, texture i filling texture
// slot i of its movie (content/flash/adv/adv_cutin, adv_kotodama_US,
// adv_bgm_base, adv_bgm_US, adv_chapter_level_US, adv_visualiser), the
// kinema's character effects (content/flash/event/chara_ef_*_US), and the
// program pictures the layers put into them ("program_<folder>_<name>.srd",
// packed one a package as flash/common/program/<folder>/<name>.ktc).
#include <string>
#include <utility>
#include <vector>

#include "sdf_canvas.h"

struct ProgramContainer {
  std::string file;  // "<package>.srd"
  std::vector<std::pair<std::string, sdf::Canvas>> pictures;
};

std::vector<ProgramContainer> ProgramContainers();
