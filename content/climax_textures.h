#pragma once
// The closing-argument comic's pictures, for make_flash_textures: the texture
// lists of its flash packages (content/flash/climax/*.txt and the trial's
// event screens in content/flash/event/t_*.txt, in the order their "texture"
// lines give) and the piece pictures, one container each, which the data
// build packs as flash/climax/ktcpack/climax_koma_01.ktc. The comic finds a
// few pictures by name ("time_no_N.png", "act_no_N.png", "no_N.png",
// "lock_no_N.png", "hero_01.png"); the rest by their slot.
//
// Chapter 1's comic is the quay: four pieces (0 the lantern hook, 1 the wet
// rope, 2 the tide table, 3 the torn ticket, a decoy), two pages of panels
// with three holes (page 0: the tide table left, the lantern hook right;
// page 1: the wet rope), drawn flat in the screen's coordinates.
#include <string>
#include <utility>
#include <vector>

#include "sdf_canvas.h"

struct ClimaxContainer {
  std::string file;  // the container's file name, a folder first for the pieces
  std::vector<std::pair<std::string, sdf::Canvas>> pictures;
};

std::vector<ClimaxContainer> ClimaxContainers();
