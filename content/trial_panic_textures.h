#pragma once
// The panic debate's pictures, for make_flash_textures (content/flash/trial/
// t_panic_line.txt, t_panic_word_off.txt, t_panic_in_window.txt,
// t_bullet_in_ef_panic.txt; content/flash/event/t_panic_start_US.txt,
// cutin_panic_US.txt):
//   t_panic_line.srd          the divider between two lanes' views: a bright
//                             core in a red glow, drawn long across the screen
//   t_panic_word_off.srd      a lane's words cut off: a dark veil over its view
//                             and a struck-through mark
//   t_panic_start.srd, cutin_panic.srd   the start and refutation bands
//   t_panic_in_window.srd     a speaker's cut-in window
//   t_bullet_in_ef_panic.srd  the cylinder's loading effect in the panic look
#include <vector>

#include "trial_hud_textures.h"

std::vector<TrialHudContainer> TrialPanicContainers();
