#pragma once
// The rebuttal showdown's debate HUD pictures, for make_flash_textures
// (content/flash/trial/t_hr_*.txt):
//   t_hr_zan_pointer_line.srd              the blade's pointer line
//   t_hr_zan_pointer_ico.srd, _l_ico.srd   the pointer's mark (and the larger blade's)
//   t_hr_zan_pointer_guide.srd, _l_guide.srd   the aiming guide's ring
//   t_hr_line.srd                          the divider of the two sides
//   t_hr_slash_ef.srd, t_hr_slash_ef_l.srd the blade's cut
//   t_hr_bomb.srd, t_hr_bomb_02.srd        the gauge's end bursts
//   t_hr_frame.srd                         the showdown's screen frame
//   t_hr_ef_hit.srd, _ok.srd, _ng.srd      hits on a statement
//   t_hr_break.srd, t_hr_seri_cutin.srd, t_hr_hatten.srd, t_hr_gyaku_hatten.srd,
//   t_hr_seri_clear.srd, t_hr_seri_fail.srd    the bands under the words
//   t_hr_seri_push.srd                     the push prompt
//   t_hr_slash.srd                         the status HUD's slash count plate
#include <vector>

#include "trial_hud_textures.h"

std::vector<TrialHudContainer> TrialRebuttalHudContainers();
