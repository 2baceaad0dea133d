#pragma once
// The rebuttal's sword list and its sheath case, for make_flash_textures:
//   t_hr_cylinder.srd        the case's disc and ring (content/flash/trial/t_hr_cylinder.txt)
//   t_bullet_in_ef_hr.srd    the loading flash (t_bullet_in_ef_hr.txt)
//   t_kotonoha/*.srd         the eighteen pieces of a sword, one picture a file
//                            under the names the list takes them by: the
//                            sheath's three (kotodama_sword_saya_on_000-002),
//                            the blade's tip and middle (kotodama_toushin_on_000,
//                            _001) and the hilt (kotodama_sword_tuka_on_000), lit
//                            ("on"), unlit ("off") and glowing ("ef"); the build
//                            packs the folder as flash/trial/ktcpack/t_kotonoha.ktc
#include <vector>

#include "trial_hud_textures.h"

std::vector<TrialHudContainer> TrialRebuttalSwordContainers();
