#pragma once
// The debates' event screens' pictures, for make_flash_textures:
//   t_nonstop_start.srd  the nonstop debate's start cut-in: the band behind its name
//   cutin_refute.srd, t_vekto_crack.srd, t_vekto_break.srd  the refutation's
//                        cut-in, crack and break: the same band
//   t_hanron_start.srd   the rebuttal showdown's start cut-in: the same band
#include <vector>

#include "trial_hud_textures.h"

std::vector<TrialHudContainer> TrialDebateContainers();
