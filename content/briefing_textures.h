#pragma once
// The debate preparation's and the save-and-end window's pictures, for
// make_flash_textures (content/flash/briefing/*.txt, content/flash/event/t_6zelk_window*.txt):
//   br_bg.srd             0 the backdrop under the chapter's picture
//   br_sele.srd           0 the menu's panel, 1 an item's row, 2 the row under
//                         the cursor, 3 the picture frame; the chapter's picture
//                         "image_01.png" and its title "titile_01_US.png" by name
//   br_title.srd          0 the title band; "benronzyunbi_000_US.png",
//                         "benronzyunbi_001_US.png", "benronzyunbi_lang_US.png"
//                         and their "_re_" forms by name
//   br_sele_setumei.srd   0 the explanation's panel
//   br_window.srd         0 the question's panel
//   br_window_sele.srd    0 an answer, 1 the answer under the cursor
//   br_black.srd          0 black
//   br_bg_bg_01.srd       chapter 1's background "bg_01.png", packed alone as
//                         flash/common/program/br_bg/bg_01.ktc
//   t_6zelk_window.srd    0 the window's panel, 1 an answer, 2 the answer under the cursor
//   t_6zelk_window_bikkuri.srd  0 the surprise mark
#include <vector>

#include "trial_hud_textures.h"

std::vector<TrialHudContainer> BriefingContainers();
