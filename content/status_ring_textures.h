#pragma once
// The pictures of the status displays' reaction-voice ring and level-up
// banner, for make_flash_textures (content/flash/adv/adv_reaction_voice_US,
// adv_reaction_voice_icon, adv_levelup_US):
//   adv_reaction_voice.srd       0 the ring of sixteen answers (eight sectors,
//                                inner and outer), 1 the affirming glow, 2 the
//                                denying glow, 3 the plate under the answer
//   adv_reaction_voice_icon.srd  0 the pointer the stick moves over the ring
//   adv_levelup.srd              0 the banner behind "Level up!", 1 its spark
#include <string>
#include <utility>
#include <vector>

#include "sdf_canvas.h"

struct StatusRingContainer {
  std::string file;  // "<package>.srd"
  std::vector<std::pair<std::string, sdf::Canvas>> pictures;
};

std::vector<StatusRingContainer> StatusRingContainers();
