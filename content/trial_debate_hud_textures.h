#pragma once
// The debate HUD's pictures, for make_flash_textures (content/flash/trial/
// t_ef_*.txt, t_cursor.txt, t_concentrate_US.txt, t_fast_forward.txt,
// t_untrue_*_US.txt, t_skill_shootgun.txt, t_gre_ef.txt, event_spark.txt,
// t_skill_shishinpui_US.txt):
//   t_cursor.srd          the aiming reticle, free and locked
//   t_ef_hit.srd, t_ef_hit_fail.srd, t_ef_gaya_hit.srd, t_ef_gaya_fail.srd
//                         a burst, a cross (white: the miss takes a text
//                         colour), the noise hit's ring
//   t_ef_vpoint.srd       the weak point's diamond
//   t_ef_silencer.srd     the shot's three looks by weapon (0 plain, 1 the
//                         shotgun's, 2 the grenade's): the HUD picks one
//   t_ef_gaya_hit_tx.srd  the hit number: 0 its plate, 1-10 the digits 0-9
//   t_ef_vekto_hit_tx.srd the refutation text's band
//   t_skill_shootgun.srd, t_gre_ef.srd   the shotgun's and the grenade's bursts
//   t_concentrate.srd     the concentration's darkened edges
//   t_fast_forward.srd    the fast-forward mark
//   t_untrue_gauge.srd, t_untrue_frame.srd, t_untrue_bg.srd   the lie look
//   event_spark.srd       the statements' spark effect slot
//   t_skill_shishinpui.srd  the cylinder's skill hint over the right bullet
#include <vector>

#include "trial_hud_textures.h"

std::vector<TrialHudContainer> TrialDebateHudContainers();
