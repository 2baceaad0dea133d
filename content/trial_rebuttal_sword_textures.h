#pragma once
// The rebuttal's sword list and its sheath case, for make_flash_textures:
//   t_hr_cylinder.srd        the case's disc and ring (content/flash/trial/t_hr_cylinder.txt)
//   t_bullet_in_ef_hr.srd    the loading flash (t_bullet_in_ef_hr.txt)
//   t_kotonoha/texture.srd   the eighteen pieces of a sword in the list's order:
//                            sheath, blade and hilt lit, then unlit, then their
//                            glow, each in two halves; the build packs the
//                            folder as flash/trial/ktcpack/t_kotonoha.ktc
#include <vector>

#include "trial_hud_textures.h"

std::vector<TrialHudContainer> TrialRebuttalSwordContainers();
